// The locale-aware comparison for an explicit locale: the program uses the user's default one;
// tests pass others to see that the bytes are read in the system's ANSI code page whatever the
// locale's own code page is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace knv {

// `locale` is a Windows locale identifier (LCID), such as 0x0415.
int CompareInLocale(std::uint32_t locale, std::string_view a, std::string_view b, bool matchCase);
std::string SortKeyInLocale(std::uint32_t locale, std::string_view text, bool matchCase);

} // namespace knv
