// The form window: creation of the controls' windows in tab order, alignment layout, and the
// messages that become the form's events (close query, clicks, menu commands, default and
// cancel buttons, the busy cursor, focus restore on activation).
#include "toolkit/win32/FormWindow.h"

#include "toolkit/Application.h"
#include "toolkit/win32/ControlPeers.h"
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/Guard.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/MenuBar.h"
#include "toolkit/win32/TabOrder.h"

#include <algorithm>

#if __has_include("toolkit/win32/GridWindow.h")
#include "toolkit/StringGrid.h"
#include "toolkit/win32/GridWindow.h"
#define KNV_HAVE_GRID_WINDOW 1
#endif

namespace knv::win32 {

namespace {
const char* const kFormClass = "KnvForm";
ATOM formAtom = 0;
// Control ids stay clear of IDOK/IDCANCEL (which the dialog manager sends for Enter and Esc)
// and of the menu's command ids.
constexpr int kFirstControlId = 100;
constexpr int kFirstMenuId = 30000;

void RegisterFormClass(WNDPROC proc) {
    if (formAtom) return;
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hIcon = LoadIconA(inst, "MAINICON");
    if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    formAtom = RegisterClassA(&wc);
    RegisterPanelClass();
}

bool CanTakeFocus(HWND form, HWND h) {
    return h && IsWindow(h) && IsChild(form, h) && IsWindowEnabled(h) && IsWindowVisible(h);
}
} // namespace

FormWindow::FormWindow(TForm& form) : form_(form), nextId_(kFirstControlId) {}

FormWindow::~FormWindow() = default;

namespace {
// The form window being created: WM_NCDESTROY frees it once it has a window, so a creation that
// fails after that (WM_CREATE refused) must not free it again.
FormWindow* creating = nullptr;
} // namespace

HWND FormWindow::Create(TForm& form, HWND owner) {
    RegisterFormClass(WndProc);
    auto* fw = new FormWindow(form);
    creating = fw;
    // The scaling of the screen the window opens on; the window's own is asked once it exists.
    fw->dpi_ = WindowDpi(nullptr);
    if (form.Menu) fw->menu_ = BuildMenuBar(*form.Menu, kFirstMenuId, fw->menuIds_);

    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_CONTROLPARENT; // lets the dialog manager walk into the panels
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
    if (form.ClientWidth > 0 && form.ClientHeight > 0) {
        RECT r{0, 0, Scale(form.ClientWidth, fw->dpi_), Scale(form.ClientHeight, fw->dpi_)};
        AdjustWindowRectEx(&r, style, fw->menu_ != nullptr, exStyle);
        w = r.right - r.left;
        h = r.bottom - r.top;
        x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
        y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
    }
    HWND hwnd = CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, x, y, w, h,
                                owner, fw->menu_, GetModuleHandleA(nullptr), fw);
    const bool alive = creating == fw;
    creating = nullptr;
    if (!hwnd) {
        if (alive) delete fw;
        return nullptr;
    }
    form.Peer = fw;
    SetHandleOf(form, hwnd);
    fw->Build(form, hwnd);
    fw->laidOut_ = true;
    if (const int dpi = WindowDpi(hwnd); dpi != fw->dpi_) {
        // Opened on a monitor of another scaling than the screen's: sized again for its own.
        RECT r;
        GetWindowRect(hwnd, &r);
        r.right = r.left + MulDiv(r.right - r.left, dpi, fw->dpi_);
        r.bottom = r.top + MulDiv(r.bottom - r.top, dpi, fw->dpi_);
        fw->OnDpiChanged(dpi, r);
    }
    fw->Layout();
    return hwnd;
}

FormWindow* FormWindow::FromWindow(HWND h) {
    HWND root = h ? GetAncestor(h, GA_ROOT) : nullptr;
    if (!root || !formAtom || GetClassLongPtrA(root, GCW_ATOM) != formAtom) return nullptr;
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrA(root, GWLP_USERDATA));
}

void FormWindow::Build(TControl& parent, HWND parentWnd) {
    for (TControl* c : ChildrenInTabOrder(parent)) {
        int id = nextId_++;
#ifdef KNV_HAVE_GRID_WINDOW
        if (auto* grid = dynamic_cast<TStringGrid*>(c)) {
            HWND h = CreateGridWindow(*grid, parentWnd, id);
            SetHandleOf(*grid, h);
            grid->SetDpi(dpi_);
            otherWindows_.push_back(grid);
            continue;
        }
#endif
        std::unique_ptr<WinPeer> p = MakePeer(*this, *c);
        if (!p) continue;
        p->Create(parentWnd, id);
        ids_[id] = p.get();
        HWND h = p->Hwnd();
        peers_.push_back(std::move(p));
        if (!c->Children().empty()) Build(*c, h);
    }
}

