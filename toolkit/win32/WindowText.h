// Text between the program's ANSI windows and UTF-16, right for the double-byte code pages too.
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace knv::win32 {

// A window's text. The length GetWindowTextLengthA gives beforehand is only an upper bound where
// the code page has characters of two bytes: the text ends where GetWindowTextA says it does.
std::string WindowText(HWND h);

// ANSI text widened to UTF-16; codePage for tests, the system's ANSI code page otherwise.
std::wstring Widen(std::string_view text, UINT codePage = CP_ACP);

} // namespace knv::win32
