// The string grid's behaviour: current cell, selection requests, the in-place editor's life and
// the order in which the grid raises its events. Every way the editor ends goes through
// CloseEditor, every move of the current cell through MoveTo.
#include "toolkit/StringGrid.h"

#include "toolkit/Scaling.h"

#include <algorithm>
#include <cstdlib>

namespace knv {

namespace {

enum : TKey {
    kBack = 8,
    kReturn = 13,
    kEscape = 27,
    kPrior = 33,
    kNext = 34,
    kEnd = 35,
    kHome = 36,
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kDelete = 46,
    kF2 = 113,
};

constexpr int kDefaultColWidth = 64;

} // namespace

TStringGrid::TStringGrid(TControl* parent, std::string name) : TControl(parent, std::move(name)) {
    Color = clWindow;
    Font.Color = clWindowText;
    colWidths_.assign(colCount_, kDefaultColWidth);
}

// --- Layout ---

int TStringGrid::ColCount() const {
    return colCount_;
}

void TStringGrid::SetColCount(int n) {
    n = std::max(n, fixedCols_ + 1);
    if (n == colCount_) return;
    // Each row keeps its first columns; the texts of dropped columns go with them.
    std::erase_if(
        cells_, [n](const auto& cell) { return static_cast<int>(cell.first & 0xFFFFFFFFu) >= n; });
    colCount_ = n;
    colWidths_.resize(n, kDefaultColWidth);
    if (col_ >= n) col_ = anchorCol_ = n - 1;
    anchorCol_ = std::min(anchorCol_, n - 1);
    if (editCol_ >= n) CloseEditor(false);
    ViewChanged();
}

int TStringGrid::RowCount() const {
    return rowCount_;
}

void TStringGrid::SetRowCount(int n) {
    n = std::max(n, fixedRows_ + 1);
    if (n == rowCount_) return;
    // The current row is about to disappear: ask to move to what will be the last row while the
    // rows being dropped still exist, so that a commit in the handler reads their texts.
    if (row_ >= n && !MoveTo(col_, n - 1, MoveBy::Program, false)) {
        // A refusal cannot keep a row that no longer exists; the move happens regardless.
        if (editorShowing_) CloseEditor(false);
        editorMode_ = false;
        row_ = n - 1;
    }
    if (n < rowCount_)
        std::erase_if(cells_,
                      [n](const auto& cell) { return static_cast<int>(cell.first >> 32) >= n; });
    rowCount_ = n;
    anchorRow_ = std::min(anchorRow_, n - 1);
    if (editRow_ >= n) CloseEditor(false);
    ClampTopRow();
    ScrollInView();
    ViewChanged();
}

int TStringGrid::FixedCols() const {
    return fixedCols_;
}

void TStringGrid::SetFixedCols(int n) {
    n = std::clamp(n, 0, colCount_ - 1);
    if (n == fixedCols_) return;
    fixedCols_ = n;
    col_ = std::max(col_, n);
    anchorCol_ = std::max(anchorCol_, n);
    ViewChanged();
}

int TStringGrid::FixedRows() const {
    return fixedRows_;
}

void TStringGrid::SetFixedRows(int n) {
    n = std::clamp(n, 0, rowCount_ - 1);
    if (n == fixedRows_) return;
    fixedRows_ = n;
    row_ = std::max(row_, n);
    anchorRow_ = std::max(anchorRow_, n);
    ClampTopRow();
    ViewChanged();
}

int TStringGrid::DefaultRowHeight() const {
    return defaultRowHeight_;
}

void TStringGrid::SetDefaultRowHeight(int h) {
    h = std::max(h, 1);
    if (h == defaultRowHeight_) return;
    defaultRowHeight_ = h;
    ClampTopRow();
    ViewChanged();
}

int TStringGrid::ColWidths(int col) const {
    if (col < 0 || col >= colCount_) return 0;
    return colWidths_[col];
}

void TStringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= colCount_) return;
    width = std::max(width, 0);
    if (colWidths_[col] == width) return;
    colWidths_[col] = width;
    ViewChanged();
}

