// The locale-aware comparison for an explicit locale: the program uses the user's default one;
// tests pass others to see that the bytes are read in the system's ANSI code page whatever the
// locale's own code page is.
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace knv {

int CompareInLocale(LCID locale, std::string_view a, std::string_view b, bool matchCase);
std::string SortKeyInLocale(LCID locale, std::string_view text, bool matchCase);

} // namespace knv
