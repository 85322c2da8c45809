// Conversion of UTF-8 text into the single-byte ANSI code page the program works in.
#pragma once

#include <string>
#include <string_view>

namespace knv {

// False when the text is not valid UTF-8 or holds a character that has no byte of its own in
// the code page (no best-fit substitutes); out is then unspecified.
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

} // namespace knv
