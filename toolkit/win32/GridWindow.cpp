// The grid window's messages: mouse, keys and focus become the grid's inputs; the grid's notices
// show, place and reload the in-place EDIT, update the scroll bars and repaint.
#include "toolkit/win32/GridWindow.h"
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/GridView.h"
#include "toolkit/win32/Guard.h"
#include "toolkit/win32/WindowText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <windowsx.h>

namespace knv::win32 {

namespace {

const char* const kGridClass = "KnvStringGrid";
// Coalesces the many view notices of a grid rebuild into one update of scroll bars and editor.
constexpr UINT kUpdateView = WM_APP + 0x101;

GridView* ViewOf(HWND h) {
    return reinterpret_cast<GridView*>(GetWindowLongPtrA(h, GWLP_USERDATA));
}

TShiftState Shift() {
    TShiftState s;
    s.Shift = GetKeyState(VK_SHIFT) < 0;
    s.Ctrl = GetKeyState(VK_CONTROL) < 0;
    s.Alt = GetKeyState(VK_MENU) < 0;
    return s;
}

LRESULT CALLBACK GridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
            auto* grid = static_cast<TStringGrid*>(cs->lpCreateParams);
            SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new GridView(*grid, h)));
        }
        GridView* v = ViewOf(h);
        if (!v) return DefWindowProcA(h, msg, wp, lp);
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrA(h, GWLP_USERDATA, 0);
            delete v;
            return DefWindowProcA(h, msg, wp, lp);
        }
        return v->Handle(msg, wp, lp);
    });
}

LRESULT CALLBACK EditorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return Guarded<LRESULT>(0, [&] {
        auto* v = reinterpret_cast<GridView*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        return v ? v->HandleEditor(msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
    });
}

void RegisterGridClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = GridProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kGridClass;
    RegisterClassExA(&wc);
    done = true;
}

} // namespace

HWND CreateGridWindow(TStringGrid& grid, HWND parent, int id) {
    RegisterGridClass();
    DWORD style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN;
    if (grid.Visible()) style |= WS_VISIBLE;
    if (!grid.Enabled()) style |= WS_DISABLED;
    // The window's text is never shown: it names the grid's table to assistive technology.
    return CreateWindowExA(WS_EX_CLIENTEDGE, kGridClass, grid.AccessibleName.c_str(), style, 0, 0,
                           0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), &grid);
}

bool GridCellRect(HWND gridWindow, int col, int row, RECT* r) {
    GridView* v = ViewOf(gridWindow);
    return v && v->CellRect(col, row, r);
}

HWND GridEditorWindow(HWND gridWindow) {
    GridView* v = ViewOf(gridWindow);
    return v ? v->edit_ : nullptr;
}

GridView::GridView(TStringGrid& grid, HWND hwnd)
    : grid_(grid), hwnd_(hwnd), access_(std::make_shared<GridAccessLink>()) {
    access_->view = this;
    grid_.Peer = this;
    grid_.SetDpi(WindowDpi(hwnd));
    leftCol_ = grid_.FixedCols();
    MakeFont();
    grid_.OnEditorChanged = [this] { SyncEditor(); };
    grid_.OnViewChanged = [this] {
        if (fontDpi_ != grid_.Dpi()) MakeFont(); // the grid now has another scaling
        PostUpdate();
    };
    grid_.OnCellCommitted = [this](int col, int row) {
        if (const LONG id = GridCellChildId(col, row))
            NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd_, OBJID_CLIENT, id);
    };
}

GridView::~GridView() {
    access_->view = nullptr; // objects that clients still hold now answer that they are gone
    if (grid_.Peer == this) grid_.Peer = nullptr;
    grid_.OnEditorChanged = nullptr;
    grid_.OnViewChanged = nullptr;
    grid_.OnCellCommitted = nullptr;
}

void GridView::MakeFont() {
    fontDpi_ = grid_.Dpi();
    font_ = FontFor(grid_.Font, fontDpi_);
    if (edit_) SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void GridView::PropertyChanged(TControl&) {
    EnableWindow(hwnd_, grid_.Enabled());
    ShowWindow(hwnd_, grid_.Visible() ? SW_SHOWNA : SW_HIDE);
    MakeFont();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridView::Focus(TControl&) {
    SetFocus(grid_.EditorShowing() && edit_ ? edit_ : hwnd_);
}

// --- Editor ---

void GridView::EnsureEditor() {
    if (edit_) return;
    edit_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd_,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0); // no limit of its own
    SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowLongPtrA(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc)));
}

