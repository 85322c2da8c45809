// Commands on many rows at once: Replace, Trim and Collapse Blanks and Change Case on the rows
// the grid shows, and the order of the rows (View menu, column headings).
#include "data/BulkEdits.h"
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

#include <algorithm>
#include <span>

namespace knv {

void TfrmMain::TransformShownValues(const TTextTransform& transform, const std::string& command) {
    // Values are stored only in the editing condition, where the grid takes edits.
    if (NoData() || !grdGrid.Enabled()) return;
    CommitEditor();
    TBusyCursor busy;
    const std::size_t shown = std::min(GridEntries.size(), static_cast<std::size_t>(RowsShown));
    TValueChanges changes;
    TBulkOutcome outcome;
    const std::string failure = command + " failed: " + NotEnoughMemoryText();
    if (!WithinMemory([&] {
            outcome = TransformValues(SourceList, std::span(GridEntries.data(), shown), transform,
                                      changes);
        })) {
        modal_.ShowMessage(failure);
        StatusBar1.SetSimpleText(command + " Failed: Not Enough Memory.");
        return;
    }
    if (!StoreChanges(changes, failure)) {
        StatusBar1.SetSimpleText(command + " Failed: Not Enough Memory.");
        return;
    }
    StatusBar1.SetSimpleText(BulkOutcomeText(outcome));
}

void TfrmMain::mniEditReplaceClick(TMenuItem*) {
    if (NoData() || !grdGrid.Enabled()) return;
    CommitEditor();
    ReplaceModel.OnReplaceAll = [this](const TReplaceRequest& request) {
        TransformShownValues([&request](std::string_view t) { return ReplaceText(t, request); },
                             "Replace");
    };
    modal_.ReplaceDialog(*this, ReplaceModel);
    ReplaceModel.OnReplaceAll = nullptr;
}

void TfrmMain::mniEditTrimClick(TMenuItem*) {
    TransformShownValues([](std::string_view t) { return TrimAndCollapseBlanks(t); },
                         "Trim and Collapse Blanks");
}

void TfrmMain::mniEditCaseClick(TMenuItem* sender) {
    const TCaseChange change = sender == &mniEditUpper   ? TCaseChange::Upper
                               : sender == &mniEditLower ? TCaseChange::Lower
                                                         : TCaseChange::Title;
    TransformShownValues([change](std::string_view t) { return ChangeCase(t, change); },
                         "Change Case");
}

void TfrmMain::OrderGridEntries() {
    if (GridOrder == TGridOrder::List) return;
    const bool most = GridOrder == TGridOrder::CountDown;
    // GridEntries stand in list order, which a stable sort keeps among equal counts.
    std::stable_sort(GridEntries.begin(), GridEntries.end(), [&](int a, int b) {
        const auto ca = SourceList.CountOf(a), cb = SourceList.CountOf(b);
        return most ? ca > cb : ca < cb;
    });
}

void TfrmMain::SortGrid(TGridOrder order) {
    CommitEditor();
    GridOrder = order;
    mniViewSortSource.Checked = order == TGridOrder::List;
    mniViewSortCount.Checked = !mniViewSortSource.Checked;
    ShowSortMark();
    // Without data there are no rows to order; the order waits for the next Open.
    if (NoData()) return;
    FillGrid();
    grdGrid.SetRow(1);
    grdGrid.SetCol(kNewValueCol);
}

void TfrmMain::ShowSortMark() {
    if (GridOrder == TGridOrder::List)
        grdGrid.SetSortMark(kSourceCol, TSortMark::Ascending);
    else
        grdGrid.SetSortMark(kCountCol, GridOrder == TGridOrder::CountDown ? TSortMark::Descending
                                                                          : TSortMark::Ascending);
}

void TfrmMain::mniViewSortClick(TMenuItem* sender) {
    SortGrid(sender == &mniViewSortCount ? TGridOrder::CountDown : TGridOrder::List);
}

void TfrmMain::grdGridHeadingClick(TControl*, int col) {
    if (col == kSourceCol) {
        SortGrid(TGridOrder::List);
    } else if (col == kCountCol) {
        // A second click on Count turns the order round.
        SortGrid(GridOrder == TGridOrder::CountDown ? TGridOrder::CountUp : TGridOrder::CountDown);
    }
}

} // namespace knv
