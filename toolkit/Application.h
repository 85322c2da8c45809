// The application object: its title (caption of message boxes and the taskbar), the main form
// and the event loop.
#pragma once

#include "toolkit/Controls.h"

#include <string>

namespace knv {

class TApplication {
  public:
    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(std::string t);
    // The window that carries the taskbar entry, titled Title (null before the first form).
    void* AppWindow() const { return appWindow_; }
    // The first form created becomes the main form: its windows are built, then OnCreate runs,
    // then it is shown (maximised when it asks for it); it keeps its own caption.
    void CreateForm(TForm& form);
    TForm* MainForm() const { return mainForm_; }
    // Runs the event loop until Terminate.
    void Run();
    // Ends the event loop; may be called more than once.
    void Terminate();
    bool Terminated() const { return terminated_; }

  private:
    std::string title_;
    TForm* mainForm_ = nullptr;
    void* appWindow_ = nullptr; // the platform's window that carries the taskbar entry
    bool terminated_ = false;
};

extern TApplication Application;

} // namespace knv
