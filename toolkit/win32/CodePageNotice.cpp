// The start-up notice for a multi-byte ANSI code page.
#include "toolkit/win32/CodePageNotice.h"

namespace knv::win32 {

std::string MultiByteCodePageNotice(UINT codePage) {
    CPINFO info{};
    if (!GetCPInfo(codePage, &info) || info.MaxCharSize <= 1) return {};
    return "The system's code page for non-Unicode programs (" + std::to_string(codePage) +
           ") has characters of more than one byte. Source texts are read one byte per "
           "character, so texts with letters outside the Latin alphabet may be shown, grouped "
           "and sorted wrongly.";
}

} // namespace knv::win32
