// System paths on Windows: UTF-16, and the ANSI code page's texts turned to it and back.
#include "system/SystemPath.h"

#include <windows.h>

namespace knv {

// Keeps paths as UTF-16 and converts at the edges: WideText turns text in the ANSI code page into
// UTF-16 for the constructor and operator+, and Text goes back. Each conversion calls the system
// twice, first for the length and then to fill a string of that length.
std::wstring WideText(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int n = static_cast<int>(ansi.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

TSystemPath::TSystemPath(const std::string& ansi) : native_(WideText(ansi)) {}

TSystemPath TSystemPath::operator+(std::string_view ansi) const {
    return TSystemPath(native_ + WideText(ansi));
}

std::string TSystemPath::Text() const {
    // WideCharToMultiByte fails on a length of 0, so an empty path is answered here.
    if (native_.empty()) return {};
    const int n = static_cast<int>(native_.size());
    std::string text(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, native_.data(), n,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_ACP, 0, native_.data(), n, text.data(), static_cast<int>(text.size()),
                        nullptr, nullptr);
    return text;
}

TSystemPath TSystemPath::Folder() const {
    const std::size_t slash = native_.find_last_of(L"\\/");
    // The separator stays, so a file name can be added directly; a path without one gives an empty
    // path.
    return slash == TNative::npos ? TSystemPath() : TSystemPath(native_.substr(0, slash + 1));
}

} // namespace knv
