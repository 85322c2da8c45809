// The folder picker on the real shell dialog (SHBrowseForFolderA, classic style).
#include "shell/FolderPicker.h"

#include "toolkit/win32/Guard.h"

#include <shlobj.h>

namespace knv {

namespace {
void CentreAndSelect(HWND wnd, LPARAM data) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT r{};
    GetWindowRect(wnd, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const TPoint2 p = CenteredPosition(screenWidth, screenHeight, width, height);
    MoveWindow(wnd, p.X, p.Y, width, height, TRUE);
    SendMessageA(wnd, BFFM_SETSELECTIONA, TRUE, data);
}
} // namespace

int CALLBACK BrowseCallback(HWND wnd, UINT msg, LPARAM /*param*/, LPARAM data) {
    if (msg == BFFM_INITIALIZED) win32::Guarded(0, [&] { return CentreAndSelect(wnd, data), 0; });
    return 0;
}

bool BrowseForFolder(HWND owner, const std::string& title, const std::string& initial,
                     std::string& result) {
    char displayName[MAX_PATH + 1] = {};
    char path[MAX_PATH + 1] = {};
    BROWSEINFOA info;
    ZeroMemory(&info, sizeof info);
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    info.iImage = 0;

    bool chosen = false;
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info)) {
        // A confirmed item always names a file-system folder; should the shell still give no
        // path, the caller's folder is kept rather than replaced by an empty one.
        if (SHGetPathFromIDListA(list, path)) {
            result = PathFromShellBuffer(path, sizeof path);
            chosen = true;
        }
        CoTaskMemFree(list);
    }
    EnsureTrailingBackslash(result);
    return chosen;
}

} // namespace knv