void FormWindow::Show() {
    ShowWindow(hwnd_, form_.StartMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
    HWND target = nullptr;
    if (TControl* a = form_.ActiveControl()) target = HandleOf(*a);
    if (!CanTakeFocus(hwnd_, target)) target = FirstTabStop();
    SetFocus(CanTakeFocus(hwnd_, target) ? target : hwnd_);
}

HWND FormWindow::FirstTabStop() const {
    HWND h = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    return (h && (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP)) ? h : nullptr;
}

void FormWindow::Layout() {
    if (!laidOut_ || !hwnd_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) return; // minimised
    LayoutChildren(form_, rc.right, rc.bottom);
}

void FormWindow::LayoutChildren(TControl& parent, int width, int height) {
    RECT area{0, 0, width, height};
    // Top-aligned controls take their slices first, then bottom-aligned ones, then the client
    // control fills what is left; unaligned controls keep their design bounds.
    for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alClient, TAlign::alNone}) {
        for (TControl* c : parent.Children()) {
            if (c->Align != pass || !c->Visible() || !HandleOf(*c)) continue;
            RECT r;
            switch (pass) {
            case TAlign::alTop:
                r = {area.left, area.top, area.right, area.top + Scale(c->Height, dpi_)};
                area.top = r.bottom;
                break;
            case TAlign::alBottom:
                r = {area.left, area.bottom - Scale(c->Height, dpi_), area.right, area.bottom};
                area.bottom = r.top;
                break;
            case TAlign::alClient:
                r = area;
                break;
            default:
                r = {Scale(c->Left, dpi_), Scale(c->Top, dpi_), Scale(c->Left + c->Width, dpi_),
                     Scale(c->Top + c->Height, dpi_)};
                break;
            }
            if (r.bottom < r.top) r.bottom = r.top;
            PlaceControl(*c, r);
            if (!c->Children().empty()) LayoutChildren(*c, r.right - r.left, r.bottom - r.top);
        }
    }
}

void FormWindow::PlaceControl(TControl& c, const RECT& r) {
    if (auto* p = dynamic_cast<WinPeer*>(c.Peer)) {
        p->Place(r);
        return;
    }
    if (HWND h = HandleOf(c))
        MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void FormWindow::PropertyChanged(TControl&) {
    if (!hwnd_) return;
    char text[512];
    GetWindowTextA(hwnd_, text, sizeof text);
    if (form_.Caption() != text) SetWindowTextA(hwnd_, form_.Caption().c_str());
    if (!IsWindowEnabled(hwnd_) != !form_.Enabled()) EnableWindow(hwnd_, form_.Enabled());
}

void FormWindow::Focus(TControl&) {
    if (hwnd_) SetFocus(hwnd_);
}

namespace {
BOOL CALLBACK TellSysColorChange(HWND child, LPARAM) {
    return Guarded<BOOL>(TRUE, [&] { return SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0), TRUE; });
}
} // namespace

LRESULT CALLBACK FormWindow::WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        if (msg == WM_NCCREATE) {
            auto* fw =
                static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
            fw->hwnd_ = h;
            SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fw));
        }
        auto* fw = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (!fw) return DefWindowProcA(h, msg, w, l);
        if (msg == WM_NCDESTROY) {
            // The window goes whatever its handler meets: the system's part always runs.
            Guarded(0, [&] { return fw->OnNcDestroy(), 0; });
            return DefWindowProcA(h, msg, w, l);
        }
        return fw->Handle(msg, w, l);
    });
}

LRESULT FormWindow::Handle(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_SIZE:
        OnSize(LOWORD(l), HIWORD(l));
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(w), *reinterpret_cast<const RECT*>(l));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSCOMMAND:
        // An owned window minimised alone would leave the taskbar; the owner that carries the
        // entry is minimised instead, which hides the windows it owns with it.
        if ((w & 0xFFF0) == SC_MINIMIZE) {
            if (HWND owner = GetWindow(hwnd_, GW_OWNER)) {
                ShowWindow(owner, SW_MINIMIZE);
                return 0;
            }
        }
        break;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(w), HIWORD(w));
        return 0;
    case DM_GETDEFID:
        return OnGetDefId();
    case WM_SETCURSOR:
        if (OnSetCursor()) return TRUE;
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (HBRUSH b = OnCtlColor(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w)))
            return reinterpret_cast<LRESULT>(b);
        break;
    case WM_ACTIVATE:
        OnActivate(LOWORD(w) != WA_INACTIVE);
        break;
    case WM_SETFOCUS:
        OnSetFocus();
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup();
        break;
    case WM_NEXTDLGCTL:
        OnNextDlgCtl(w, LOWORD(l) != 0);
        return 0;
    case WM_SYSCOLORCHANGE:
        // Only top-level windows hear of a new colour scheme: the controls are told, and all of
        // the window is painted again in the new colours.
        EnumChildWindows(hwnd_, TellSysColorChange, 0);
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    case WM_SETTINGCHANGE:
        if (w == SPI_SETHIGHCONTRAST)
            RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, w, l);
}

