// The tests' oracle for the system's error texts: what the system itself says for an error number
// (FormatMessageA on Windows, strerror elsewhere) without the blanks, line ends and full stop
// after it, and "number:text" as the program's messages show it.
#pragma once

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace knv::test {

inline std::string SystemMessage(int code) {
#ifdef _WIN32
    char buf[512];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, buf, sizeof buf, nullptr);
    std::string t(buf, n);
#else
    std::string t = std::strerror(code);
#endif
    while (!t.empty() && std::strchr(" \r\n.", t.back()))
        t.pop_back();
    return t;
}

inline std::string SystemText(int code) {
    return std::to_string(code) + ":" + SystemMessage(code);
}

// The system's number for memory that runs out.
#ifdef _WIN32
constexpr int kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;
#else
constexpr int kOutOfMemory = ENOMEM;
#endif

} // namespace knv::test
