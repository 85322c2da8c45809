// The real folder-browse dialog under Windows: placement, preselection, OK and Cancel.
#include "shell/FolderPicker.h"
#include "shell/ShellOpen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace knv;

namespace {

struct SeenDialog {
    RECT rect{};
    char title[256] = {};
    bool found = false;
};

// Waits for this process's browse dialog, records where it is, then answers it.
std::thread Answer(SeenDialog& seen, WPARAM answer) {
    const DWORD pid = GetCurrentProcessId();
    return std::thread([&seen, answer, pid] {
        for (int i = 0; i < 400 && !seen.found; ++i) {
            HWND w = nullptr;
            while ((w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner != pid || !IsWindowVisible(w)) continue;
                Sleep(300); // let the dialog finish its initialisation (the callback moves it)
                GetWindowRect(w, &seen.rect);
                GetWindowTextA(w, seen.title, sizeof seen.title);
                seen.found = true;
                PostMessageA(w, WM_COMMAND, answer, 0);
                break;
            }
            Sleep(50);
        }
    });
}

std::string Lower(std::string s) {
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
    std::thread t = Answer(seen, IDOK);
    bool chosen = BrowseForFolder(nullptr, "Select a KNV Direcory", initial, result);
    t.join();
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(Lower(result), Lower(initial));

    const int w = seen.rect.right - seen.rect.left, h = seen.rect.bottom - seen.rect.top;
    TPoint2 p =
        CenteredPosition(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), w, h);
    EXPECT_EQ(seen.rect.left, p.X);
    EXPECT_EQ(seen.rect.top, p.Y);
}

TEST(BrowseForFolderDialog, CancelKeepsTheResultAndAddsTheBackslash) {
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
