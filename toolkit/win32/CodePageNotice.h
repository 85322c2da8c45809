// Source texts are read one byte per character. Where the system's ANSI code page has
// characters of more than one byte (UTF-8, East Asian code pages) that does not hold, and the
// user is told so once at start-up.
#pragma once

#include <string>
#include <windows.h>

namespace knv::win32 {

// The notice for this code page; empty when its characters are single bytes.
std::string MultiByteCodePageNotice(UINT codePage);

} // namespace knv::win32
