// Common peer behaviour: subclassing for focus reports, enabled/visible/bounds mirroring.
#include "toolkit/win32/WinPeer.h"

#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/Guard.h"
#include "toolkit/win32/Handles.h"

#include <commctrl.h>

namespace knv::win32 {

// The copies of the control's state taken here are what SyncState later compares with, so a
// property change acts on the window only where a value differs.
WinPeer::WinPeer(FormWindow& form, TControl& control)
    : form_(form), control_(control), enabled_(control.Enabled()), visible_(control.Visible()),
      left_(control.Left), top_(control.Top), width_(control.Width), height_(control.Height),
      align_(control.Align) {
    control_.Peer = this;
}

WinPeer::~WinPeer() {
    // Another peer may have taken the control over since; its link must then stay.
    if (control_.Peer == this) control_.Peer = nullptr;
    if (hwnd_) SetHandleOf(control_, nullptr);
}

int WinPeer::Dpi() const {
    return form_.Dpi();
}

// hwnd_ is set before the subclass goes in, because Handle compares each message's window with it.
void WinPeer::Attach(HWND h) {
    hwnd_ = h;
    SetHandleOf(control_, h);
    AttachExtra(h);
    EnableWindow(h, control_.Enabled());
}

void WinPeer::AttachExtra(HWND h) {
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(control_.Font, Dpi())), FALSE);
    // The subclass holds a bare pointer to this peer, so the peer must outlive the window or at
    // least its WM_NCDESTROY, where Handle removes the subclass.
    SetWindowSubclass(h, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    form_.RegisterWindow(h, this);
}

void WinPeer::DpiChanged() {
    const auto font = reinterpret_cast<WPARAM>(FontFor(control_.Font, Dpi()));
    if (hwnd_) SendMessageA(hwnd_, WM_SETFONT, font, FALSE);
    if (HWND extra = ExtraWindow()) SendMessageA(extra, WM_SETFONT, font, FALSE);
}

// MoveWindow takes a size, not edges: left 16 and right 105 give a width of 89.
void WinPeer::Place(const RECT& r) {
    if (hwnd_) MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void WinPeer::PropertyChanged(TControl&) {
    if (!hwnd_) return;
    SyncState();
    Sync();
}

void WinPeer::SyncState() {
    HWND extra = ExtraWindow();
    if (control_.Enabled() != enabled_) {
        enabled_ = control_.Enabled();
        // Focus is looked up before EnableWindow, since disabling the window may already take the
        // focus away.
        HWND fw = FocusWindow();
        bool hadFocus = fw && GetFocus() == fw;
        EnableWindow(hwnd_, enabled_);
        if (extra) EnableWindow(extra, enabled_);
        // Windows leaves no window focused when the focused one is disabled; keep the keys
        // coming to the form so that shortcuts and Tab still work.
        if (!enabled_ && hadFocus) SetFocus(form_.Hwnd());
    }
    bool moved = control_.Left != left_ || control_.Top != top_ || control_.Width != width_ ||
                 control_.Height != height_ || control_.Align != align_;
    if (control_.Visible() != visible_) {
        visible_ = control_.Visible();
        ShowWindow(hwnd_, visible_ ? SW_SHOWNA : SW_HIDE);
        if (extra) ShowWindow(extra, visible_ ? SW_SHOWNA : SW_HIDE);
        // Showing or hiding counts as a move, so the form is laid out again even when the bounds
        // are unchanged.
        moved = true;
    }
    if (moved) {
        // The copies are updated before Layout runs: a property change raised from inside it then
        // finds no difference and does not start another layout.
        left_ = control_.Left, top_ = control_.Top, width_ = control_.Width;
        height_ = control_.Height, align_ = control_.Align;
        form_.Layout();
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void WinPeer::Focus(TControl&) {
    if (HWND fw = FocusWindow()) SetFocus(fw);
}

void WinPeer::WindowGone(HWND h) {
    form_.UnregisterWindow(h);
    // A secondary window, such as a label, is only unregistered. Losing the main one also clears
    // hwnd_, after which PropertyChanged, Place and the destructor leave the window alone.
    if (h != hwnd_) return;
    SetHandleOf(control_, nullptr);
    hwnd_ = nullptr;
}

LRESULT CALLBACK WinPeer::SubclassProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id,
                                       DWORD_PTR ref) {
    return Guarded<LRESULT>(0, [&] { return Handle(h, msg, w, l, id, ref); });
}

LRESULT WinPeer::Handle(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    auto* peer = reinterpret_cast<WinPeer*>(ref);
    switch (msg) {
    case WM_SETFOCUS: {
        // The control finishes its own focus handling before the form hears of it. Only the focus
        // window reports the control, but the default button is updated for a secondary window
        // too.
        LRESULT r = DefSubclassProc(h, msg, w, l);
        if (h == peer->FocusWindow()) {
            if (TForm* f = peer->control_.Form()) f->NotifyFocus(&peer->control_);
        }
        peer->form_.UpdateDefaultButton();
        return r;
    }
    case WM_GETDLGCODE: {
        // A static that shows "&" as it is has no mnemonic; Wine's dialog manager looks for one
        // in every static, so it is not told this is one.
        LRESULT r = DefSubclassProc(h, msg, w, l);
        if ((r & DLGC_STATIC) && (GetWindowLongA(h, GWL_STYLE) & SS_NOPREFIX)) r &= ~DLGC_STATIC;
        return r;
    }
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so the subclass comes off here; the
        // message is still passed on for the control's own cleanup.
        RemoveWindowSubclass(h, SubclassProc, id);
        peer->WindowGone(h);
        return DefSubclassProc(h, msg, w, l);
    default: {
        LRESULT r = DefSubclassProc(h, msg, w, l);
        // hwnd_ is read after the default handling: if that destroyed the window, WindowGone has
        // cleared it and AfterMessage is skipped.
        if (h == peer->hwnd_) peer->AfterMessage(msg);
        return r;
    }
    }
}

} // namespace knv::win32
