// Labels: a STATIC that sizes itself to its caption, in the label's own font and colour.
#include "toolkit/win32/ControlPeers.h"

#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Gdi.h"

namespace knv::win32 {

namespace {
const std::string& CaptionOf(const TControl& c) {
    return static_cast<const TLabel&>(c).Caption();
}
} // namespace

void LabelPeer::Create(HWND parent, int id) {
    shown_ = CaptionOf(control_);
    // Captions are shown as they are: no label here marks a mnemonic, and a path may hold "&".
    DWORD style = WS_CHILD | SS_LEFT | SS_NOPREFIX | (control_.Visible() ? WS_VISIBLE : 0);
    HWND h = CreateWindowExA(0, "STATIC", shown_.c_str(), style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    Attach(h);
}

SIZE LabelPeer::TextSize() const {
    RECT r{0, 0, 0, 0};
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, FontFor(control_.Font, Dpi()));
    std::string text = shown_.empty() ? " " : shown_;
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return {r.right - r.left, r.bottom - r.top};
}

void LabelPeer::Place(const RECT& r) {
    if (!hwnd_) return;
    SIZE s = TextSize();
    MoveWindow(hwnd_, r.left, r.top, s.cx, s.cy, TRUE);
}

void LabelPeer::Sync() {
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font, Dpi())), FALSE);
    const std::string& caption = CaptionOf(control_);
    if (caption != shown_) {
        shown_ = caption;
        SetWindowTextA(hwnd_, shown_.c_str());
        RECT r;
        GetWindowRect(hwnd_, &r);
        MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
        Place(r);
    }
}

HBRUSH LabelPeer::CtlColor(HWND, HDC dc) {
    // A label in a colour of its own (the blue path) takes the window text under high contrast.
    const TColor back = ShownColor(control_.Color, clBtnFace);
    SetTextColor(dc, ColorRef(ShownColor(control_.Font.Color, clWindowText)));
    SetBkColor(dc, ColorRef(back));
    return BrushFor(back);
}

} // namespace knv::win32
