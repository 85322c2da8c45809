// The real folder-browse dialog under Windows: placement, preselection, OK and Cancel.
#include "shell/FileDialogs.h"
#include "shell/FolderPicker.h"
#include "shell/ShellOpen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace knv;

namespace {

// Filled by the answering thread and read by the test after join, so it needs no lock. A false
// found after the join means no dialog turned up, and the other fields then hold nothing useful.
struct SeenDialog {
    RECT rect{};
    char title[256] = {};
    bool found = false;
};

// Waits for this process's browse dialog, records where it is, then answers it.
std::thread Answer(SeenDialog& seen, WPARAM answer) {
    const DWORD pid = GetCurrentProcessId();
    return std::thread([&seen, answer, pid] {
        // Up to 400 rounds with a 50 ms pause give the dialog about 20 seconds to appear; after
        // that the thread ends by itself and the join can return.
        for (int i = 0; i < 400 && !seen.found; ++i) {
            HWND w = nullptr;
            // Passing the last window back in continues the search behind it. "#32770" is the
            // system class of every dialog box, so dialogs of other programs turn up too and the
            // process id has to sort them out.
            while ((w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner != pid || !IsWindowVisible(w)) continue;
                Sleep(300); // let the dialog finish its initialisation (the callback moves it)
                GetWindowRect(w, &seen.rect);
                GetWindowTextA(w, seen.title, sizeof seen.title);
                seen.found = true;
                // Posted, not sent, so this thread does not wait for the dialog to handle it. A
                // WM_COMMAND with the button's id acts like a click on OK or Cancel.
                PostMessageA(w, WM_COMMAND, answer, 0);
                break;
            }
            Sleep(50);
        }
    });
}

std::string Lower(std::string s) {
    // The step through unsigned char matters: tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(BrowseForFolderDialog, OkReturnsThePreselectedFolderWithABackslash) {
    char windir[MAX_PATH];
    GetWindowsDirectoryA(windir, MAX_PATH);
    std::string initial = std::string(windir) + "\\";
    std::string result = "unchanged";
    SeenDialog seen;
    // The thread has to run before the call below, because BrowseForFolder returns only once the
    // dialog has been answered.
    std::thread t = Answer(seen, IDOK);
    bool chosen = BrowseForFolder(nullptr, "Select a KNV Direcory", initial, result);
    t.join();
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(Lower(result), Lower(initial));

    // The expected corner is worked out from the size the dialog really had, so the test does not
    // depend on the Windows version or font.
    const int w = seen.rect.right - seen.rect.left, h = seen.rect.bottom - seen.rect.top;
    TPoint2 p =
        CenteredPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), w, h);
    EXPECT_EQ(seen.rect.left, p.X);
    EXPECT_EQ(seen.rect.top, p.Y);
}

TEST(BrowseForFolderDialog, CancelKeepsTheResultAndAddsTheBackslash) {
    // Cancel still normalises the caller's string: a missing backslash is added, an existing one
    // is not doubled, and an empty string becomes a lone backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"D:\\Records", "D:\\Records\\"},
        {"", "\\"},
        {"C:\\", "C:\\"},
    };
    for (const auto& [before, after] : cases) {
        std::string result = before;
        SeenDialog seen;
        std::thread t = Answer(seen, IDCANCEL);
        bool chosen = BrowseForFolder(nullptr, "Select a KNV Direcory", "C:\\", result);
        t.join();
        ASSERT_TRUE(seen.found);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(result, after);
    }
}

TEST(ShellOpenReal, MissingDocumentGivesFileNotFound) {
    std::string r = ShellOpen("no_such_document_4711.html", "", false);
    EXPECT_EQ(r, "File Not Found: \r\nno_such_document_4711.html");
}

namespace {

// The file dialog as Windows runs it: it moves the process's current directory to the folder
// picked (the no-change flag has no effect there), then answers.
struct TMovingDialog {
    // Static because the dialog hook is a plain function with no object to carry state; the test
    // sets these before a call and reads them after it.
    static inline std::string folder, answer;
    static inline bool ok = false, save = false;
    static inline int calls = 0;
    static BOOL Run(OPENFILENAMEA* ofn, bool isSave) {
        ++calls;
        save = isSave;
        // Moves before looking at ok, so a cancelled dialog changes the directory as well.
        SetCurrentDirectoryA(folder.c_str());
        if (!ok) return FALSE;
        lstrcpynA(ofn->lpstrFile, answer.c_str(), static_cast<int>(ofn->nMaxFile));
        return TRUE;
    }
};

std::string CurrentDirectory() {
    char buffer[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, n);
}

} // namespace

// Both file dialogs leave the current directory as it was, picked or cancelled: Help finds its
// document there.
TEST(FileDialogs, LeaveTheCurrentDirectoryAsItWas) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    TMovingDialog::folder = temp;
    TMovingDialog::answer = std::string(temp) + "list.csv";
    const TFileDialogFunction previous = SetFileDialogFunction(&TMovingDialog::Run);
    const std::string before = CurrentDirectory();
    // If the test already ran in the temp folder, the move would change nothing and the checks
    // below would prove nothing.
    ASSERT_NE(Lower(before + "\\"), Lower(temp));
    for (const bool save : {true, false})
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(save ? "save" : "open") + (ok ? ", picked" : ", cancelled"));
            TMovingDialog::ok = ok;
            TMovingDialog::calls = 0;
            std::string path = "unchanged";
            const bool picked = save ? SaveFileDialog(nullptr, "Export", temp, "list.csv", path)
                                     : OpenFileDialog(nullptr, "Import", temp, path);
            EXPECT_EQ(TMovingDialog::calls, 1);
            EXPECT_EQ(TMovingDialog::save, save);
            EXPECT_EQ(picked, ok);
            EXPECT_EQ(path, ok ? TMovingDialog::answer : "unchanged");
            EXPECT_EQ(CurrentDirectory(), before);
            // A failed EXPECT does not stop the loop, so the directory is put back by hand to keep
            // one failure from spreading to the next combination.
            SetCurrentDirectoryA(before.c_str());
        }
    SetFileDialogFunction(previous);
}
