// Push buttons: caption with its "&" mnemonic, the default-button look, clicks to OnClick.
#include "toolkit/win32/ControlPeers.h"

#include "toolkit/win32/FormWindow.h"

namespace knv::win32 {

namespace {
const TButton& ButtonOf(const TControl& c) {
    // The unchecked cast relies on MakePeer, which creates this peer only for a TButton.
    return static_cast<const TButton&>(c);
}
} // namespace

void ButtonPeer::Create(HWND parent, int id) {
    const TButton& b = ButtonOf(control_);
    // A negative TabOrder leaves the button out of the Tab sequence.
    DWORD style = WS_CHILD | (b.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (b.TabOrder >= 0 ? WS_TABSTOP : 0) | (b.Visible() ? WS_VISIBLE : 0);
    HWND h = CreateWindowExA(0, "BUTTON", b.Caption().c_str(), style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    Attach(h);
}

void ButtonPeer::Sync() {
    const TButton& b = ButtonOf(control_);
    char text[256];
    GetWindowTextA(hwnd_, text, sizeof text);
    // Setting the text only when it differs spares a repaint. The buffer holds 255 characters, so
    // a longer caption never compares equal and is set each time.
    if (b.Caption() != text) SetWindowTextA(hwnd_, b.Caption().c_str());
    form_.UpdateDefaultButton();
}

void ButtonPeer::ShowAsDefault(bool v) {
    // The low four bits of the style hold the button's type as one value, not as separate flags,
    // hence the mask and comparison. An unchanged button gets no message and so no redraw.
    bool isDefault = (GetWindowLongA(hwnd_, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    if (isDefault != v)
        SendMessageA(hwnd_, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void ButtonPeer::Command(int code) {
    if (code == BN_CLICKED) static_cast<TButton&>(control_).Click();
}

} // namespace knv::win32
