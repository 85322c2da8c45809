// Conversion between UTF-8 and the single-byte ANSI code page the program works in.
#pragma once

#include <string>
#include <string_view>

namespace knv {

// False when the text is not valid UTF-8 or holds a character that has no byte of its own in
// the code page (no best-fit substitutes); out is then unspecified.
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

// The code page's text as UTF-8; Utf8ToAnsi gives every byte back.
std::string AnsiToUtf8(std::string_view ansi);

} // namespace knv
