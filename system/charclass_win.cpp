// A byte of the ANSI code page widened to UTF-16 and judged by the system: its character type
// and its case mapping for the user's locale, narrowed back only where the result is one byte
// that widens to the same character.
#include "system/CharClass.h"

#include <windows.h>

namespace knv {

namespace {

bool ToByte(wchar_t w, unsigned char& out) {
    char b[2];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, b, sizeof b, nullptr,
                                      &usedDefault);
    if (n != 1 || usedDefault) return false;
    wchar_t back = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, b, 1, &back, 1) != 1 || back != w)
        return false;
    out = static_cast<unsigned char>(b[0]);
    return true;
}

unsigned char MapCase(wchar_t w, DWORD flag, unsigned char self) {
    wchar_t m = 0;
    if (LCMapStringW(LOCALE_USER_DEFAULT, flag, &w, 1, &m, 1) != 1) return self;
    unsigned char out;
    return ToByte(m, out) ? out : self;
}

} // namespace

bool SystemCharFacts(unsigned char c, TCharFacts& facts) {
    const char b = static_cast<char>(c);
    if (IsDBCSLeadByte(static_cast<BYTE>(c))) return false;
    wchar_t w = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &b, 1, &w, 1) != 1) return false;
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &w, 1, &type)) return false;
    facts.letter = (type & C1_ALPHA) != 0;
    facts.upper = MapCase(w, LCMAP_UPPERCASE, c);
    facts.lower = MapCase(w, LCMAP_LOWERCASE, c);
    return true;
}

} // namespace knv
