// The standard Save and Open file dialogs (Windows only).
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <commdlg.h>

namespace knv {

// Save dialog owned by owner, starting in folder with fileName; asks before replacing a file.
bool SaveFileDialog(HWND owner, const std::string& title, const std::string& folder,
                    const std::string& fileName, std::string& path);
// Open dialog for CSV files or all files, starting in folder; the file must exist.
bool OpenFileDialog(HWND owner, const std::string& title, const std::string& folder,
                    std::string& path);
// Both leave the process's current directory as it was, whatever the dialog does to it.

// The system's dialog (GetSaveFileNameA when save, else GetOpenFileNameA), replaceable by a test;
// returns the one before.
using TFileDialogFunction = BOOL (*)(OPENFILENAMEA* ofn, bool save);
TFileDialogFunction SetFileDialogFunction(TFileDialogFunction function);

} // namespace knv
#endif
