// A small program on the toolkit for the GUI tests: a grid, a labelled edit, default and cancel
// buttons, a menu with shortcuts and a status bar. Every event it sees goes, one per line, to the
// log file named on its command line and into the status bar.
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"
#include "toolkit/win32/Handles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

using namespace knv;

namespace {

// Stays null when no log file is named or it can't be opened; Log then skips the file.
FILE* logFile = nullptr;
// Null until the DemoForm constructor sets it, so Log can be called before the bar exists.
TStatusBar* statusBar = nullptr;

void Log(const std::string& line) {
    if (logFile) {
        std::fputs((line + "\n").c_str(), logFile);
        // Flushed line by line, so that another process can follow the log while the program runs,
        // and a killed program loses no line.
        std::fflush(logFile);
    }
    if (statusBar) statusBar->SetSimpleText(line);
}

std::string At(int col, int row) {
    return std::to_string(col) + "," + std::to_string(row);
}

// A control that logs the focus arriving.
template <class T> struct Logged : T {
    using T::T;
    void FocusEntered() override {
        // The base class goes first, so anything it logs while taking the focus stands above the
        // "focus" line.
        T::FocusEntered();
        Log("focus " + this->Name());
    }
};

// Member order matters: each control is given the address of its parent, so parents are declared
// first, and destruction in reverse order takes the children before them.
struct DemoForm {
    TForm form{"frmDemo"};
    TMainMenu menu;
    TMenuItem mnuFile{"mnuFile", "&File"};
    TMenuItem mniOpen{"mniOpen", "&Open...", {'O', true}};
    TMenuItem n1{"N1", "-"};
    TMenuItem mniExit{"mniExit", "E&xit"};
    TMenuItem mnuHelp{"mnuHelp", "&Help"};
    TMenuItem mniHelp{"mniHelp", "&Help", {VK_F1, false}};
    TPanel pnlTop{&form, "pnlTop"};
    Logged<TLabeledEdit> edtText{&pnlTop, "edtText"};
    Logged<TButton> btnOk{&pnlTop, "btnOk"};
    Logged<TButton> btnCancel{&pnlTop, "btnCancel"};
    TPanel pnlBottom{&form, "pnlBottom"};
    Logged<TStringGrid> grdGrid{&pnlBottom, "grdGrid"};
    TStatusBar StatusBar1{&pnlBottom, "StatusBar1"};

    DemoForm() {
        form.SetCaption("KNV Toolkit Demo");
        form.ClientWidth = 640;
        form.ClientHeight = 480;
        mnuFile.Items = {&mniOpen, &n1, &mniExit};
        mnuHelp.Items = {&mniHelp};
        menu.Items = {&mnuFile, &mnuHelp};
        form.Menu = &menu;
        for (TMenuItem* m : {&mniOpen, &mniHelp})
            m->OnClick = [](TMenuItem* s) { Log("menu " + s->Name); };
        mniExit.OnClick = [this](TMenuItem* s) {
            Log("menu " + s->Name);
            // Posted, not sent: the menu handler returns before the window handles the close, so
            // "menu mniExit" is logged ahead of "close". The handle is looked up at the click, not
            // while the form is being built.
            PostMessageA(win32::HandleOf(form), WM_CLOSE, 0, 0);
        };
        // Leaves the close action as it was passed in, so logging doesn't change how the form
        // closes.
        form.OnClose = [](TControl*, TCloseAction&) { Log("close"); };

        pnlTop.Align = TAlign::alTop;
        pnlTop.Height = 50;
        edtText.SetLabelCaption("&Text:");
        edtText.Left = 60, edtText.Top = 14, edtText.Width = 200, edtText.Height = 21;
        edtText.TabOrder = 1;
        edtText.OnChange = [this](TControl*) { Log("change " + edtText.Text()); };
        btnOk.SetCaption("&OK");
        btnOk.Left = 280, btnOk.Top = 12, btnOk.Width = 75, btnOk.Height = 25, btnOk.TabOrder = 2;
        btnOk.SetDefault(true);
        btnCancel.SetCaption("Cancel");
        btnCancel.Left = 370, btnCancel.Top = 12, btnCancel.Width = 75, btnCancel.Height = 25;
        btnCancel.TabOrder = 3;
        btnCancel.SetCancel(true);
        for (TButton* b : {static_cast<TButton*>(&btnOk), static_cast<TButton*>(&btnCancel)})
            b->OnClick = [](TControl* s) { Log("click " + s->Name()); };

        // The bottom panel gets what pnlTop leaves: 480 - 50 = 430 pixels, of which the status bar
        // takes 19 and the grid the other 411.
        pnlBottom.Align = TAlign::alClient;
        StatusBar1.Align = TAlign::alBottom;
        StatusBar1.Height = 19;
        // From here on Log writes to the bar as well; the pointer is valid as long as the form
        // object lives.
        statusBar = &StatusBar1;
        SetUpGrid();
    }

    void SetUpGrid() {
        TStringGrid& g = grdGrid;
        g.Align = TAlign::alClient;
        g.TabOrder = 0;
        g.SetColCount(3);
        // The loop below fills rows 1 to 30, so the two numbers must change together. At 17 pixels
        // and a grid line each, 31 rows need 558 pixels, more than the grid's 411, so it has rows
        // to scroll to.
        g.SetRowCount(31); // the heading row and 30 rows
        g.SetDefaultRowHeight(17);
        const int widths[] = {40, 200, 200};
        const char* headings[] = {" ", "Text", "Value"};
        for (int c = 0; c < 3; ++c) {
            g.SetColWidths(c, widths[c]);
            g.SetCells(c, 0, headings[c]);
        }
        for (int r = 1; r <= 30; ++r) {
            g.SetCells(0, r, std::to_string(r));
            g.SetCells(1, r, "Item " + std::to_string(r));
        }
        // The handlers are attached after the cells are filled, so the set-up itself puts no grid
        // events in the log. This one leaves its bool alone and so refuses no cell.
        g.OnSelectCell = [](TControl*, int c, int r, bool&) { Log("select " + At(c, r)); };
        g.OnGetEditMask = [](TControl*, int c, int r, std::string&) {
            Log("geteditmask " + At(c, r));
        };
        // Logs the text as handed in and doesn't change it, so the editor starts from what the
        // grid supplied.
        g.OnGetEditText = [](TControl*, int c, int r, std::string& t) {
            Log("getedittext " + At(c, r) + " " + t);
        };
        g.OnSetEditText = [](TControl*, int c, int r, const std::string& t) {
            Log("setedittext " + At(c, r) + " " + t);
        };
    }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // WinMain receives the command line as one string, hence the runtime's split arguments. Mode
    // "w" empties a log left by an earlier run.
    if (__argc > 1) logFile = std::fopen(__argv[1], "w");
    Application.Initialize();
    Application.SetTitle("KNV Demo");
    // A local static is built when control gets here, after Initialize, where a global would be
    // built before WinMain; it also outlives the message loop that uses it.
    static DemoForm demo;
    Application.CreateForm(demo.form);
    // Marks the end of start-up: the form is built and handed over, and the message loop comes
    // next.
    Log("ready");
    Application.Run();
    // Reached only once Run has returned, so a log without this line comes from a program that is
    // still running or ended some other way.
    Log("exit");
    if (logFile) std::fclose(logFile);
    return 0;
}
