// The grid window's geometry (cell rectangles, hit tests, sizing borders) and its painting, which
// walks only the rows and columns in view: the cost of a paint does not grow with RowCount.
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/GridView.h"
#include "toolkit/win32/GridWindow.h"

#include <algorithm>
#include <string>
#include <uxtheme.h>
#include <vector>
#include <vsstyle.h>

namespace knv::win32 {

// Called from Paint just before a cell is drawn; cells outside the clip are passed over without a
// call. It may be left empty.
std::function<void(int col, int row)> GridCellPaintHook;

namespace {

// With no text, ETO_OPAQUE paints the rectangle in the background colour, which spares making a
// brush; the DC keeps that colour afterwards.
void Fill(HDC dc, const RECT& r, COLORREF c) {
    SetBkColor(dc, c);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

int ClientWidth(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r.right;
}

int ClientHeight(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r.bottom;
}

} // namespace

int GridView::SortArrowWidth() const {
    return Scale(8, grid_.Dpi());
}

// Half as high as wide, rounded up: width 8 gives height 4, width 9 gives 5. PaintCell ends the
// heading's text by this same rectangle.
RECT GridView::SortArrowRect(const RECT& cell) const {
    const int w = SortArrowWidth(), h = (w + 1) / 2;
    const int right = cell.right - Scale(4, grid_.Dpi());
    const int top = cell.top + (cell.bottom - cell.top - h) / 2;
    return {right - w, top, right, top + h};
}

void GridView::PaintSortArrow(HDC dc, const RECT& cell, TSortMark mark, COLORREF colour) {
    const RECT a = SortArrowRect(cell);
    // Where a visual style is in force the header's own arrow is drawn, as a header control
    // draws it; otherwise the classic header's solid triangle in the heading's text colour.
    if (HTHEME theme = OpenThemeData(hwnd_, L"HEADER")) {
        const int state = mark == TSortMark::Ascending ? HSAS_SORTEDUP : HSAS_SORTEDDOWN;
        SIZE size{};
        if (SUCCEEDED(
                GetThemePartSize(theme, dc, HP_HEADERSORTARROW, state, nullptr, TS_TRUE, &size))) {
            RECT r = {a.right - size.cx, cell.top + (cell.bottom - cell.top - size.cy) / 2, a.right,
                      0};
            r.bottom = r.top + size.cy;
            DrawThemeBackground(theme, dc, HP_HEADERSORTARROW, state, &r, nullptr);
            CloseThemeData(theme);
            return;
        }
        // The theme opened but gave no size for the arrow: its handle is closed and the triangle
        // drawn after all.
        CloseThemeData(theme);
    }
    // The pen draws the corner points themselves, hence the - 1: with left 10 and right 18 the
    // base runs from 10 to 17 and the tip is at 13.
    const int mid = (a.left + a.right - 1) / 2;
    POINT p[3];
    if (mark == TSortMark::Ascending) {
        p[0] = {a.left, a.bottom - 1};
        p[1] = {a.right - 1, a.bottom - 1};
        p[2] = {mid, a.top};
    } else {
        p[0] = {a.left, a.top};
        p[1] = {a.right - 1, a.top};
        p[2] = {mid, a.bottom - 1};
    }
    const TGdiObject brush(CreateSolidBrush(colour)), pen(CreatePen(PS_SOLID, 1, colour));
    // Declared after the brush and pen and so destroyed before them: a GDI object must not be
    // deleted while it is selected into a DC.
    const TSelection withBrush(dc, brush.Get()), withPen(dc, pen.Get());
    Polygon(dc, p, 3);
}

RECT GridView::CellRectAnywhere(int col, int row) const {
    const TStringGrid& g = grid_;
    int x = 0;
    if (col < g.FixedCols()) {
        for (int c = 0; c < col; ++c)
            x += ColPitch(c);
    } else {
        for (int c = 0; c < g.FixedCols(); ++c)
            x += ColPitch(c);
        // At most one of these two loops runs. With one fixed column, leftCol_ 4 and every pitch
        // 50, column 6 starts at 50 + 100 = 150 and column 2 at 50 - 100 = -50.
        for (int c = leftCol_; c < col; ++c)
            x += ColPitch(c);
        for (int c = col; c < leftCol_; ++c)
            x -= ColPitch(c);
    }
    const int y =
        row < g.FixedRows() ? row * RowPitch() : (g.FixedRows() + row - g.TopRow()) * RowPitch();
    return {x, y, x + g.ColWidthPx(col), y + g.RowHeightPx()};
}

// A cell counts as in view if part of it shows. One scrolled off to the left or the top is turned
// down first, since its rectangle could lie over the fixed cells. The rectangle may be filled in
// even when the answer is false.
bool GridView::CellRect(int col, int row, RECT* r) const {
    const TStringGrid& g = grid_;
    if (col < 0 || row < 0 || col >= g.ColCount() || row >= g.RowCount()) return false;
    if (col >= g.FixedCols() && col < leftCol_) return false;
    if (row >= g.FixedRows() && row < g.TopRow()) return false;
    *r = CellRectAnywhere(col, row);
    return r->left < ClientWidth(hwnd_) && r->top < ClientHeight(hwnd_);
}

// Rounds up, so that a row cut by the bottom edge counts: height 110, one fixed row and pitch 20
// give (110 - 20 + 19) / 20 = 5 rows besides the fixed one. The clamp needs TopRow() to be no
// greater than RowCount().
int GridView::ShownRowCount() const {
    const TStringGrid& g = grid_;
    const int height = ClientHeight(hwnd_);
    const int fit = (height - g.FixedRows() * RowPitch() + RowPitch() - 1) / RowPitch();
    return g.FixedRows() + std::clamp(fit, 0, g.RowCount() - g.TopRow());
}

int GridView::ShownRow(int index) const {
    if (index < 0 || index >= ShownRowCount()) return -1;
    return index < grid_.FixedRows() ? index : grid_.TopRow() + index - grid_.FixedRows();
}

// The inverse of ShownRow. A row hidden between the fixed rows and TopRow needs its own test: with
// one fixed row and TopRow 10, row 9 works out to place 0, which is the heading's.
int GridView::ShownIndexOf(int row) const {
    const int index = row < grid_.FixedRows() ? row : grid_.FixedRows() + row - grid_.TopRow();
    return row >= 0 && (row < grid_.FixedRows() || row >= grid_.TopRow()) && index < ShownRowCount()
               ? index
               : -1;
}

bool GridView::HitTest(int x, int y, int* col, int* row) const {
    const TStringGrid& g = grid_;
    if (x < 0 || y < 0) return false;
    const int fixedH = g.FixedRows() * RowPitch();
    // Rows share one pitch and are found by division; columns differ and are walked. With one
    // fixed row, pitch 20 and TopRow 10, y 65 is row 10 + 45 / 20 = 12.
    const int r = y < fixedH ? y / RowPitch() : g.TopRow() + (y - fixedH) / RowPitch();
    if (r >= g.RowCount()) return false;
    int left = 0;
    for (int c = 0; c < g.ColCount(); ++c) {
        if (c >= g.FixedCols() && c < leftCol_) continue;
        const int right = left + ColPitch(c);
        if (x < right) {
            *col = c;
            *row = r;
            return true;
        }
        left = right;
    }
    return false;
}

// Gives the column whose right border is within the slack of x, in the fixed rows only; where two
// borders are that close, the left one wins. A border at 64 with slack 2 takes 62 to 66.
int GridView::SizingBorderAt(int x, int y) const {
    const TStringGrid& g = grid_;
    if (!g.Options.ColSizing || y < 0 || y >= g.FixedRows() * RowPitch()) return -1;
    const int slack = std::max(2, Scale(2, g.Dpi()));
    int left = 0;
    for (int c = 0; c < g.ColCount(); ++c) {
        if (c >= g.FixedCols() && c < leftCol_) continue;
        const int border = left + g.ColWidthPx(c);
        if (x >= border - slack && x <= border + slack) return c;
        left = border + TStringGrid::GridLineWidth;
    }
    return -1;
}

// Appends, so both lists must come in empty. Rows stop at the bottom edge, rounded up as in
// ShownRowCount; columns run on to the last, and Paint drops those past the right edge through
// CellRect.
void GridView::VisibleCells(std::vector<int>& rows, std::vector<int>& cols) const {
    const TStringGrid& g = grid_;
    // The fixed rows, then TopRow down to the bottom of the window.
    for (int r = 0; r < g.FixedRows(); ++r)
        rows.push_back(r);
    const int height = ClientHeight(hwnd_);
    const int fit = (height - g.FixedRows() * RowPitch() + RowPitch() - 1) / RowPitch();
    for (int r = g.TopRow(); r < g.RowCount() && r < g.TopRow() + std::max(fit, 0); ++r)
        rows.push_back(r);
    for (int c = 0; c < g.ColCount(); ++c)
        if (c < g.FixedCols() || c >= leftCol_) cols.push_back(c);
}

void GridView::PaintCell(HDC dc, int c, int r, const RECT& rc, const TPaintState& st) {
    TStringGrid& g = grid_;
    const bool fixed = c < g.FixedCols() || r < g.FixedRows();
    const bool current = c == g.Col() && r == g.Row();
    const TGridRect& sel = st.selection;
    const bool inRange =
        !fixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
    // While the grid has the focus its current cell keeps the plain colours and is marked by the
    // focus rectangle below, unless the editor is open; without the focus it is highlighted like
    // the rest of the range.
    const bool highlighted = inRange && !(current && st.focused);
    COLORREF bg = st.back, fg = st.text;
    if (fixed) {
        bg = GetSysColor(COLOR_BTNFACE);
        fg = st.enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    } else if (highlighted) {
        bg = GetSysColor(COLOR_HIGHLIGHT);
        fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    Fill(dc, rc, bg);
    // DrawEdge writes to the rectangle only with BF_ADJUST, so casting the const away changes
    // nothing.
    if (fixed) DrawEdge(dc, const_cast<RECT*>(&rc), BDR_RAISEDINNER, BF_RECT);
    const std::string& text = g.Cells(c, r);
    // The sorted column's heading shows the order's arrow at its right; its text stops short of
    // it.
    const TSortMark mark = r < g.FixedRows() ? g.SortMark(c) : TSortMark::None;
    if (mark != TSortMark::None) PaintSortArrow(dc, rc, mark, fg);
    if (!text.empty()) {
        SetTextColor(dc, fg);
        RECT tr = rc;
        InflateRect(&tr, -1, -1);
        // In a column too narrow for the arrow, max leaves no width for text rather than a right
        // edge that lies left of the left one.
        if (mark != TSortMark::None) tr.right = std::max(tr.left, SortArrowRect(rc).left - 2);
        const int ty = rc.top + (rc.bottom - rc.top - st.textHeight) / 2;
        ExtTextOutA(dc, rc.left + 2, ty, ETO_CLIPPED, &tr, text.data(),
                    static_cast<UINT>(text.size()), nullptr);
    }
    if (current && st.focused && !fixed && !g.EditorShowing()) {
        // DrawFocusRect XORs a pattern that depends on the DC's colours, which the cell's fill and
        // text have changed.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &rc);
    }
}

void GridView::Paint(HDC dc, const RECT& clip) {
    TStringGrid& g = grid_;
    const int width = ClientWidth(hwnd_), height = ClientHeight(hwnd_);
    const HWND focus = GetFocus();
    TPaintState st;
    st.focused = focus == hwnd_ || (edit_ && focus == edit_);
    st.selection = g.Selection();
    // System colours throughout, asked at each paint, so that a colour scheme or high contrast
    // shows at once; the grid's own colour (grey while it is locked) gives way under high contrast.
    st.enabled = IsWindowEnabled(hwnd_) != FALSE;
    st.back = ColorRef(ShownColor(g.Color, clWindow));
    st.text =
        st.enabled ? ColorRef(ShownColor(g.Font.Color, clWindowText)) : GetSysColor(COLOR_GRAYTEXT);

    // Grid lines are what shows between the cells.
    Fill(dc, clip, GetSysColor(COLOR_BTNSHADOW));
    const TSelection withFont(dc, font_);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    st.textHeight = tm.tmHeight;
    SetBkMode(dc, TRANSPARENT);

    std::vector<int> rows, cols;
    VisibleCells(rows, cols);
    int right = 0, bottom = 0;
    for (int r : rows) {
        for (int c : cols) {
            RECT rc;
            if (!CellRect(c, r, &rc)) continue;
            // Taken before the clip test: right and bottom must cover every cell in view, or a
            // small clip would let the fills below run over cells that were not redrawn.
            right = std::max<int>(right, rc.right + TStringGrid::GridLineWidth);
            bottom = std::max<int>(bottom, rc.bottom + TStringGrid::GridLineWidth);
            RECT hit;
            if (!IntersectRect(&hit, &rc, &clip)) continue;
            if (GridCellPaintHook) GridCellPaintHook(c, r);
            PaintCell(dc, c, r, rc, st);
        }
    }
    // Beyond the last column and row the grid shows its own colour.
    RECT beyond = {right, 0, width, height};
    // This strip has the full height and the one below stops at right, so they do not overlap:
    // width 400 and right 250 give 250..400 here and 0..250 there.
    if (right < width) Fill(dc, beyond, st.back);
    beyond = {0, bottom, std::min(right, width), height};
    if (bottom < height) Fill(dc, beyond, st.back);
}

} // namespace knv::win32