void TStringGrid::SetSortMark(int col, TSortMark mark) {
    if (col < 0 || mark == TSortMark::None) {
        col = -1;
        mark = TSortMark::None;
    }
    if (col == sortCol_ && mark == sortMark_) return;
    sortCol_ = col;
    sortMark_ = mark;
    ViewChanged();
}

void TStringGrid::SetDpi(int dpi) {
    dpi = dpi > 0 ? dpi : 96;
    if (dpi == dpi_) return;
    dpi_ = dpi;
    ClampTopRow();
    ViewChanged();
}

int TStringGrid::RowHeightPx() const {
    return Scale(defaultRowHeight_, dpi_);
}
int TStringGrid::ColWidthPx(int col) const {
    const int scaled = Scale(ColWidths(col), dpi_);
    if (clientWidth_ <= 0 || col < 0 || col >= colCount_) return scaled;
    if (std::find(giveWayCols_.begin(), giveWayCols_.end(), col) == giveWayCols_.end())
        return scaled;
    int excess = -clientWidth_;
    for (int c = 0; c < colCount_; ++c)
        excess += Scale(colWidths_[c], dpi_) + GridLineWidth;
    // The columns before `col` in the order give up what they can first.
    for (int c : giveWayCols_) {
        const int own = Scale(ColWidths(c), dpi_);
        const int given = std::clamp(excess, 0, std::max(0, own - Scale(GiveWayMinWidth, dpi_)));
        if (c == col) return own - given;
        excess -= given;
    }
    return scaled;
}

void TStringGrid::SetClientWidth(int pixels) {
    pixels = std::max(pixels, 0);
    if (pixels == clientWidth_) return;
    clientWidth_ = pixels;
    ViewChanged();
}

void TStringGrid::SizeColumn(int col, int width) {
    const auto it = std::find(giveWayCols_.begin(), giveWayCols_.end(), col);
    if (it != giveWayCols_.end()) giveWayCols_.erase(it);
    SetColWidths(col, width);
    ViewChanged();
}

void TStringGrid::SetGiveWayCols(std::vector<int> cols) {
    if (cols == giveWayCols_) return;
    giveWayCols_ = std::move(cols);
    ViewChanged();
}

void TStringGrid::SetClientHeight(int pixels) {
    pixels = std::max(pixels, 0);
    if (pixels == clientHeight_) return;
    clientHeight_ = pixels;
    ClampTopRow();
    ViewChanged();
}

int TStringGrid::ClientHeightPx() const {
    return clientHeight_;
}

int TStringGrid::FitRowCount() const {
    const int scrollable = rowCount_ - fixedRows_;
    // Without a window (no height reported) every row counts as visible.
    if (clientHeight_ <= 0) return std::max(scrollable, 1);
    const int pitch = RowHeightPx() + GridLineWidth;
    const int free = clientHeight_ - fixedRows_ * pitch;
    return std::max(free / pitch, 1);
}

int TStringGrid::MaxTopRow() const {
    return std::max(fixedRows_, rowCount_ - FitRowCount());
}

int TStringGrid::VisibleRowCount() const {
    return std::min(FitRowCount(), rowCount_ - topRow_);
}

int TStringGrid::TopRow() const {
    return topRow_;
}

void TStringGrid::SetTopRow(int row) {
    const int old = topRow_;
    topRow_ = row;
    ClampTopRow();
    if (topRow_ != old) ViewChanged();
}

void TStringGrid::ClampTopRow() {
    topRow_ = std::clamp(topRow_, fixedRows_, MaxTopRow());
}

void TStringGrid::ScrollInView() {
    const int fit = FitRowCount();
    if (row_ < topRow_)
        topRow_ = row_;
    else if (row_ > topRow_ + fit - 1)
        topRow_ = row_ - fit + 1;
    ClampTopRow();
}

// --- Cells ---

std::string TStringGrid::Cells(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return {};
    const auto it = cells_.find(Key(col, row));
    if (it != cells_.end()) return it->second;
    return source_ ? source_(col, row) : std::string();
}

void TStringGrid::SetCells(int col, int row, std::string text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return;
    Cell(col, row) = std::move(text);
    // The program changed the text under the open editor: the editor shows it anew.
    if (editorShowing_ && col == editCol_ && row == editRow_) LoadEditor(true);
    ViewChanged();
}

