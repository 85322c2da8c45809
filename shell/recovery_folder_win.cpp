// The recovery folder on Windows: the known folder LocalAppData, in the ANSI code page.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/RecoveryFolder.h"

namespace knv {

std::string RecoveryFolderIn(const std::wstring& localAppData) {
    std::string path;
    const int n = WideCharToMultiByte(CP_ACP, 0, localAppData.c_str(), -1, nullptr, 0, nullptr,
                                      nullptr);
    if (n > 1) {
        path.resize(static_cast<std::size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, localAppData.c_str(), -1, path.data(), n, nullptr,
                            nullptr);
        path.resize(static_cast<std::size_t>(n - 1));
    }
    if (path.empty()) return path;
    if (path.back() != '\\') path += '\\';
    return path + "KNVUtil\\Recovery\\";
}

std::string RecoveryFolderPath() {
    PWSTR wide = nullptr;
    std::wstring base;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide))) base = wide;
    CoTaskMemFree(wide);
    return RecoveryFolderIn(base);
}

} // namespace knv