void GridView::PlaceEditor() {
    if (!edit_ || !grid_.EditorShowing()) return;
    RECT r;
    if (!CellRect(grid_.EditorCol(), grid_.EditorRow(), &r)) {
        ShowWindow(edit_, SW_HIDE); // scrolled out of view; it comes back with its cell
        return;
    }
    MoveWindow(edit_, r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 1, TRUE);
    if (!IsWindowVisible(edit_)) ShowWindow(edit_, SW_SHOW);
}

// Mirrors the grid's editor into the EDIT: text, selection, place, and the focus with it.
void GridView::SyncEditor() {
    if (grid_.EditorShowing()) {
        EnsureEditor();
        const std::string& text = grid_.EditorText();
        syncing_ = true;
        if (text != WindowText(edit_)) SetWindowTextA(edit_, text.c_str());
        const int start = grid_.EditorSelStart();
        SendMessageA(edit_, EM_SETSEL, start, start + grid_.EditorSelLength());
        syncing_ = false;
        PlaceEditor();
        if (GetFocus() == hwnd_) SetFocus(edit_);
    } else if (edit_) {
        if (GetFocus() == edit_) SetFocus(hwnd_);
        ShowWindow(edit_, SW_HIDE);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridView::PasteAsOneLine() {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(edit_)) return;
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            text.assign(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    const std::string line = PastedLine(text);
    SendMessageA(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
}

LRESULT GridView::HandleEditor(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcA(editProc_, edit_, msg, wp, lp);
        auto* m = reinterpret_cast<MSG*>(lp);
        // Every key but Tab stays in the editor (Esc included: it does nothing here).
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_TAB) return code & ~DLGC_WANTALLKEYS;
        return code | DLGC_WANTALLKEYS;
    }
    case WM_KEYDOWN:
        switch (wp) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_F2: {
            TKey key = static_cast<TKey>(wp);
            grid_.KeyDown(key, Shift());
            return 0;
        }
        default:
            break; // caret keys, Delete and Backspace are the EDIT's own
        }
        break;
    case WM_CHAR:
        if (wp == '\r' || wp == 27 || wp == '\t' || wp == '\n') return 0; // no beep
        break;
    case WM_PASTE:
        // A one-line EDIT would keep the text only up to its first line break.
        PasteAsOneLine();
        return 0;
    case WM_MOUSEWHEEL:
        return Handle(msg, wp, lp); // the grid's wheel, whichever of the two has the focus
    case WM_SETFOCUS:
        CallWindowProcA(editProc_, edit_, msg, wp, lp);
        if (TForm* f = grid_.Form()) f->NotifyFocus(&grid_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd_, nullptr, FALSE);
        break;
    default:
        break;
    }
    return CallWindowProcA(editProc_, edit_, msg, wp, lp);
}

// --- View ---

// Assistive technology follows the current cell through these events. A fill or sort counts as a
// change even where the cell stays: it then shows another row's texts.
void GridView::AnnounceCurrentCell() {
    const int col = grid_.Col(), row = grid_.Row();
    const unsigned fill = grid_.FillCount();
    if (col == selCol_ && row == selRow_ && fill == selFill_) return;
    selCol_ = col;
    selRow_ = row;
    selFill_ = fill;
    if (HasFocus()) AnnounceFocus();
    if (const LONG id = GridCellChildId(col, row))
        NotifyWinEvent(EVENT_OBJECT_SELECTION, hwnd_, OBJID_CLIENT, id);
}

// The focus event for the current cell, once for each cell (and fill) the focus is in.
void GridView::AnnounceFocus() {
    const int col = grid_.Col(), row = grid_.Row();
    const unsigned fill = grid_.FillCount();
    if (col == focusCol_ && row == focusRow_ && fill == focusFill_) return;
    focusCol_ = col;
    focusRow_ = row;
    focusFill_ = fill;
    if (const LONG id = GridCellChildId(col, row))
        NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, id);
}

