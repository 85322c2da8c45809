// A stand-in for the main window around a string grid: handlers wired like the real window's
// (commit of the pending cell on every selection request, only the New Value column of shown
// rows selectable, commit when the editor closes) that record every event the grid raises.
#pragma once

#include "toolkit/StringGrid.h"

#include <string>
#include <vector>

namespace knv::test {

class GridHarness {
  public:
    GridHarness();

    TForm form{"frmMain"};
    TStringGrid grid{&form, "grdGrid"};
    TButton button{&form, "btnSearch"};
    TMainMenu menu;
    TMenuItem fileClose{"mniFileClose", "&Close", {'W', true}};

    std::vector<std::string> names; // the shown source texts, row k shows names[k-1]
    int RowsShown = 0;
    bool GridFilling = false;
    int LastRow = 0, LastCol = 0;
    std::string status;
    std::vector<std::string> log;

    // Runs a script of ';'-separated commands (see the .cpp); returns false on a bad command.
    bool Run(const std::string& script, std::string* error = nullptr);
    // Current cell, view, editor and pending cell in one line for comparisons.
    std::string State() const;
    std::string Log() const; // the recorded events joined by " | "

    void ResetGrid();
    void FillGrid();
    void Open(int entries);

  private:
    std::string CommitCell(int c, int r);
    std::string* pending_ = nullptr;
};

// Quotes a text for the log; long texts are shown by length only.
std::string Q(const std::string& s);

} // namespace knv::test
