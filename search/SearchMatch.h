// The search language matcher ("&" and, "|" or, "^" not) and the two text utilities it uses.
// Stateless; text is single-byte and every byte is a character (NUL included).
#pragma once

#include "system/Trim.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace knv {

// 1 when `text` satisfies `expr`, 0 when it does not, -1 when `expr` mixes "|" with "&" or "^".
// Without `matchCase` both are upper-cased (a..z only) before the substring tests.
int32_t MatchesSearch(std::string_view expr, std::string_view text, bool matchCase);

// Occurrences of `sep` in `text` after upper-casing both (a..z only); finds may overlap.
int CountOccurrences(std::string_view sep, std::string_view text);

// Clears `list` and appends the non-empty pieces of `text` between `sep` characters, each trimmed
// when `trim` is set. The text ends at its first NUL. A null `list` does nothing.
void SplitToList(char sep, std::string_view text, bool trim, std::vector<std::string>* list);

// Upper-cases only the letters a..z; accented letters are left as they are.
std::string UpperAZ(std::string_view s);

} // namespace knv