void GridView::PostUpdate() {
    if (updatePosted_) return;
    updatePosted_ = true;
    PostMessageA(hwnd_, kUpdateView, 0, 0);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void GridView::ClampLeftCol() {
    const int fixed = grid_.FixedCols();
    leftCol_ = std::clamp(leftCol_, fixed, std::max(fixed, grid_.ColCount() - 1));
}

int GridView::AllColumnsWidth() const {
    int all = 0;
    for (int c = 0; c < grid_.ColCount(); ++c)
        all += ColPitch(c);
    return all;
}

void GridView::UpdateView() {
    updatePosted_ = false;
    ClampLeftCol();
    RECT client;
    GetClientRect(hwnd_, &client);
    // Columns that fit (those that give way narrowed) are all shown from the left edge.
    if (AllColumnsWidth() <= client.right) leftCol_ = grid_.FixedCols();
    if (grid_.Col() != lastCurCol_) {
        // A newly current column is brought into view, once, so that the user may scroll away.
        lastCurCol_ = grid_.Col();
        if (lastCurCol_ < leftCol_) leftCol_ = lastCurCol_;
        RECT rc;
        while (leftCol_ < lastCurCol_ &&
               (!CellRect(lastCurCol_, grid_.FixedRows(), &rc) || rc.right > client.right))
            ++leftCol_;
    }
    UpdateScrollBars();
    PlaceEditor();
    InvalidateRect(hwnd_, nullptr, FALSE);
    AnnounceCurrentCell();
}

void GridView::UpdateScrollBars() {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = grid_.FixedRows();
    si.nMax = grid_.RowCount() - 1;
    si.nPage = grid_.FitRowCount();
    si.nPos = grid_.TopRow();
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Horizontal scrolling goes by whole columns, and only when they do not all fit.
    if (AllColumnsWidth() <= client.right && leftCol_ == grid_.FixedCols()) {
        si.nMin = si.nMax = si.nPos = 0;
        si.nPage = 0;
    } else {
        si.nMin = grid_.FixedCols();
        si.nMax = grid_.ColCount() - 1;
        si.nPage = 1;
        si.nPos = leftCol_;
    }
    SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
}

void GridView::Scroll(int bar, int code) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, bar, &si);
    const int page = bar == SB_VERT ? grid_.FitRowCount() : 1;
    // The grid's own position: the scroll bar may not show a change that is still queued.
    int pos = bar == SB_VERT ? grid_.TopRow() : leftCol_;
    switch (code) {
    case SB_LINEUP:
        pos -= 1;
        break;
    case SB_LINEDOWN:
        pos += 1;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBPOSITION:
        pos = si.nTrackPos;
        break;
    case SB_TOP:
        pos = si.nMin;
        break;
    case SB_BOTTOM:
        pos = si.nMax;
        break;
    default:
        return; // no thumb tracking: the view moves when the thumb is let go
    }
    // A move of the view ends an open editor first, its text committed, as Enter would: the
    // editor never stays behind on a cell that scrolls away.
    if (bar == SB_VERT) {
        pos = std::clamp(pos, grid_.FixedRows(), grid_.MaxTopRow());
        if (pos == grid_.TopRow()) return;
        grid_.ViewScrolled();
        grid_.SetTopRow(pos);
    } else {
        const int fixed = grid_.FixedCols();
        pos = std::clamp(pos, fixed, std::max(fixed, grid_.ColCount() - 1));
        if (pos == leftCol_) return;
        grid_.ViewScrolled();
        leftCol_ = pos;
        ClampLeftCol();
        PostUpdate();
    }
}

void GridView::OnPaint() {
    // Drawn off screen first so that a repaint does not flicker. What the paint takes is given
    // back whatever happens in it, the paint ended (EndPaint) included.
    const TPaintScope paint(hwnd_);
    const RECT& r = paint.Area();
    const TMemoryDc mem(paint.Dc());
    const TGdiObject bmp(CreateCompatibleBitmap(paint.Dc(), std::max<int>(r.right - r.left, 1),
                                                std::max<int>(r.bottom - r.top, 1)));
    const TSelection into(mem.Get(), bmp.Get());
    SetViewportOrgEx(mem.Get(), -r.left, -r.top, nullptr);
    Paint(mem.Get(), r);
    SetViewportOrgEx(mem.Get(), 0, 0, nullptr);
    BitBlt(paint.Dc(), r.left, r.top, r.right - r.left, r.bottom - r.top, mem.Get(), 0, 0, SRCCOPY);
}

