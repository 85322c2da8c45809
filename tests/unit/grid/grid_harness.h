// The main window with its grid, opened on data written to a temp folder, and a recorder around
// the window's own grid handlers: every event the grid raises is logged with what the handler did
// (the cell it stored, whether it accepted the request, the message it showed).
#pragma once

#include "ui/MainForm.h"
#include "ui/ModalSeam.h"

#include <filesystem>
#include <string>
#include <vector>

namespace knv::test {

// Answers the window's boxes without a screen: the folder picker names the harness's folder, the
// unsaved-edits question is answered No, and every box is noted in the log.
class HarnessModal : public TModalSeam {
  public:
    std::string folder;
    std::vector<std::string>* log = nullptr;
    std::string* event = nullptr; // the event being recorded, which a box is added to

    void ShowMessage(const std::string& text) override;
    TModalResult Confirm(const std::string& text) override;
    TModalResult AskYesNo(const std::string& text, TModalResult) override { return Confirm(text); }
    bool BrowseForFolder(TfrmMain& owner, const std::string& title, const std::string& initial,
                         std::string& result) override;
    std::string ShellOpen(const std::string&, const std::string&, bool) override { return "OK"; }
    void Terminate() override {}
};

class GridHarness {
  public:
    GridHarness();
    ~GridHarness();
    GridHarness(const GridHarness&) = delete;
    GridHarness& operator=(const GridHarness&) = delete;

    HarnessModal modal;
    TfrmMain form{modal};
    TStringGrid& grid = form.grdGrid;
    std::vector<std::string> log;

    // Runs a script of ';'-separated commands (see the .cpp); returns false on a bad command.
    bool Run(const std::string& script, std::string* error = nullptr);
    // Current cell, view, editor and pending cell in one line for comparisons.
    std::string State() const;
    std::string Log() const; // the recorded events joined by " | "

    // Writes a death file with this many distinct source texts and opens it through File/Open.
    // Row k shows "Src" and k in six digits; row 1's text has blanks and a tab at its ends.
    void Open(int entries);

  private:
    // Runs one handler call for an event on `row`; the stores it makes into the source list and
    // the boxes it shows are added to the event's text.
    template <class F> std::string Record(std::string event, int row, F&& call);
    std::filesystem::path dir_;
};

// Quotes a text for the log; long texts are shown by length only.
std::string Q(const std::string& s);

} // namespace knv::test
