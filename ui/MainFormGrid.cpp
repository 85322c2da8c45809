// The source grid: rebuild, cell commits and the window's Home and End keys.
#include "data/SourceEdits.h"
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

#include <algorithm>

namespace knv {

namespace {
constexpr int kMinRows = 22;
constexpr TKey kKeyEnd = 35;
constexpr TKey kKeyHome = 36;

} // namespace

void TfrmMain::ResetGrid() {
    GridFilling = true;
    // The rows are about to change under an open editor; what it holds is dropped with them.
    grdGrid.HideEditor();
    grdGrid.ClearCells();
    GridEntries.clear();
    grdGrid.SetFixedCols(1);
    grdGrid.SetFixedRows(1);
    // Count is wide enough for its heading and the sort arrow beside it.
    static const int widths[] = {40, 400, 50, 400};
    static const char* const headings[] = {" ", "Source Text", "Count", "New Value"};
    for (int c = 0; c < kGridColumns; ++c) {
        grdGrid.SetColWidths(c, widths[c]);
        grdGrid.SetCells(c, 0, headings[c]);
    }
    // Where the scaled columns are wider than the grid, Source Text narrows first and New Value
    // after it, so that both stay in view from the left edge instead of the grid scrolling the
    // source texts away to show New Value; a narrowed text reads whole in its accessible value.
    // A column the user sized gives way no more until the next reset.
    grdGrid.SetGiveWayCols({kSourceCol, kNewValueCol});
    grdGrid.SetRowCount(std::max(SourceList.Count() + 2, kMinRows));
    grdGrid.SetRow(1);
    grdGrid.SetCol(kNewValueCol);
    RowsShown = 0;
    GridFilling = false;
    UpdateEditMenu();
}

void TfrmMain::FillGrid() {
    TBusyCursor busy;
    ResetGrid();
    GridFilling = true;
    try {
        FillRows();
    } catch (...) {
        // Memory ran out: no row is shown, and the grid takes edits again once it is refilled.
        GridEntries.clear();
        RowsShown = 0;
        GridFilling = false;
        throw;
    }
}

void TfrmMain::FillRows() {
    const int count = SourceList.Count();
    if (count > 0) BeforeGrowth(TGrowth::GridRows);
    GridEntries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (SearchActive && !MatchAt(i)) continue;
        GridEntries.push_back(i);
    }
    OrderGridEntries();
    const int n = static_cast<int>(GridEntries.size());
    // Row numbers, names and counts come from the list as the rows are painted. A new value is
    // the cell's own text, as it stood now or as typed since: only the rows that have one hold it.
    grdGrid.SetCellSource([this](int col, int row) { return GridCellText(col, row); });
    for (int r = 1; r <= n; ++r) {
        const int i = GridEntries[static_cast<std::size_t>(r) - 1];
        const TEntryParts entry(SourceList, i);
        if (!entry.Value().empty()) grdGrid.SetCells(kNewValueCol, r, std::string(entry.Value()));
    }
    grdGrid.SetRowCount(std::max(n + 2, kMinRows));
    grdGrid.SetRow(1);
    grdGrid.SetCol(kNewValueCol);
    GridFilling = false;
    RowsShown = n;
    StatusBar1.SetSimpleText(std::to_string(n) + " Sources Displayed.");
}

std::string TfrmMain::GridCellText(int col, int row) const {
    if (row < 1 || static_cast<std::size_t>(row) > GridEntries.size()) return {};
    const int i = GridEntries[static_cast<std::size_t>(row) - 1];
    if (i < 0 || i >= SourceList.Count()) return {};
    switch (col) {
    case kNumberCol:
        return std::to_string(row);
    case kCountCol:
        return std::to_string(SourceList.CountOf(i));
    case kSourceCol:
        return std::string(TEntryParts(SourceList, i).Name());
    default:
        return {};
    }
}

void TfrmMain::CommitCell(int col, int row) {
    if (col != kNewValueCol || row < 1 || row > RowsShown) return;
    StoreNewValue(grdGrid.Cells(kSourceCol, row), grdGrid.Cells(col, row));
}

void TfrmMain::grdGridSelectCell(TControl*, int col, int row, bool& canSelect) {
    if (LastRow > 0 && !GridFilling) CommitCell(LastCol, LastRow);
    canSelect = col >= kNewValueCol && row <= RowsShown;
    if (canSelect) {
        LastRow = row;
        LastCol = col;
    }
}

void TfrmMain::grdGridGetEditMask(TControl*, int, int, std::string& mask) {
    mask.clear();
}

void TfrmMain::grdGridGetEditText(TControl*, int, int row, std::string& text) {
    if (text.empty()) text = std::string(TrimControls(grdGrid.Cells(kSourceCol, row)));
}

void TfrmMain::grdGridSetEditText(TControl*, int col, int row, const std::string& text) {
    UpdateEditMenu();
    const long remaining = static_cast<long>(NewValueLength) - static_cast<long>(text.size());
    StatusBar1.SetSimpleText(std::to_string(remaining) + " characters remaining.");
    if (text.size() > NewValueLength) {
        modal_.ShowMessage("Source text is restricted to " + std::to_string(NewValueLength) +
                           " characters.");
        return;
    }
    if (!grdGrid.EditorMode() && !GridFilling) CommitCell(col, row);
}

void TfrmMain::FormKeyDown(TControl*, TKey& key, TShiftState) {
    if (!grdGrid.Enabled() || grdGrid.EditorMode()) return;
    if (key == kKeyHome) {
        grdGrid.SetTopRow(1);
        grdGrid.SetRow(1);
        grdGrid.SetCol(kNewValueCol);
    } else if (key == kKeyEnd) {
        grdGrid.SetTopRow(grdGrid.RowCount() - grdGrid.VisibleRowCount());
        grdGrid.SetRow(grdGrid.TopRow());
        grdGrid.SetCol(kNewValueCol);
    }
}

} // namespace knv
