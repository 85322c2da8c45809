/*
 * Reads a window's text as ANSI bytes and widens ANSI bytes to UTF-16. Both functions ask for a
 * size first, then fill a buffer of that size.
 */
#include "toolkit/win32/WindowText.h"

#include <algorithm>
#include <vector>

namespace knv::win32 {

std::string WindowText(HWND h) {
    // One byte more than the length leaves room for the terminating null.
    std::vector<char> buf(static_cast<std::size_t>(std::max(GetWindowTextLengthA(h), 0)) + 1);
    const int n = GetWindowTextA(h, buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data(), static_cast<std::size_t>(std::max(n, 0)));
}

std::wstring Widen(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Without an output buffer the call only counts the UTF-16 units needed; zero means failure
    // and gives an empty string.
    const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, w.data(), n);
    return w;
}

} // namespace knv::win32