void FormWindow::OnSize(int, int) {
    Layout();
}

// Moved to a monitor of another scaling (or that monitor's scaling changed): fonts made for the
// new one, the grid's rows and columns scaled with it, the window in the place the system
// suggests and everything laid out again.
void FormWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    for (auto& p : peers_)
        p->DpiChanged();
    GridsFollowDpi();
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FormWindow::GridsFollowDpi() {
#ifdef KNV_HAVE_GRID_WINDOW
    for (TControl* c : otherWindows_)
        if (auto* grid = dynamic_cast<TStringGrid*>(c)) grid->SetDpi(dpi_);
#endif
}

void FormWindow::OnClose() {
    if (form_.CloseQuery()) DestroyWindow(hwnd_);
}

void FormWindow::OnDestroy() {
    if (Application.MainForm() == &form_) Application.Terminate();
}

void FormWindow::OnNcDestroy() {
    peers_.clear(); // each peer detaches itself from its control
    ids_.clear();
    windows_.clear();
    for (TControl* c : otherWindows_)
        SetHandleOf(*c, nullptr);
    if (form_.Peer == this) form_.Peer = nullptr;
    SetHandleOf(form_, nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    if (creating == this) creating = nullptr;
    delete this;
}

void FormWindow::OnCommand(int id, int code) {
    if (id == IDOK || id == IDCANCEL) {
        // Enter and Esc as the dialog manager reports them when no button has the id.
        TButton* b = id == IDOK ? form_.DefaultButton() : form_.CancelButton();
        if (b) b->Click();
        return;
    }
    if (auto m = menuIds_.find(id); m != menuIds_.end()) {
        m->second->Click();
        return;
    }
    if (auto p = ids_.find(id); p != ids_.end()) p->second->Command(code);
}

HWND FormWindow::CurrentDefaultButton() const {
    auto it = windows_.find(GetFocus());
    if (it != windows_.end() && dynamic_cast<ButtonPeer*>(it->second)) return it->first;
    TButton* b = form_.DefaultButton();
    return b ? HandleOf(*b) : nullptr;
}

void FormWindow::UpdateDefaultButton() {
    HWND current = CurrentDefaultButton();
    for (auto& p : peers_)
        if (auto* b = dynamic_cast<ButtonPeer*>(p.get())) b->ShowAsDefault(b->Hwnd() == current);
}

LRESULT FormWindow::OnGetDefId() {
    HWND h = CurrentDefaultButton();
    if (!h) return 0;
    return MAKELRESULT(GetDlgCtrlID(h), DC_HASDEFID);
}

bool FormWindow::OnSetCursor() {
    if (Screen.Cursor() != TCursor::crHourGlass) return false;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    return true;
}

HBRUSH FormWindow::OnCtlColor(HWND control, HDC dc) {
    auto it = windows_.find(control);
    return it == windows_.end() ? nullptr : it->second->CtlColor(control, dc);
}

void FormWindow::OnActivate(bool active) {
    if (active) return; // the default handling focuses the window, and OnSetFocus moves on
    HWND f = GetFocus();
    if (f && IsChild(hwnd_, f)) savedFocus_ = f;
}

void FormWindow::OnSetFocus() {
    // Back from a message box or another window: give the focus to the control that had it.
    HWND target = savedFocus_;
    savedFocus_ = nullptr;
    if (!CanTakeFocus(hwnd_, target)) {
        TControl* a = form_.ActiveControl();
        target = a ? HandleOf(*a) : nullptr;
    }
    if (CanTakeFocus(hwnd_, target)) SetFocus(target);
}

void FormWindow::OnNextDlgCtl(WPARAM w, bool direct) {
    // What a dialog does for the dialog manager (a label's mnemonic moves to the next control).
    HWND target = direct ? reinterpret_cast<HWND>(w) : GetNextDlgTabItem(hwnd_, GetFocus(), w != 0);
    if (target) SetFocus(target);
}

void FormWindow::OnInitMenuPopup() {
    // The items' states change while the menu is closed; a menu shows them as they are when it
    // opens.
    if (menu_ && form_.Menu) SyncMenuStates(menu_, *form_.Menu);
}

} // namespace knv::win32
