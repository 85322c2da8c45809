// The grid window's state shared by its message handling (GridWindow.cpp) and its geometry and
// painting (GridPaint.cpp).
#pragma once

#include "toolkit/StringGrid.h"
#include "toolkit/win32/GridAccessible.h"

#include <memory>
#include <vector>
#include <windows.h>

namespace knv::win32 {

class GridView : public TControlPeer {
  public:
    GridView(TStringGrid& grid, HWND hwnd);
    ~GridView() override;

    // TControlPeer
    void PropertyChanged(TControl& c) override;
    void Focus(TControl& c) override;

    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleEditor(UINT msg, WPARAM wp, LPARAM lp);
    // The clipboard's text pasted as one line (see PastedLine) over the editor's selection.
    void PasteAsOneLine();

    // Geometry in device pixels (GridPaint.cpp).
    int RowPitch() const { return grid_.RowHeightPx() + TStringGrid::GridLineWidth; }
    int ColPitch(int col) const { return grid_.ColWidthPx(col) + TStringGrid::GridLineWidth; }
    bool CellRect(int col, int row, RECT* r) const;
    // The cell's rectangle wherever it lies, out of view included (then partly or wholly outside
    // the client area).
    RECT CellRectAnywhere(int col, int row) const;
    // The rows painted, fixed rows first, then from TopRow down to the bottom of the window.
    int ShownRowCount() const;
    int ShownRow(int index) const;   // index from 0; -1 beyond
    int ShownIndexOf(int row) const; // -1 when the row is not shown
    // The grid window itself has the keyboard focus (not its editor).
    bool HasFocus() const { return GetFocus() == hwnd_; }
    // The cell under a client point; false outside every cell.
    bool HitTest(int x, int y, int* col, int* row) const;
    // The column whose right border lies under x in the heading row, for sizing; -1 if none.
    int SizingBorderAt(int x, int y) const;
    void Paint(HDC dc, const RECT& clip);
    // Paint's steps: the rows and columns in view, and one cell drawn with what the whole paint
    // shares.
    struct TPaintState {
        bool focused = false, enabled = true;
        TGridRect selection{};
        COLORREF back = 0, text = 0;
        int textHeight = 0;
    };
    void VisibleCells(std::vector<int>& rows, std::vector<int>& cols) const;
    void PaintCell(HDC dc, int c, int r, const RECT& rc, const TPaintState& st);
    // The sort arrow of a heading cell: its place in the cell, and its paint.
    int SortArrowWidth() const;
    RECT SortArrowRect(const RECT& cell) const;
    void PaintSortArrow(HDC dc, const RECT& cell, TSortMark mark, COLORREF colour);

    TStringGrid& grid_;
    HWND hwnd_;
    HWND edit_ = nullptr;
    WNDPROC editProc_ = nullptr;
    HFONT font_ = nullptr; // shared (FontFor), made for the scaling fontDpi_
    int fontDpi_ = 0;
    int leftCol_ = 1;           // first scrollable column in view
    int lastCurCol_ = -1;       // to scroll a newly current column into view once
    bool syncing_ = false;      // the program is writing into the editor: no EN_CHANGE input
    bool updatePosted_ = false; // a deferred view update is queued
    int sizingCol_ = -1, sizingStartX_ = 0, sizingStartWidth_ = 0;
    // What assistive technology reaches the grid through, and the current cell it was last told
    // of: selection (and with the focus in the grid, focus) events are raised once per change.
    std::shared_ptr<GridAccessLink> access_;
    int selCol_ = -1, selRow_ = -1, focusCol_ = -1, focusRow_ = -1;
    unsigned selFill_ = 0, focusFill_ = 0;

  private:
    void EnsureEditor();
    void SyncEditor();
    void PlaceEditor();
    void PostUpdate();
    void UpdateView();
    void UpdateScrollBars();
    int AllColumnsWidth() const; // every column with its grid line, as shown
    void ClampLeftCol();
    void Scroll(int bar, int code);
    void MakeFont();
    void AnnounceCurrentCell();
    void AnnounceFocus();

    // The messages that take more than a line, each decoded once by Handle.
    void OnPaint();
    LRESULT OnGetDlgCode(const MSG* m) const;
    void OnSetFocus();
    void OnEditorCommand(HWND from, WORD code);
    void OnLButtonDown(int x, int y, WPARAM keys);
    void OnMouseMove(int x);
    void EndColumnSizing(bool buttonUp);
    bool OnSetCursor(WORD hitTest);
    void OnMouseWheel(int delta);
};

} // namespace knv::win32
