// The labelled edit: a STATIC label to the left of an EDIT. Text set by the program goes to the
// EDIT without coming back as a user change; the user's changes and selection come back.
#include "toolkit/win32/ControlPeers.h"
#include "toolkit/win32/WindowText.h"

#include "toolkit/win32/Gdi.h"

namespace knv::win32 {

namespace {
TLabeledEdit& EditOf(TControl& c) {
    return static_cast<TLabeledEdit&>(c);
}
constexpr int kLabelSpacing = 3; // pixels between the label and the box, at 96 dpi
} // namespace

void LabeledEditPeer::Create(HWND parent, int id) {
    TLabeledEdit& e = EditOf(control_);
    DWORD visible = e.Visible() ? WS_VISIBLE : 0;
    // The label comes first in the z-order: Alt with its mnemonic moves to the next tab stop,
    // which is the edit.
    label_ = CreateWindowExA(0, "STATIC", e.LabelCaption().c_str(), WS_CHILD | SS_LEFT | visible, 0,
                             0, 0, 0, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", e.Text().c_str(),
                             WS_CHILD | ES_LEFT | ES_AUTOHSCROLL | visible |
                                 (e.TabOrder >= 0 ? WS_TABSTOP : 0),
                             0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    Attach(h);
    AttachExtra(label_);
    EnableWindow(label_, e.Enabled());
}

std::string LabeledEditPeer::WindowText() const {
    return win32::WindowText(hwnd_);
}

void LabeledEditPeer::Place(const RECT& r) {
    if (!hwnd_) return;
    editRect_ = r;
    MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    char text[256];
    GetWindowTextA(label_, text, sizeof text);
    RECT t{0, 0, 0, 0};
    HDC dc = GetDC(label_);
    HGDIOBJ old = SelectObject(dc, FontFor(control_.Font, Dpi()));
    DrawTextA(dc, text[0] ? text : " ", -1, &t, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(label_, dc);
    int w = t.right, h = t.bottom;
    int x = r.left - Scale(kLabelSpacing, Dpi()) - w;
    int y = r.top + (r.bottom - r.top - h) / 2;
    MoveWindow(label_, x, y, w, h, TRUE);
}

void LabeledEditPeer::Sync() {
    TLabeledEdit& e = EditOf(control_);
    char label[256];
    GetWindowTextA(label_, label, sizeof label);
    if (e.LabelCaption() != label) {
        SetWindowTextA(label_, e.LabelCaption().c_str());
        Place(editRect_);
    }
    if (WindowText() != e.Text()) {
        updating_ = true;
        SetWindowTextA(hwnd_, e.Text().c_str());
        updating_ = false;
    }
    if (e.SelStart != selStart_ || e.SelLength != selLength_) {
        selStart_ = e.SelStart;
        selLength_ = e.SelLength;
        SendMessageA(hwnd_, EM_SETSEL, selStart_, selStart_ + selLength_);
    }
}

void LabeledEditPeer::Command(int code) {
    if (code != EN_CHANGE || updating_) return;
    EditOf(control_).UserChangedText(WindowText());
}

void LabeledEditPeer::AfterMessage(UINT msg) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_SETFOCUS:
    case WM_SETTEXT:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_SETSEL: {
        // Keep the control's selection what the user sees, so that a later SelectAll differs
        // from it and reaches the window.
        DWORD from = 0, to = 0;
        SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
        TLabeledEdit& e = EditOf(control_);
        selStart_ = e.SelStart = static_cast<int>(from);
        selLength_ = e.SelLength = static_cast<int>(to - from);
        break;
    }
    default:
        break;
    }
}

} // namespace knv::win32
