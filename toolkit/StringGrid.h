// The string grid: cells, current cell, in-place editor and the order of its events, as plain
// C++ driven by inputs (keys, clicks, editor text, focus). The Win32 control (toolkit/win32) only
// paints the visible rows, hosts the EDIT child and turns window messages into these inputs.
#pragma once

#include "toolkit/Controls.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace knv {

struct TGridOptions {
    bool FixedVertLine = true, FixedHorzLine = true, VertLine = true, HorzLine = true;
    bool RangeSelect = true; // Shift with a move extends a highlighted range
    bool ColSizing = true;   // column borders in the heading row can be dragged
    bool Editing = true;     // in-place editing
    bool AlwaysShowEditor = false;
};

// The arrow a column's heading shows for the order of the rows: rows rising (A to Z, fewest
// first) or falling.
enum class TSortMark { None, Ascending, Descending };

// A highlighted range of cells; the current cell is always one of its corners.
struct TGridRect {
    int Left = 1, Top = 1, Right = 1, Bottom = 1;
};

// Text pasted into the cell editor as the one line a cell holds: each line break (CR LF, CR or
// LF) one blank, every other control character a blank, the rest as it was.
std::string PastedLine(std::string_view text);

class TStringGrid : public TControl {
  public:
    TStringGrid(TControl* parent, std::string name);

