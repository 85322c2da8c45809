// The status bar: one part across the whole width holding the text. A part (rather than the
// bar's simple mode) is what WM_GETTEXT reports, also to other processes.
#include "toolkit/win32/ControlPeers.h"

#include <commctrl.h>

namespace knv::win32 {

namespace {
const std::string& TextOf(const TControl& c) {
    return static_cast<const TStatusBar&>(c).SimpleText();
}
} // namespace

void StatusBarPeer::Create(HWND parent, int id) {
    // The layout places the bar like any other control.
    DWORD style = WS_CHILD | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER |
                  (control_.Visible() ? WS_VISIBLE : 0);
    HWND h = CreateWindowExA(0, STATUSCLASSNAMEA, "", style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    int right = -1;
    SendMessageA(h, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
    Attach(h);
    shown_ = TextOf(control_);
    SendMessageA(h, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(shown_.c_str()));
}

void StatusBarPeer::Sync() {
    const std::string& text = TextOf(control_);
    if (text == shown_) return;
    shown_ = text;
    SendMessageA(hwnd_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(shown_.c_str()));
    // Long steps set the text and keep working without pumping messages: show it now.
    UpdateWindow(hwnd_);
}

} // namespace knv::win32
