// The peers of the standard controls: panel, label, push button, labelled edit, status bar.
#pragma once

#include "toolkit/win32/WinPeer.h"

#include <memory>
#include <string>

namespace knv::win32 {

// The window class of panels; registered once by the form code.
extern const char* const kPanelClass;
void RegisterPanelClass();

class PanelPeer : public WinPeer {
  public:
    using WinPeer::WinPeer;
    void Create(HWND parent, int id) override;
};

class LabelPeer : public WinPeer {
  public:
    using WinPeer::WinPeer;
    void Create(HWND parent, int id) override;
    // A label sizes itself to its caption; only the position of `r` counts.
    void Place(const RECT& r) override;
    HBRUSH CtlColor(HWND w, HDC dc) override;

  protected:
    void Sync() override;

  private:
    SIZE TextSize() const;
    std::string shown_;
};

class ButtonPeer : public WinPeer {
  public:
    using WinPeer::WinPeer;
    void Create(HWND parent, int id) override;
    void Command(int code) override;
    // Gives the button the thick default frame (or takes it away).
    void ShowAsDefault(bool v);

  protected:
    void Sync() override;
};

class LabeledEditPeer : public WinPeer {
  public:
    using WinPeer::WinPeer;
    void Create(HWND parent, int id) override;
    void Place(const RECT& r) override;
    void Command(int code) override;

  protected:
    void Sync() override;
    void AfterMessage(UINT msg) override;
    HWND ExtraWindow() const override { return label_; }

  private:
    std::string WindowText() const;
    HWND label_ = nullptr;
    RECT editRect_{};
    bool updating_ = false;
    int selStart_ = 0, selLength_ = 0; // the selection last seen in or given to the window
};

class StatusBarPeer : public WinPeer {
  public:
    using WinPeer::WinPeer;
    void Create(HWND parent, int id) override;

  protected:
    void Sync() override;

  private:
    std::string shown_;
};

// The peer for a control of one of the types above; nullptr for any other type.
std::unique_ptr<WinPeer> MakePeer(FormWindow& form, TControl& c);

} // namespace knv::win32