void TStringGrid::SetCellSource(TCellSource source) {
    source_ = std::move(source);
    ++fillCount_;
    if (editorShowing_ && !cells_.contains(Key(editCol_, editRow_))) LoadEditor(true);
    ViewChanged();
}

void TStringGrid::ClearCells() {
    cells_.clear();
    source_ = nullptr;
    ++fillCount_;
    if (editorShowing_) LoadEditor(true);
    ViewChanged();
}

// --- Current cell ---

int TStringGrid::Row() const {
    return row_;
}
int TStringGrid::Col() const {
    return col_;
}

void TStringGrid::SetRow(int row) {
    if (row < fixedRows_ || row >= rowCount_ || row == row_) return;
    MoveTo(col_, row, MoveBy::Program, false);
}

void TStringGrid::SetCol(int col) {
    if (col < fixedCols_ || col >= colCount_ || col == col_) return;
    MoveTo(col, row_, MoveBy::Program, false);
}

TGridRect TStringGrid::Selection() const {
    return {std::min(col_, anchorCol_), std::min(row_, anchorRow_), std::max(col_, anchorCol_),
            std::max(row_, anchorRow_)};
}

bool TStringGrid::IsFixed(int col, int row) const {
    return col < fixedCols_ || row < fixedRows_;
}

bool TStringGrid::IsCellEditable(int col, int row) const {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_ || IsFixed(col, row))
        return false;
    return Options.Editing && (!CellEditable || CellEditable(col, row));
}

bool TStringGrid::MoveTo(int col, int row, MoveBy by, bool extend) {
    if (col == col_ && row == row_) return true;
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    if (!canSelect) {
        // A click closed the editor before asking; on refusal it comes back on the same cell.
        if (by == MoveBy::Mouse && editorMode_ && !editorShowing_ && Options.Editing)
            LoadEditor(true);
        return false;
    }
    col_ = col;
    row_ = row;
    if (!(extend && Options.RangeSelect)) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    ScrollInView();
    if (editorShowing_) CloseEditor(false);
    editorMode_ = false;
    if (Options.AlwaysShowEditor && Options.Editing) LoadEditor(true);
    ViewChanged();
    return true;
}

// --- Editor ---

bool TStringGrid::EditorMode() const {
    return editorMode_;
}
bool TStringGrid::EditorShowing() const {
    return editorShowing_;
}
const std::string& TStringGrid::EditorText() const {
    return editorText_;
}
int TStringGrid::EditorSelStart() const {
    return editorSelStart_;
}
int TStringGrid::EditorSelLength() const {
    return editorSelLength_;
}

void TStringGrid::LoadEditor(bool selectAll) {
    // A reload on the same open editor keeps the text the cell held when the editor opened.
    if (!editorShowing_ || editCol_ != col_ || editRow_ != row_)
        editorCellBefore_ = Cells(col_, row_);
    editCol_ = col_;
    editRow_ = row_;
    editorMode_ = true;
    std::string mask;
    if (OnGetEditMask) OnGetEditMask(this, col_, row_, mask);
    std::string text = Cells(col_, row_);
    if (OnGetEditText) OnGetEditText(this, col_, row_, text);
    editorText_ = std::move(text);
    const int len = static_cast<int>(editorText_.size());
    editorSelStart_ = selectAll ? 0 : len;
    editorSelLength_ = selectAll ? len : 0;
    editorShowing_ = true;
    EditorChanged();
}

// The one place the editor ends with its text handed on. A click on the grid keeps EditorMode on;
// Enter, a move and the focus leaving turn it off before the grid is told the final text.
void TStringGrid::CloseEditor(bool keepEditorMode) {
    if (!editorShowing_) {
        if (!keepEditorMode) editorMode_ = false;
        return;
    }
    const int c = editCol_, r = editRow_;
    editorShowing_ = false;
    editorMode_ = keepEditorMode;
    editCol_ = editRow_ = -1;
    std::string text = editorText_;
    if (c >= 0 && c < colCount_ && r >= 0 && r < rowCount_) {
        Cell(c, r) = text;
        const bool changed = text != editorCellBefore_;
        if (OnSetEditText) OnSetEditText(this, c, r, text);
        if (changed && OnCellCommitted) OnCellCommitted(c, r);
    }
    EditorChanged();
    ViewChanged();
}

