// Handlers made to throw, reached through real window messages and through the message loop:
// each exception is shown in a plain box captioned with the application title, the process
// lives on and the window keeps working. Exit code 0 when every case passes.
#include "data/StringList.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"
#include "toolkit/win32/GridWindow.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/MessageLoop.h"

#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

using namespace knv;

namespace {

// The answering thread fills this and main reads it only after joining that thread, so the fields
// carry no lock. If no box turns up, found stays false and both strings stay empty.
struct SeenBox {
    std::string caption, text;
    bool found = false;
};

// Waits for this process's message box, reads it and presses its OK button. The bound only
// stops a hung run; it is wide for the 32-bit build under emulation.
std::thread Answerer(SeenBox& seen) {
    const DWORD pid = GetCurrentProcessId();
    return std::thread([&seen, pid] {
        // Each round without a box sleeps 10 ms, so 30000 rounds give up after about 300 seconds.
        // The first box that is read ends the loop.
        for (int i = 0; i < 30000 && !seen.found; ++i) {
            HWND box = nullptr;
            // Passing the last hit back in resumes the search behind it, so dialogs of other
            // processes are stepped over. "#32770" is the system's dialog class, which message
            // boxes use too; box ends up null when no dialog is left.
            while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(box, &owner);
                if (owner == pid && IsWindowVisible(box)) break;
            }
            if (!box) {
                Sleep(10);
                continue;
            }
            char buf[512] = "";
            GetWindowTextA(box, buf, sizeof buf);
            seen.caption = buf;
            buf[0] = 0;
            // The message text sits in the box's static control, whose id is 0xFFFF. The buffer is
            // emptied first so that a failed read cannot pass the caption off as the text.
            GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf);
            seen.text = buf;
            seen.found = true;
            // The box runs its own modal loop on the main thread; the posted OK ends that loop and
            // lets the trigger return. The texts must be read before this, while the box still
            // exists.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    });
}

// The cases depend on their order: the checks compare running counters with exact values, so
// moving or adding a click case shifts the numbers of those after it.
struct Case {
    const char* what;
    std::function<void()> trigger;    // reaches the armed handler once
    // Only a pointer is kept, so a string behind it, such as noMemory in main, must outlive the
    // table.
    const char* text;                 // the box's text
    std::function<bool()> stillWorks; // the same way in again, handler disarmed
};

int failures = 0;

// A failed check is counted and the run goes on, so one run reports the results of all cases.
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

} // namespace

int main() {
    Application.Initialize();
    Application.SetTitle("KNVUtil");

    TForm form("frmTest");
    form.SetCaption("Exceptions");
    form.ClientWidth = 500;
    form.ClientHeight = 300;
    TButton button(&form, "btnApply");
    button.Left = 10, button.Top = 10, button.Width = 90, button.Height = 25, button.TabOrder = 1;
    button.SetCaption("&Apply");
    TStringGrid grid(&form, "grdGrid");
    grid.Left = 10, grid.Top = 50, grid.Width = 450, grid.Height = 200, grid.TabOrder = 0;
    grid.SetColCount(4);
    grid.SetRowCount(6);
    TMainMenu menu;
    TMenuItem file{"mnuFile", "&File"};
    TMenuItem help{"mniHelp", "&Help", {VK_F1, false}};
    file.Items = {&help};
    menu.Items = {&file};
    form.Menu = &menu;
    form.KeyPreview = true;

    // The handlers capture this by reference, so the loop over the cases arms and disarms them all
    // with one assignment.
    bool armed = true;
    int clicks = 0, helps = 0, previews = 0;
    // What the button's handler throws while armed.
    std::function<void()> buttonThrows = [] {
        throw EStringListError("List index out of bounds (7)");
    };
    button.OnClick = [&](TControl*) {
        // The throw comes before the count, so clicks counts disarmed clicks only: the three click
        // cases expect 1, 2 and 3.
        if (armed) buttonThrows();
        ++clicks;
    };
    grid.OnSelectCell = [&](TControl*, int, int, bool& can) {
        if (armed) throw std::bad_alloc();
        can = true;
    };
    help.OnClick = [&](TMenuItem*) {
        if (armed) throw std::runtime_error("CompareStringA failed");
        ++helps;
    };
    form.OnKeyDown = [&](TControl*, TKey& key, TShiftState) {
        // Other keys pass through untouched, which leaves F1 for the menu shortcut.
        if (key != VK_F6) return;
        key = 0;
        if (armed) throw 42; // not a std::exception
        ++previews;
    };

    Application.CreateForm(form);
    HWND formWnd = win32::HandleOf(form);
    HWND buttonWnd = win32::HandleOf(button);
    HWND gridWnd = win32::HandleOf(grid);
    if (!formWnd || !buttonWnd || !gridWnd) {
        std::printf("FAIL: the form's windows were not created\n");
        return 1;
    }
    win32::PumpMessages();
    // Keys are posted, not sent: a sent message goes straight to the window procedure and would
    // bypass the message loop that these cases are about.
    auto postKey = [&](HWND to, WPARAM vk) {
        PostMessageA(to, WM_KEYDOWN, vk, 1);
        win32::PumpMessages();
    };

    // The system's own text for running out of memory, whatever the library said.
    const std::string noMemory = SysErrorMessage(NotEnoughMemoryError()) + ".";
    // Builds the trigger and the follow-up check of one click case. The parameters are captured by
    // value because they are gone once this call returns, while the two functions run later, from
    // the loop.
    auto click = [&](std::function<void()> throws, int clicksAfter) {
        return std::pair<std::function<void()>, std::function<bool()>>{
            [&, throws] {
                buttonThrows = throws;
                SendMessageA(buttonWnd, BM_CLICK, 0, 0);
            },
            [&, clicksAfter] {
                SendMessageA(buttonWnd, BM_CLICK, 0, 0);
                return clicks == clicksAfter;
            }};
    };
    const auto ownError = click([] { throw EStringListError("List index out of bounds (7)"); }, 1);
    // Reserving more than max_size throws std::length_error, which is not a std::bad_alloc, yet
    // the box is expected to show the same out-of-memory text.
    const auto refusedLength = click(
        [] {
            std::vector<char> v;
            v.reserve(v.max_size() + 1);
        },
        2);
    const auto libraryFault = click([] { (void)std::vector<int>(3).at(7); }, 3);
    const Case cases[] = {
        {"a click handler throws (window procedure)", ownError.first,
         "List index out of bounds (7)", ownError.second},
        {"a container refuses a length: the system's out-of-memory text, not the library's",
         refusedLength.first, noMemory.c_str(), refusedLength.second},
        {"the library's own text for a fault of the program is not shown", libraryFault.first,
         "An unexpected error occurred.", libraryFault.second},
        {"the grid's selection request runs out of memory (grid window procedure)",
         [&] { SendMessageA(gridWnd, WM_KEYDOWN, VK_DOWN, 1); }, noMemory.c_str(),
         [&] {
             // Down has now been pressed twice, with the handler throwing the first time; this
             // second, allowed press has to land on row 2.
             SendMessageA(gridWnd, WM_KEYDOWN, VK_DOWN, 1);
             return grid.Row() == 2;
         }},
        {"the grid's paint throws (grid window procedure): the next paint draws the cells",
         [&] {
             win32::GridCellPaintHook = [&](int, int) {
                 if (armed) throw std::runtime_error("paint failed");
             };
             InvalidateRect(gridWnd, nullptr, FALSE);
             // UpdateWindow has the window paint at once instead of leaving the paint for the
             // message loop, so the exception arises inside the trigger.
             UpdateWindow(gridWnd);
         },
         "paint failed",
         [&] {
             int cells = 0;
             win32::GridCellPaintHook = [&](int, int) { ++cells; };
             InvalidateRect(gridWnd, nullptr, FALSE);
             UpdateWindow(gridWnd);
             // The hook refers to the local cells, so it has to be removed before this function
             // returns.
             win32::GridCellPaintHook = nullptr;
             RECT r;
             // An empty update region shows that the paint was completed; a window left invalid
             // would be asked to paint again and again.
             return cells > 0 && !GetUpdateRect(gridWnd, &r, FALSE);
         }},
        {"a menu shortcut's handler throws (message loop)", [&] { postKey(gridWnd, VK_F1); },
         "CompareStringA failed",
         [&] {
             postKey(gridWnd, VK_F1);
             return helps == 1;
         }},
        {"the key preview throws something that is no exception class (message loop)",
         [&] { postKey(gridWnd, VK_F6); }, "An unexpected error occurred.",
         [&] {
             postKey(gridWnd, VK_F6);
             return previews == 1;
         }},
    };
    for (const Case& c : cases) {
        armed = true;
        SeenBox seen;
        // The thread must be running before the trigger, which blocks in the message box until OK
        // is pressed. If no box comes up, the join waits out the thread's whole bound.
        std::thread answer = Answerer(seen);
        c.trigger();
        answer.join();
        Check(seen.found, std::string(c.what) + ": a message box was shown");
        Check(seen.caption == "KNVUtil", std::string(c.what) + ": caption '" + seen.caption + "'");
        Check(seen.text == c.text, std::string(c.what) + ": text '" + seen.text + "'");
        // A message box disables its owner window while it is open, so this also checks that the
        // window was enabled again.
        Check(IsWindow(formWnd) && IsWindowEnabled(formWnd),
              std::string(c.what) + ": the window is still there and enabled");
        // No answering thread runs from here on, so a handler that still threw would leave a box
        // that nobody closes.
        armed = false;
        Check(c.stillWorks(), std::string(c.what) + ": the window keeps working");
    }

    DestroyWindow(formWnd);
    win32::PumpMessages();
    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    return failures ? 1 : 0;
}