    // --- Properties ---
    int ColCount() const;
    void SetColCount(int n);
    int RowCount() const;
    // Setting the count so low that the current row falls outside raises a selection request
    // for the new last row first.
    void SetRowCount(int n);
    int FixedCols() const;
    void SetFixedCols(int n);
    int FixedRows() const;
    void SetFixedRows(int n);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int h);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    // The one column whose heading shows the order of the rows (-1 for none), and its arrow.
    // Only the heading's look: the grid itself orders nothing.
    void SetSortMark(int col, TSortMark mark);
    int SortCol() const { return sortCol_; }
    TSortMark SortMark(int col) const { return col == sortCol_ ? sortMark_ : TSortMark::None; }

    // A cell's text: the text it was given (SetCells, the editor), else its source's text.
    std::string Cells(int col, int row) const;
    // Changing the current cell's text while the editor is open reloads the editor.
    void SetCells(int col, int row, std::string text);
    // The text of every cell that has not been given one, asked for when it is read or painted:
    // a grid of many rows then holds nothing per row. Cells given a text keep it.
    using TCellSource = std::function<std::string(int col, int row)>;
    void SetCellSource(TCellSource source);
    // Every cell empty and no source, as SetCells of an empty text to each cell would leave it.
    void ClearCells();

    int Row() const;
    void SetRow(int row); // raises a selection request when it differs from the current row
    int Col() const;
    void SetCol(int col); // raises a selection request when it differs from the current column
    int TopRow() const;
    void SetTopRow(int row);
    // Number of fully visible scrollable rows from TopRow down, from the client height.
    int VisibleRowCount() const;
    void SetClientHeight(int pixels); // the platform reports the grid's client height
    int ClientHeightPx() const;
    // Dots per inch of the window: row heights and column widths are design values at 96 dpi
    // and are scaled by this for layout, painting and VisibleRowCount.
    void SetDpi(int dpi);
    int Dpi() const { return dpi_; }
    int RowHeightPx() const;       // one row, grid line excluded, in device pixels
    int ColWidthPx(int col) const; // one column as shown, grid line excluded, in device pixels
    // The platform reports the grid's client width; 0 (no window) lets every column keep its
    // width.
    void SetClientWidth(int pixels);
    int ClientWidthPx() const { return clientWidth_; }
    // The columns that give up width, in this order, when the columns at their scaled widths are
    // wider than the client area: each narrows down to GiveWayMinWidth (at 96 dpi) before the
    // next one narrows, so that the columns after them stay in view beside them. What is still
    // too wide then scrolls sideways.
    void SetGiveWayCols(std::vector<int> cols);
    // The user dragged the column's border to `width` (at 96 dpi): the column has the width the
    // user chose from then on and gives way no more.
    void SizeColumn(int col, int width);
    static constexpr int GiveWayMinWidth = 80;
    static constexpr int GridLineWidth = 1;
    // Rows from TopRow down that fit fully into the client height (at least 1).
    int FitRowCount() const;
    // The largest TopRow that still fills the view.
    int MaxTopRow() const;
    // The cell whose text the open editor shows (valid while EditorShowing).
    int EditorCol() const { return editCol_; }
    int EditorRow() const { return editRow_; }

    bool EditorMode() const;
    // The editor's text and selection while it is open (EditorShowing).
    bool EditorShowing() const;
    const std::string& EditorText() const;
    int EditorSelStart() const;
    int EditorSelLength() const;

    TGridOptions Options;
    // What assistive technology calls the grid, as a caption would name its purpose; taken when
    // the grid's window is made.
    std::string AccessibleName;
    // Cells whose text is padded with blanks to a fixed length: assistive technology reads them
    // without the trailing blanks, which are no part of what was typed. The text stays as it is.
    std::function<bool(int col, int row)> CellPadded;
    TGridRect Selection() const;

    // Whether the user may edit a cell, for assistive technology (the cell is then not
    // read-only): the fixed cells never, the others when editing is on and, where set, when
    // CellEditable agrees.
    std::function<bool(int col, int row)> CellEditable;
    bool IsCellEditable(int col, int row) const;
    // Counts the times the cells were replaced as a whole (ClearCells, SetCellSource): a fill or
    // a sort, after which the current cell shows another row's texts even where it did not move.
    unsigned FillCount() const { return fillCount_; }

    bool CanFocus() const override { return Visible() && Enabled(); }
    bool FocusInChild() const override { return editorShowing_; }
    bool EditsText() const override { return editorShowing_; }
    // Ends the editor without handing its text on: no event, EditorMode off. For the program
    // dropping what the grid shows (data closed, grid rebuilt).
    void HideEditor();
    // Ends the editor handing its text on, as a move to another cell does (OnSetEditText with
    // EditorMode off). For a command that must see what was typed before it runs.
    void CommitEditor();

    // --- Events ---
    std::function<void(TControl* sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(TControl* sender, int col, int row, std::string& mask)> OnGetEditMask;
    std::function<void(TControl* sender, int col, int row, std::string& text)> OnGetEditText;
    std::function<void(TControl* sender, int col, int row, const std::string& text)> OnSetEditText;
    // A left click on a heading (a fixed row's cell of a column that is not fixed), raised after
    // the click has ended an open editor.
    std::function<void(TControl* sender, int col)> OnHeadingClick;

    // --- Inputs from the user, through the platform or a test ---
    // Navigation keys, Enter, F2, Escape, Backspace, Delete; true when the grid handled it.
    bool KeyDown(TKey& key, TShiftState shift) override;
    // A printable character typed on the grid or into the open editor.
    void KeyChar(char ch);
    // A left click on a cell (fixed cells included: a heading or a row number).
    void MouseDown(int col, int row, TShiftState shift = {});
    // A press on a column border in the heading row, which starts sizing the column: it ends an
    // open editor as a click on the heading does, but it is no click on the heading.
    void ColumnSizingStarted();
    // The user changed the editor's text (typing, paste, cut, Delete) to this text; each control
    // character in it becomes a blank.
    void EditorTextChanged(std::string text, int selStart = -1);
    // The keyboard focus moved from the grid (or its editor) to another control.
    void FocusLeft() override;
    // The mouse wheel turned by `delta` (WheelDelta a notch, away from the user positive; touch
    // pads send parts of a notch). Each line is one Up or Down press, so the current row moves
    // through selection requests and an open editor closes with the move as it does for those
    // keys; with WheelPage each notch is one Page Up or Page Down. Parts of a line are kept for
    // the next turn.
    static constexpr int WheelDelta = 120;
    static constexpr int WheelPage = -1;
    void MouseWheel(int delta, int linesPerNotch);
    // The user is moving the view with a scroll bar (the current cell stays): an open editor
    // closes as Enter closes it, its text handed on, so that no editor is left on a cell that
    // scrolls out of view.
    void ViewScrolled();

    // The platform is told when the editor opens, closes or its text must be reloaded, and when
    // cells or the layout change, so that it repaints.
    std::function<void()> OnEditorChanged;
    std::function<void()> OnViewChanged;
    // The editor closed and handed on a text that differs from what its cell held when it opened.
    std::function<void(int col, int row)> OnCellCommitted;

  private:
    enum class MoveBy { Key, Mouse, Program };
    bool IsFixed(int col, int row) const;
    bool MoveTo(int col, int row, MoveBy by, bool extend);
    // KeyDown's steps: a key the open editor takes (true when it took it), its caret moves and
    // deletions; Enter, F2 and Backspace on the current cell; the cell a move key goes to (false
    // for a key that moves nothing).
    bool EditorKeyDown(TKey key);
    void MoveCaret(TKey key);
    void DeleteAtCaret(TKey key);
    bool CellKeyDown(TKey key);
    bool KeyTarget(TKey key, TShiftState shift, int& c, int& r) const;
    void ScrollInView();
    void ClampTopRow();
    void LoadEditor(bool selectAll);
    void CloseEditor(bool keepEditorMode);
    void UserEdit(std::string text, int caret);
    void ViewChanged();
    void EditorChanged();

    // The cells that were given a text, by row and column; the others read source_.
    static std::uint64_t Key(int col, int row) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(col);
    }
    std::string& Cell(int col, int row) { return cells_[Key(col, row)]; }
    std::unordered_map<std::uint64_t, std::string> cells_;
    TCellSource source_;
    std::vector<int> colWidths_;
    int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
    int defaultRowHeight_ = 24;
    int row_ = 1, col_ = 1, topRow_ = 1;
    int anchorRow_ = 1, anchorCol_ = 1;
    int clientHeight_ = 0, clientWidth_ = 0;
    std::vector<int> giveWayCols_;
    bool editorMode_ = false;
    bool editorShowing_ = false;
    std::string editorText_;
    std::string editorCellBefore_; // the cell's text when the editor opened
    unsigned fillCount_ = 0;
    int editorSelStart_ = 0, editorSelLength_ = 0;
    int editCol_ = -1, editRow_ = -1;
    int dpi_ = 96;
    int sortCol_ = -1;
    TSortMark sortMark_ = TSortMark::None;
    long long wheelRest_ = 0; // turned but not yet moved, in WheelDelta units per line (or page)
};

} // namespace knv
