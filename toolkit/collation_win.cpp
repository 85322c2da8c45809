// The locale-aware comparison on Windows: CompareStringA and its sort keys for the user's default
// locale, NORM_IGNORECASE unless case counts.
#include <windows.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "toolkit/Collation.h"

namespace knv {

namespace {

DWORD Flags(bool matchCase) {
    return matchCase ? 0 : NORM_IGNORECASE;
}

int Length(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long");
    return static_cast<int>(text.size());
}

} // namespace

int CompareLocale(std::string_view a, std::string_view b, bool matchCase) {
    int r = CompareStringA(LOCALE_USER_DEFAULT, Flags(matchCase), a.data(), Length(a), b.data(),
                           Length(b));
    if (r == 0) throw std::runtime_error("CompareStringA failed");
    return r - CSTR_EQUAL;
}

std::string LocaleSortKey(std::string_view text, bool matchCase) {
    DWORD flags = LCMAP_SORTKEY | Flags(matchCase);
    // A zero length is refused; the empty text is passed as a terminated one instead.
    const char* src = text.empty() ? "" : text.data();
    int srcLen = text.empty() ? -1 : Length(text);
    char buffer[256];
    int n = LCMapStringA(LOCALE_USER_DEFAULT, flags, src, srcLen, buffer, sizeof buffer);
    std::string key;
    if (n > 0) {
        key.assign(buffer, static_cast<std::size_t>(n));
    } else {
        n = LCMapStringA(LOCALE_USER_DEFAULT, flags, src, srcLen, nullptr, 0);
        if (n <= 0) throw std::runtime_error("LCMapStringA failed");
        key.resize(static_cast<std::size_t>(n));
        LCMapStringA(LOCALE_USER_DEFAULT, flags, src, srcLen, key.data(), n);
    }
    // The key ends in a zero byte that the byte order does not need.
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

} // namespace knv
