// A byte of the code page (CP_ACP for the program's own) widened with MultiByteToWideChar and
// judged by the system: C1_ALPHA for a letter; LCMapStringW in the invariant locale for its upper
// and lower case (narrowed back only where the result is one byte that widens to the same
// character) and for the small letter that FoldStringW(MAP_COMPOSITE) decomposes, whose
// non-spacing marks (C3_NONSPACING) are dropped; FoldStringW(MAP_EXPAND_LIGATURES) for the
// letters of a ligature.
#include "system/CodePageChars.h"

#include <windows.h>

namespace knv {

namespace {

bool ToByte(UINT cp, wchar_t w, unsigned char& out) {
    char b[2];
    BOOL usedDefault = FALSE;
    const int n =
        WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, &w, 1, b, sizeof b, nullptr, &usedDefault);
    if (n != 1 || usedDefault) return false;
    wchar_t back = 0;
    if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, b, 1, &back, 1) != 1 || back != w)
        return false;
    out = static_cast<unsigned char>(b[0]);
    return true;
}

wchar_t MapCaseWide(wchar_t w, DWORD flag) {
    wchar_t m = 0;
    return LCMapStringW(LOCALE_INVARIANT, flag, &w, 1, &m, 1) == 1 ? m : w;
}

unsigned char MapCase(UINT cp, wchar_t w, DWORD flag, unsigned char self) {
    unsigned char out;
    return ToByte(cp, MapCaseWide(w, flag), out) ? out : self;
}

// The small letter decomposed, its marks kept.
std::u16string Decomposed(wchar_t w) {
    const wchar_t small = MapCaseWide(w, LCMAP_LOWERCASE);
    wchar_t parts[8];
    int n = FoldStringW(MAP_COMPOSITE, &small, 1, parts, 8);
    if (n <= 0) {
        parts[0] = small;
        n = 1;
    }
    return std::u16string(reinterpret_cast<const char16_t*>(parts), static_cast<std::size_t>(n));
}

std::u16string WithoutMarks(const std::u16string& parts) {
    std::u16string out;
    for (char16_t part : parts) {
        WORD type = 0;
        const wchar_t w = part;
        GetStringTypeW(CT_CTYPE3, &w, 1, &type);
        if (!(type & C3_NONSPACING)) out += part;
    }
    return out;
}

// The letters of a ligature, small; empty for a letter that is none.
std::u16string LigatureLetters(wchar_t w) {
    const wchar_t small = MapCaseWide(w, LCMAP_LOWERCASE);
    wchar_t parts[8];
    const int n = FoldStringW(MAP_EXPAND_LIGATURES, &small, 1, parts, 8);
    if (n <= 1) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(parts), static_cast<std::size_t>(n));
}

} // namespace

bool SystemCharFacts(unsigned codePage, unsigned char c, TCharFacts& facts) {
    const UINT cp = codePage == 0 ? CP_ACP : codePage;
    if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(c))) return false;
    const char b = static_cast<char>(c);
    wchar_t w = 0;
    if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &b, 1, &w, 1) != 1) return false;
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &w, 1, &type)) return false;
    facts.letter = (type & C1_ALPHA) != 0;
    facts.upper = MapCase(cp, w, LCMAP_UPPERCASE, c);
    facts.lower = MapCase(cp, w, LCMAP_LOWERCASE, c);
    if (facts.letter) {
        facts.decomposed = Decomposed(w);
        facts.folded = WithoutMarks(facts.decomposed);
        facts.ligature = LigatureLetters(w);
    }
    return true;
}

} // namespace knv
