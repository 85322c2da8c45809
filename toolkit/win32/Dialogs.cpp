// The message and confirmation boxes: system message boxes owned by the main form, captioned
// with the application title and moved to the centre of the screen as they appear.
#include "toolkit/Dialogs.h"

#include "toolkit/Application.h"
#include "toolkit/win32/Guard.h"
#include "toolkit/win32/Handles.h"

#include <windows.h>

namespace knv {

namespace {
thread_local HHOOK centreHook = nullptr;

void CentreBox(int code, WPARAM w) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(w);
        char cls[16] = "";
        GetClassNameA(box, cls, sizeof cls);
        if (lstrcmpA(cls, "#32770") == 0) {
            // Only the box itself is moved; unhook before anything else activates.
            UnhookWindowsHookEx(centreHook);
            centreHook = nullptr;
            MONITORINFO mi{sizeof mi, {}, {}, 0};
            GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &mi);
            RECT r;
            GetWindowRect(box, &r);
            int width = r.right - r.left, height = r.bottom - r.top;
            int x = mi.rcMonitor.left + (mi.rcMonitor.right - mi.rcMonitor.left - width) / 2;
            int y = mi.rcMonitor.top + (mi.rcMonitor.bottom - mi.rcMonitor.top - height) / 2;
            SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

LRESULT CALLBACK CentreOnActivate(int code, WPARAM w, LPARAM l) {
    HHOOK hook = centreHook; // CentreBox may unhook
    win32::Guarded(0, [&] { return CentreBox(code, w), 0; });
    return CallNextHookEx(hook, code, w, l);
}

// The box of `show` (MessageBoxA or MessageBoxW with its texts), owned by the main form.
template <typename TShow> int CentredBox(TShow show, UINT type) {
    HWND owner = nullptr;
    if (TForm* f = Application.MainForm()) owner = win32::HandleOf(*f);
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    centreHook = SetWindowsHookExA(WH_CBT, CentreOnActivate, nullptr, GetCurrentThreadId());
    const int r = show(owner, type | MB_TASKMODAL);
    if (centreHook) {
        UnhookWindowsHookEx(centreHook);
        centreHook = nullptr;
    }
    return r;
}

int CentredBox(const std::string& text, UINT type) {
    return CentredBox(
        [&](HWND owner, UINT t) {
            return MessageBoxA(owner, text.c_str(), Application.Title().c_str(), t);
        },
        type);
}
} // namespace

void ShowMessage(const std::string& text) {
    CentredBox(text, MB_OK);
}

void ShowMessage(const std::string& before, const TSystemPath& path, const std::string& after) {
    // The texts are the code page's; the path keeps the letters it lacks.
    const std::wstring text = WideText(before) + path.Native() + WideText(after);
    const std::wstring title = WideText(Application.Title());
    CentredBox(
        [&](HWND owner, UINT t) { return MessageBoxW(owner, text.c_str(), title.c_str(), t); },
        MB_OK);
}

TModalResult MessageDlgConfirm(const std::string& text) {
    switch (CentredBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1)) {
    case IDYES:
        return TModalResult::mrYes;
    case IDNO:
        return TModalResult::mrNo;
    default:
        return TModalResult::mrCancel;
    }
}

TModalResult MessageDlgYesNo(const std::string& text, TModalResult defaultButton) {
    const UINT button = defaultButton == TModalResult::mrNo ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
    return CentredBox(text, MB_YESNO | MB_ICONQUESTION | button) == IDYES ? TModalResult::mrYes
                                                                          : TModalResult::mrNo;
}

} // namespace knv