void TStringGrid::CommitEditor() {
    CloseEditor(false);
}

void TStringGrid::HideEditor() {
    editorMode_ = false;
    if (!editorShowing_) return;
    editorShowing_ = false;
    editCol_ = editRow_ = -1;
    EditorChanged();
    ViewChanged();
}

// A change the user made to the editor's text: stored in the cell, then reported.
void TStringGrid::UserEdit(std::string text, int caret) {
    editorText_ = std::move(text);
    const int len = static_cast<int>(editorText_.size());
    editorSelStart_ = std::clamp(caret < 0 ? len : caret, 0, len);
    editorSelLength_ = 0;
    const int c = editCol_, r = editRow_;
    Cell(c, r) = editorText_;
    std::string copy = editorText_;
    if (OnSetEditText) OnSetEditText(this, c, r, copy);
}

std::string PastedLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    }
    return line;
}

void TStringGrid::EditorTextChanged(std::string text, int selStart) {
    if (!editorShowing_) return;
    // A cell holds one line of text: a control character that came in with a paste (a tab, a
    // line break) becomes a blank, in the cell and in the editor the user sees.
    bool blanked = false;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) {
            c = ' ';
            blanked = true;
        }
    UserEdit(std::move(text), selStart);
    if (blanked) EditorChanged();
    ViewChanged();
}

void TStringGrid::FocusLeft() {
    if (editorShowing_ || editorMode_) CloseEditor(false);
}

// --- Input ---

void TStringGrid::KeyChar(char ch) {
    if (!Enabled()) return;
    // Control characters (Backspace, Enter, Esc, Tab) arrive as keys; their WM_CHAR twins are
    // ignored so that nothing happens twice.
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) return;
    if (!editorShowing_) {
        if (!Options.Editing) return;
        LoadEditor(true);
    }
    std::string t = editorText_;
    t.replace(editorSelStart_, editorSelLength_, 1, ch);
    UserEdit(std::move(t), editorSelStart_ + 1);
    EditorChanged();
    ViewChanged();
}

bool TStringGrid::EditorKeyDown(TKey key) {
    switch (key) {
    case kReturn:
        CloseEditor(false);
        return true;
    case kEscape: // the text stays as typed
    case kF2:
        return true;
    case kLeft:
    case kRight:
    case kHome:
    case kEnd:
        MoveCaret(key); // the caret keys belong to the editor
        return true;
    case kBack:
    case kDelete:
        DeleteAtCaret(key);
        return true;
    default:
        return false; // Up, Down, Page Up and Page Down move cells
    }
}

void TStringGrid::MoveCaret(TKey key) {
    const int len = static_cast<int>(editorText_.size());
    int caret = editorSelStart_;
    if (key == kLeft) caret = editorSelLength_ ? editorSelStart_ : caret - 1;
    if (key == kRight) caret = editorSelLength_ ? editorSelStart_ + editorSelLength_ : caret + 1;
    if (key == kHome) caret = 0;
    if (key == kEnd) caret = len;
    editorSelStart_ = std::clamp(caret, 0, len);
    editorSelLength_ = 0;
    EditorChanged();
}

void TStringGrid::DeleteAtCaret(TKey key) {
    const int len = static_cast<int>(editorText_.size());
    std::string t = editorText_;
    int at = editorSelStart_, n = editorSelLength_;
    if (n == 0) {
        if (key == kBack) {
            if (at == 0) return;
            --at;
        } else if (at >= len) {
            return;
        }
        n = 1;
    }
    t.erase(at, n);
    UserEdit(std::move(t), at);
    EditorChanged();
    ViewChanged();
}

bool TStringGrid::CellKeyDown(TKey key) {
    switch (key) {
    case kReturn:
        if (editorMode_)
            CloseEditor(false); // editor hidden by a click: Enter ends it
        else if (Options.Editing)
            LoadEditor(true);
        return true;
    case kF2:
        if (Options.Editing) LoadEditor(false);
        return true;
    case kBack:
        if (!Options.Editing) return false;
        LoadEditor(true);
        UserEdit(std::string(), 0); // the loaded text is all selected, so it goes
        EditorChanged();
        ViewChanged();
        return true;
    default:
        return false;
    }
}

