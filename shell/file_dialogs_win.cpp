// GetSaveFileNameA and GetOpenFileNameA. The dialogs must not move the process's current
// directory: Help finds its document there by bare name, so it is put back after each.
#include "shell/FileDialogs.h"

#include <commdlg.h>

#include <algorithm>

#include <vector>

namespace knv {

namespace {

constexpr char kFilter[] = "CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";

BOOL SystemDialog(OPENFILENAMEA* ofn, bool save) {
    return save ? GetSaveFileNameA(ofn) : GetOpenFileNameA(ofn);
}

TFileDialogFunction dialogFunction = &SystemDialog;

bool Run(bool save, HWND owner, const std::string& title, const std::string& folder,
         const std::string& fileName, std::string& path) {
    std::vector<char> buffer(32768, '\0');
    fileName.copy(buffer.data(), std::min(fileName.size(), buffer.size() - 1));
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "csv";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // Windows moves the current directory to the folder picked, the no-change flag
    // notwithstanding: it is put back, kept wide so that any folder name comes back whole.
    std::vector<wchar_t> current(GetCurrentDirectoryW(0, nullptr) + 1, L'\0');
    const bool kept = GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()) != 0;
    const BOOL ok = dialogFunction(&ofn, save);
    if (kept) SetCurrentDirectoryW(current.data());
    if (!ok) return false;
    path = buffer.data();
    return true;
}

} // namespace

TFileDialogFunction SetFileDialogFunction(TFileDialogFunction function) {
    const TFileDialogFunction previous = dialogFunction;
    dialogFunction = function;
    return previous;
}

bool SaveFileDialog(HWND owner, const std::string& title, const std::string& folder,
                    const std::string& fileName, std::string& path) {
    return Run(true, owner, title, folder, fileName, path);
}

bool OpenFileDialog(HWND owner, const std::string& title, const std::string& folder,
                    std::string& path) {
    return Run(false, owner, title, folder, "", path);
}

} // namespace knv