LRESULT GridView::OnGetDlgCode(const MSG* m) const {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
    return code;
}

void GridView::OnSetFocus() {
    if (TForm* f = grid_.Form()) f->NotifyFocus(&grid_);
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (HasFocus()) {
        focusCol_ = focusRow_ = -1; // the focus came in: say where it is
        AnnounceFocus();
    }
}

void GridView::OnEditorCommand(HWND from, WORD code) {
    if (!edit_ || from != edit_ || code != EN_CHANGE || syncing_) return;
    DWORD start = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    grid_.EditorTextChanged(WindowText(edit_), static_cast<int>(start));
}

void GridView::OnLButtonDown(int x, int y, WPARAM keys) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    TShiftState s = Shift();
    s.Shift = (keys & MK_SHIFT) != 0;
    if (const int border = SizingBorderAt(x, y); border >= 0) {
        sizingCol_ = border;
        sizingStartX_ = x;
        sizingStartWidth_ = grid_.ColWidthPx(border);
        SetCapture(hwnd_);
        grid_.ColumnSizingStarted();
        return;
    }
    int col = -1, row = -1;
    if (!HitTest(x, y, &col, &row)) col = row = -1;
    grid_.MouseDown(col, row, s);
}

void GridView::OnMouseMove(int x) {
    if (sizingCol_ < 0) return;
    const int px = std::max(0, sizingStartWidth_ + x - sizingStartX_);
    grid_.SizeColumn(sizingCol_, Unscale(px, grid_.Dpi()));
}

void GridView::EndColumnSizing(bool buttonUp) {
    if (sizingCol_ < 0) return;
    sizingCol_ = -1;
    if (buttonUp) ReleaseCapture();
}

bool GridView::OnSetCursor(WORD hitTest) {
    if (hitTest != HTCLIENT || knv::Screen.Cursor() != TCursor::crDefault) return false;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    if (sizingCol_ < 0 && SizingBorderAt(p.x, p.y) < 0) return false;
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return true;
}

void GridView::OnMouseWheel(int delta) {
    // The wheel moves the current row as Up and Down do, by the user's lines per notch: the
    // view follows the current cell, so an open editor never stays on a cell out of view; it
    // closes and commits with the move, or stays in view when the move is refused.
    UINT lines = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    const int perNotch = lines == WHEEL_PAGESCROLL
                             ? TStringGrid::WheelPage
                             : static_cast<int>(std::min<UINT>(lines, 0x7FFF));
    grid_.MouseWheel(delta, perNotch);
}

LRESULT GridView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        grid_.SetClientWidth(LOWORD(lp));
        grid_.SetClientHeight(HIWORD(lp));
        UpdateView();
        return 0;
    case kUpdateView:
        UpdateView();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode(reinterpret_cast<const MSG*>(lp));
    case WM_KEYDOWN: {
        TKey key = static_cast<TKey>(wp);
        if (grid_.KeyDown(key, Shift())) return 0;
        break;
    }
    case WM_CHAR:
        grid_.KeyChar(static_cast<char>(wp));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_GETOBJECT:
        // Wine hands the object id over zero-extended on 64-bit: compare the low 32 bits.
        if (static_cast<DWORD>(lp) == static_cast<DWORD>(OBJID_CLIENT))
            return GridAccessibleResult(access_, wp);
        break;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        InvalidateRect(hwnd_, nullptr, FALSE); // every colour is asked for again at the paint
        break;
    case WM_COMMAND:
        OnEditorCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), wp);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lp));
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        EndColumnSizing(msg == WM_LBUTTONUP);
        return 0;
    case WM_SETCURSOR:
        if (OnSetCursor(LOWORD(lp))) return TRUE;
        break;
    case WM_VSCROLL:
        Scroll(SB_VERT, LOWORD(wp));
        return 0;
    case WM_HSCROLL:
        Scroll(SB_HORZ, LOWORD(wp));
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wp));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

} // namespace knv::win32
