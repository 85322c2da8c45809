// The grid window's state shared by its message handling (GridWindow.cpp) and its geometry and
// painting (GridPaint.cpp).
#pragma once

#include "toolkit/StringGrid.h"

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

    // Geometry in device pixels (GridPaint.cpp).
    int RowPitch() const { return grid_.RowHeightPx() + TStringGrid::GridLineWidth; }
    int ColPitch(int col) const { return grid_.ColWidthPx(col) + TStringGrid::GridLineWidth; }
    bool CellRect(int col, int row, RECT* r) const;
    // The cell under a client point; false outside every cell.
    bool HitTest(int x, int y, int* col, int* row) const;
    // The column whose right border lies under x in the heading row, for sizing; -1 if none.
    int SizingBorderAt(int x, int y) const;
    void Paint(HDC dc, const RECT& clip);

    TStringGrid& grid_;
    HWND hwnd_;
    HWND edit_ = nullptr;
    WNDPROC editProc_ = nullptr;
    HFONT font_ = nullptr;
    int leftCol_ = 1;           // first scrollable column in view
    int lastCurCol_ = -1;       // to scroll a newly current column into view once
    bool syncing_ = false;      // the program is writing into the editor: no EN_CHANGE input
    bool updatePosted_ = false; // a deferred view update is queued
    int sizingCol_ = -1, sizingStartX_ = 0, sizingStartWidth_ = 0;

  private:
    void EnsureEditor();
    void SyncEditor();
    void PlaceEditor();
    void PostUpdate();
    void UpdateView();
    void UpdateScrollBars();
    void ClampLeftCol();
    void Scroll(int bar, int code);
    void MakeFont();
};

} // namespace knv::win32