bool TStringGrid::KeyTarget(TKey key, TShiftState shift, int& c, int& r) const {
    const int vis = VisibleRowCount();
    c = col_;
    r = row_;
    switch (key) {
    case kUp:
        r = std::max(row_ - 1, fixedRows_);
        return true;
    case kDown:
        r = std::min(row_ + 1, rowCount_ - 1);
        return true;
    case kPrior:
        r = std::max(row_ - vis, fixedRows_);
        return true;
    case kNext:
        r = std::min(row_ + vis, rowCount_ - 1);
        return true;
    case kLeft:
        c = std::max(col_ - 1, fixedCols_);
        return true;
    case kRight:
        c = std::min(col_ + 1, colCount_ - 1);
        return true;
    case kHome:
        c = fixedCols_;
        if (shift.Ctrl) r = fixedRows_;
        return true;
    case kEnd:
        c = colCount_ - 1;
        if (shift.Ctrl) r = rowCount_ - 1;
        return true;
    default:
        return false;
    }
}

bool TStringGrid::KeyDown(TKey& key, TShiftState shift) {
    if (!Enabled()) return false;
    if (editorShowing_ && EditorKeyDown(key)) return true;
    if (key == kReturn || key == kF2 || key == kBack) return CellKeyDown(key);
    int c = 0, r = 0;
    if (!KeyTarget(key, shift, c, r)) return false;
    const int vis = VisibleRowCount();
    const int oldTop = topRow_;
    if (MoveTo(c, r, MoveBy::Key, shift.Shift) && (key == kPrior || key == kNext)) {
        // Paging scrolls the view by a page as well, keeping the cell's place on the screen.
        topRow_ = oldTop + (key == kNext ? vis : -vis);
        ClampTopRow();
        ScrollInView();
        ViewChanged();
    }
    return true;
}

void TStringGrid::MouseDown(int col, int row, TShiftState shift) {
    if (!Enabled()) return;
    const bool onEditor = editorShowing_ && col == editCol_ && row == editRow_;
    if (onEditor) return; // the editor handles its own clicks
    // A click anywhere else on the grid ends the editor first, EditorMode staying on.
    if (editorShowing_) CloseEditor(true);
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
    if (row < fixedRows_ && col >= fixedCols_) {
        if (OnHeadingClick) OnHeadingClick(this, col);
        return;
    }
    if (IsFixed(col, row)) return;
    if (col == col_ && row == row_) {
        if (Options.Editing) LoadEditor(true);
        return;
    }
    MoveTo(col, row, MoveBy::Mouse, shift.Shift);
}

void TStringGrid::ColumnSizingStarted() {
    if (Enabled() && editorShowing_) CloseEditor(true);
}

void TStringGrid::MouseWheel(int delta, int linesPerNotch) {
    if (!Enabled() || linesPerNotch == 0) return;
    const bool pages = linesPerNotch == WheelPage;
    const long long perNotch = pages ? 1 : std::max(linesPerNotch, 1);
    wheelRest_ += static_cast<long long>(delta) * perNotch;
    const long long steps = wheelRest_ / WheelDelta;
    wheelRest_ -= steps * WheelDelta;
    const TKey key = pages ? (steps > 0 ? kPrior : kNext) : (steps > 0 ? kUp : kDown);
    // More steps than rows cannot move further.
    for (long long n = std::min<long long>(std::llabs(steps), rowCount_); n > 0; --n) {
        const int before = row_;
        TKey k = key;
        KeyDown(k, {});
        if (row_ == before) break; // refused, or at the end: the rest would be refused too
    }
}

void TStringGrid::ViewScrolled() {
    if (editorShowing_) CloseEditor(false);
}

void TStringGrid::ViewChanged() {
    if (OnViewChanged) OnViewChanged();
}

void TStringGrid::EditorChanged() {
    if (OnEditorChanged) OnEditorChanged();
}

} // namespace knv
