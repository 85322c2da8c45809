// Base of the peers that mirror a portable control into a real child window: it keeps the
// window's enabled and visible state and bounds in step with the control and reports focus.
#pragma once

#include "toolkit/Controls.h"

#include <windows.h>

namespace knv::win32 {

class FormWindow;

class WinPeer : public TControlPeer {
  public:
    WinPeer(FormWindow& form, TControl& control);
    ~WinPeer() override;
    WinPeer(const WinPeer&) = delete;
    WinPeer& operator=(const WinPeer&) = delete;

    TControl& Control() const { return control_; }
    HWND Hwnd() const { return hwnd_; }
    // The window that takes the keyboard focus for this control.
    virtual HWND FocusWindow() const { return hwnd_; }

    // Creates the control's window(s) as children of `parent` with the command id `id`.
    virtual void Create(HWND parent, int id) = 0;
    // Moves the control to `r`, in pixels of its parent's client area.
    virtual void Place(const RECT& r);
    // A WM_COMMAND notification from the control's window.
    virtual void Command(int code) { (void)code; }
    // WM_CTLCOLOR* for one of the control's windows: a brush, or nullptr for the default.
    virtual HBRUSH CtlColor(HWND w, HDC dc) {
        (void)w;
        (void)dc;
        return nullptr;
    }

    void PropertyChanged(TControl& c) override;
    void Focus(TControl& c) override;
    // The form's scaling changed: the control's windows take the font made for the new one.
    void DpiChanged();

    // The window was destroyed (WM_NCDESTROY).
    void WindowGone(HWND h);

  protected:
    // Mirrors the properties particular to the control type.
    virtual void Sync() {}
    // Runs after each message of the subclassed window has been handled.
    virtual void AfterMessage(UINT msg) { (void)msg; }
    // Makes `h` the control's window: subclasses it, sets the font, records the handle.
    void Attach(HWND h);
    // Sets the font and subclasses a secondary window of the control (a label).
    void AttachExtra(HWND h);
    // Windows other than the main one that share its enabled and visible state.
    virtual HWND ExtraWindow() const { return nullptr; }
    int Dpi() const;

    FormWindow& form_;
    TControl& control_;
    HWND hwnd_ = nullptr;

  private:
    static LRESULT CALLBACK SubclassProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id,
                                         DWORD_PTR ref);
    static LRESULT Handle(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref);
    void SyncState();
    bool enabled_ = true, visible_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = TAlign::alNone;
};

} // namespace knv::win32
