// The top-level window of a form: builds the controls' windows, lays them out, turns the
// window's messages into the form's and controls' events, and acts as the form's own peer.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/win32/WinPeer.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>
#include <windows.h>

namespace knv::win32 {

class FormWindow : public TControlPeer {
  public:
    // Builds the form's window and all its controls' windows (hidden); returns the form window.
    // An owner window, when given, carries the taskbar entry in the form's place.
    static HWND Create(TForm& form, HWND owner = nullptr);
    // The form window that `h` is, or is a descendant of; nullptr for other windows.
    static FormWindow* FromWindow(HWND h);
    // Shows the window (maximised when the form asks for it) and focuses its first control.
    void Show();

    TForm& Form() const { return form_; }
    HWND Hwnd() const { return hwnd_; }
    int Dpi() const { return dpi_; }
    // Recomputes every control's position from its alignment and design bounds.
    void Layout();

    // As in a dialog, a focused push button is the one Enter presses and is drawn as the
    // default; otherwise the form's default button is. Call when the focus or a button's
    // Default property changes.
    void UpdateDefaultButton();

    void RegisterWindow(HWND h, WinPeer* p) { windows_[h] = p; }
    void UnregisterWindow(HWND h) { windows_.erase(h); }

    void PropertyChanged(TControl& c) override;
    void Focus(TControl& c) override;

  private:
    explicit FormWindow(TForm& form);
    ~FormWindow() override;
    static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM w, LPARAM l);
    LRESULT Handle(UINT msg, WPARAM w, LPARAM l);

    void Build(TControl& parent, HWND parentWnd);
    void LayoutChildren(TControl& parent, int width, int height);
    void PlaceControl(TControl& c, const RECT& r);
    HWND FirstTabStop() const;
    HWND CurrentDefaultButton() const;

    void OnSize(int width, int height);
    void OnDpiChanged(int dpi, const RECT& suggested);
    void GridsFollowDpi();
    void OnClose();
    void OnDestroy();
    void OnNcDestroy();
    void OnCommand(int id, int code);
    LRESULT OnGetDefId();
    bool OnSetCursor();
    HBRUSH OnCtlColor(HWND control, HDC dc);
    void OnActivate(bool active);
    void OnSetFocus();
    void OnInitMenuPopup();
    void OnNextDlgCtl(WPARAM w, bool direct);

    TForm& form_;
    HWND hwnd_ = nullptr;
    HMENU menu_ = nullptr;
    int dpi_ = 96;
    int nextId_;
    bool laidOut_ = false;
    HWND savedFocus_ = nullptr;
    std::vector<std::unique_ptr<WinPeer>> peers_;
    std::map<int, WinPeer*> ids_;
    std::map<int, TMenuItem*> menuIds_;
    std::unordered_map<HWND, WinPeer*> windows_;
    std::vector<TControl*> otherWindows_; // controls whose window has its own peer (the grid)
};

} // namespace knv::win32
