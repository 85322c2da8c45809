// The recovery folder on Windows: the known folder LocalAppData, kept in UTF-16 as the system
// gives it.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "shell/RecoveryFolder.h"

namespace knv {

TSystemPath RecoveryFolderIn(const TSystemPath& localAppData) {
    std::wstring path = localAppData.Native();
    if (path.empty()) return {};
    if (path.back() != L'\\') path += L'\\';
    return TSystemPath(path + L"KNVUtil\\Recovery\\");
}

TSystemPath RecoveryFolderPath() {
    PWSTR wide = nullptr;
    std::wstring base;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide))) base = wide;
    CoTaskMemFree(wide);
    return RecoveryFolderIn(base);
}

} // namespace knv
