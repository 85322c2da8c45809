// GetSaveFileNameA and GetOpenFileNameA. The dialogs must not move the process's current
// directory: Help finds its document there by bare name.
#include "shell/FileDialogs.h"

#include <commdlg.h>

#include <algorithm>

#include <vector>

namespace knv {

namespace {

constexpr char kFilter[] = "CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";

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
    const BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!ok) return false;
    path = buffer.data();
    return true;
}

} // namespace

bool SaveFileDialog(HWND owner, const std::string& title, const std::string& folder,
                    const std::string& fileName, std::string& path) {
    return Run(true, owner, title, folder, fileName, path);
}

bool OpenFileDialog(HWND owner, const std::string& title, const std::string& folder,
                    std::string& path) {
    return Run(false, owner, title, folder, "", path);
}

} // namespace knv
