// The message and confirmation boxes, answered from a worker thread the way a user would:
// caption, text, owner, centring on the screen and the answer each button gives.
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

using namespace knv;

namespace {

struct SeenBox {
    std::string caption, text;
    std::wstring wideText;
    RECT rect{};
    HWND owner = nullptr;
    bool found = false;
};

// Waits for this process's message box, records it and answers it with `answer` (a WM_COMMAND
// id, or 0 for the close box).
std::thread Answerer(int answer, SeenBox& seen) {
    DWORD pid = GetCurrentProcessId();
    return std::thread([answer, &seen, pid] {
        for (int i = 0; i < 1000 && !seen.found; ++i) {
            HWND box = nullptr;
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
            GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf); // the message text's STATIC
            seen.text = buf;
            wchar_t wide[512] = L"";
            GetDlgItemTextW(box, 0xFFFF, wide, 512);
            seen.wideText = wide;
            GetWindowRect(box, &seen.rect);
            seen.owner = GetWindow(box, GW_OWNER);
            seen.found = true;
            if (answer)
                PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
            else
                PostMessageA(box, WM_CLOSE, 0, 0);
        }
    });
}

struct DialogFixture : ::testing::Test {
    static TForm& MainForm() {
        // One main form for the whole process, as in the program.
        static TForm form("frmMain");
        static bool made = false;
        if (!made) {
            made = true;
            Application.Initialize();
            Application.SetTitle("KNVUtil");
            form.SetCaption("Main");
            form.ClientWidth = 300;
            form.ClientHeight = 200;
            Application.CreateForm(form);
        }
        return form;
    }
    void SetUp() override { MainForm(); }

    static void ExpectCentredAndOwned(const SeenBox& seen) {
        EXPECT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, "KNVUtil");
        EXPECT_EQ(seen.owner, win32::HandleOf(MainForm()));
        int cx = (seen.rect.left + seen.rect.right) / 2,
            cy = (seen.rect.top + seen.rect.bottom) / 2;
        EXPECT_NEAR(cx, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR(cy, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    }
};

TEST_F(DialogFixture, ConfirmationGivesTheAnswerOfEachButton) {
    struct Case {
        const char* what;
        int answer;
        TModalResult expected;
    };
    const Case cases[] = {
        {"Yes", IDYES, TModalResult::mrYes},
        {"No", IDNO, TModalResult::mrNo},
        {"Cancel (also Esc)", IDCANCEL, TModalResult::mrCancel},
        {"the close box", 0, TModalResult::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeenBox seen;
        std::thread t = Answerer(c.answer, seen);
        TModalResult r = MessageDlgConfirm("Save the changes?");
        t.join();
        EXPECT_EQ(r, c.expected);
        ExpectCentredAndOwned(seen);
        EXPECT_EQ(seen.text, "Save the changes?");
    }
}

TEST_F(DialogFixture, MessageIsCaptionedWithTheTitleAndCentred) {
    SeenBox seen;
    std::thread t = Answerer(IDOK, seen);
    ShowMessage("Open Failed.");
    t.join();
    ExpectCentredAndOwned(seen);
    EXPECT_EQ(seen.text, "Open Failed.");
    // The main form is usable again afterwards.
    EXPECT_TRUE(IsWindowEnabled(win32::HandleOf(MainForm())));
}

// A message that names a file by a path the system gave shows the path whole, letters the code
// page lacks included, and the texts around it as the code page's.
TEST_F(DialogFixture, APathMessageShowsThePathWhole) {
    SeenBox seen;
    std::thread t = Answerer(IDOK, seen);
    ShowMessage("Cannot write file: 5:Acc\xE8s refus\xE9\r\n",
                TSystemPath(std::wstring(L"C:\\Users\\\u0141\u00f3d\u017a \u6771\\Kept.csv")), ".");
    t.join();
    ExpectCentredAndOwned(seen);
    EXPECT_EQ(seen.wideText, L"Cannot write file: 5:Acc\u00e8s "
                             L"refus\u00e9\r\nC:\\Users\\\u0141\u00f3d\u017a \u6771\\Kept.csv.");
}

// Windows the shell gives a taskbar entry: visible, and unowned or marked as an app window,
// tool windows excepted.
std::vector<HWND> TaskbarWindows() {
    std::vector<HWND> out;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            const LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
            const bool listed =
                (ex & WS_EX_APPWINDOW) || (!GetWindow(h, GW_OWNER) && !(ex & WS_EX_TOOLWINDOW));
            if (IsWindowVisible(h) && listed) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

TEST_F(DialogFixture, TaskbarEntryShowsTheTitleAndTheFormKeepsItsCaption) {
    const std::vector<HWND> entries = TaskbarWindows();
    ASSERT_EQ(entries.size(), 1u);
    char text[64] = "";
    GetWindowTextA(entries[0], text, sizeof text);
    EXPECT_STREQ(text, "KNVUtil");
    HWND form = win32::HandleOf(MainForm());
    GetWindowTextA(form, text, sizeof text);
    EXPECT_STREQ(text, "Main");
    EXPECT_EQ(GetWindow(form, GW_OWNER), entries[0]);
}

TEST_F(DialogFixture, TerminateEndsTheLoopAndMayBeRepeated) {
    // Last in this file: the loop ends for good once terminated.
    Application.Terminate();
    Application.Terminate();
    Application.Run(); // returns at once: the quit message is already queued
    EXPECT_TRUE(Application.Terminated());
}

} // namespace
