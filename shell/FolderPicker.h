// The folder picker: the shell's folder-browse dialog, centred on the screen, opening at the
// current folder, returning a path that always ends in a backslash.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace knv {

struct TPoint2 {
    int X = 0, Y = 0;
};

// Where a dialog of the given size goes to be centred on a screen of the given size. Each
// quantity is halved on its own (division truncating toward zero); the result is not clamped.
TPoint2 CenteredPosition(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight);

// The picker's result always ends in a backslash: one is appended when it is empty or ends in
// another character.
void EnsureTrailingBackslash(std::string& path);

// A path as the shell returned it in its buffer: up to the first NUL, characters with codes up
// to 32 removed at both ends.
std::string PathFromShellBuffer(const char* buffer, std::size_t capacity);

#ifdef _WIN32
// Shows the dialog owned by owner, with title above the tree and initial preselected. True when
// the user confirmed a folder (result then holds its path); false when cancelled (result keeps
// its value). Either way result ends in a backslash on return.
bool BrowseForFolder(HWND owner, const std::string& title, const std::string& initial,
                     std::string& result);

// The dialog's callback: centres the dialog and selects the starting folder when it opens.
int CALLBACK BrowseCallback(HWND wnd, UINT msg, LPARAM param, LPARAM data);
#endif

} // namespace knv
