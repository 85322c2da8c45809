// The application object on Windows: common controls, the busy cursor, the main form and the
// event loop.
#include "toolkit/Application.h"

#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/MessageLoop.h"

#include <commctrl.h>
#include <objbase.h>

namespace knv {

TApplication Application;

namespace {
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
}

void TApplication::CreateForm(TForm& form) {
    HWND h = win32::FormWindow::Create(form);
    if (!h) return;
    if (!mainForm_) mainForm_ = &form;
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
