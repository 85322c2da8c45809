// The blank as the whole program knows it: a character with a code from 0 to 32 (the blank and
// the control characters). Trimming removes such characters at both ends; words are separated by
// them.
#pragma once

#include <string_view>

namespace knv {

constexpr bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

constexpr std::string_view TrimControls(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

} // namespace knv
