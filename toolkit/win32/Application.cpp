// The application object on Windows: common controls, the busy cursor, the main form and the
// event loop.
#include "toolkit/Application.h"

#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Guard.h"
#include "toolkit/win32/MessageLoop.h"

#include <commctrl.h>
#include <objbase.h>

namespace knv {

TApplication Application;

namespace {

const char* const kAppClass = "KnvApplication";

// The application window: never seen itself (no size), it carries the taskbar entry titled with
// the application title and owns the main form, which keeps its own caption.
LRESULT AppMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    HWND main = reinterpret_cast<HWND>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (msg) {
    case WM_SETFOCUS:
        // Activated through its taskbar entry: the main form takes over.
        if (main && IsWindowVisible(main) && IsWindowEnabled(main)) {
            SetActiveWindow(main);
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing from the taskbar is closing the main form, with its question.
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(h, msg, w, l);
}

LRESULT CALLBACK AppWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return win32::Guarded<LRESULT>(0, [&] { return AppMessage(h, msg, w, l); });
}

HWND CreateAppWindow(const std::string& title) {
    static ATOM atom = 0;
    HINSTANCE inst = GetModuleHandleA(nullptr);
    if (!atom) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = AppWndProc;
        wc.hInstance = inst;
        wc.hIcon = LoadIconA(inst, "MAINICON");
        if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
        wc.lpszClassName = kAppClass;
        atom = RegisterClassA(&wc);
    }
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    return CreateWindowExA(0, kAppClass, title.c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0, nullptr,
                           nullptr, inst, nullptr);
}

void ShowCursor(TCursor c) {
    if (c == TCursor::crHourGlass) {
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        return;
    }
    // Let the window under the mouse choose its cursor again (an edit's I-beam, ...).
    POINT p;
    GetCursorPos(&p);
    HWND h = WindowFromPoint(p);
    if (h && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
        LRESULT hit = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        if (SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h),
                         MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE)))
            return;
    }
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}
} // namespace

void TApplication::Initialize() {
    // The shell's folder picker and launcher expect a single-threaded apartment on this thread.
    // Once per thread; the apartment lasts until the process ends.
    static thread_local bool comReady = false;
    if (!comReady)
        comReady =
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    INITCOMMONCONTROLSEX icc{sizeof icc,
                             ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    Screen.OnCursorChange = ShowCursor;
}

void TApplication::SetTitle(std::string t) {
    title_ = std::move(t);
    if (appWindow_) SetWindowTextA(static_cast<HWND>(appWindow_), title_.c_str());
}

void TApplication::CreateForm(TForm& form) {
    const bool first = !mainForm_;
    if (first && !appWindow_) appWindow_ = CreateAppWindow(title_);
    HWND app = static_cast<HWND>(appWindow_);
    HWND h = win32::FormWindow::Create(form, first ? app : nullptr);
    if (!h) return;
    if (first) {
        mainForm_ = &form;
        SetWindowLongPtrA(app, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h));
        // Shown without size or activation: visible only as the taskbar entry.
        ShowWindow(app, SW_SHOWNA);
    }
    form.DoCreate();
    // OnCreate may already have closed the form.
    if (win32::FormWindow* fw = win32::FormWindow::FromWindow(h)) fw->Show();
}

void TApplication::Run() {
    MSG msg;
    // A Terminate before Run has already queued WM_QUIT, so the loop ends at once.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        win32::RouteMessage(msg);
    terminated_ = true;
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

} // namespace knv
