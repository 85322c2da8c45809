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
    // The first form created becomes the main form: its windows are built, then OnCreate runs,
    // then it is shown (maximised when it asks for it).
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
    bool terminated_ = false;
};

extern TApplication Application;

} // namespace knv
