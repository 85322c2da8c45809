// The picker's arithmetic and path handling, apart from the shell.
#include "shell/FolderPicker.h"

#include "system/Trim.h"

#include <cstring>

namespace knv {

TPoint2 CenteredPosition(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight) {
    // C++ integer division truncates toward zero, as the placement requires.
    return {screenWidth / 2 - dialogWidth / 2, screenHeight / 2 - dialogHeight / 2};
}

void EnsureTrailingBackslash(std::string& path) {
    if (path.empty() || path.back() != '\\') path += '\\';
}

std::string PathFromShellBuffer(const char* buffer, std::size_t capacity) {
    const void* nul = std::memchr(buffer, '\0', capacity);
    std::size_t len =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer) : capacity;
    return std::string(TrimControls(std::string_view(buffer, len)));
}

} // namespace knv
