// The recovery folder on POSIX systems: the XDG data folder.
#include <cstdlib>

#include "shell/RecoveryFolder.h"

namespace knv {

TSystemPath RecoveryFolderIn(const TSystemPath& localAppData) {
    if (localAppData.Empty()) return {};
    return localAppData + "/KNVUtil/Recovery/";
}

TSystemPath RecoveryFolderPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    return RecoveryFolderIn(base);
}

} // namespace knv
