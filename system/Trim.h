// Trimming as the whole program uses it: every character with a code from 0 to 32 (blanks and
// control characters) is removed at both ends.
#pragma once

#include <string_view>

namespace knv {

constexpr std::string_view TrimControls(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

} // namespace knv
