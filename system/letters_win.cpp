// The letters of a code page through the system: each byte widened with MultiByteToWideChar,
// C1_ALPHA for a letter, LCMapStringW for the small letter and FoldStringW(MAP_COMPOSITE) for
// the decomposition, whose non-spacing marks (C3_NONSPACING) are dropped.
#include "system/Letters.h"

#include <windows.h>

namespace knv {

TCodePageLetters LettersOfCodePage(unsigned codePage) {
    const UINT cp = codePage == 0 ? CP_ACP : codePage;
    TCodePageLetters out;
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wide[2];
        if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2) != 1) continue;
        WORD type = 0;
        if (!GetStringTypeW(CT_CTYPE1, wide, 1, &type) || !(type & C1_ALPHA)) continue;
        out.letter[static_cast<std::size_t>(b)] = true;
        wchar_t small[4];
        int n = LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, wide, 1, small, 4);
        if (n != 1) small[0] = wide[0];
        wchar_t parts[8];
        n = FoldStringW(MAP_COMPOSITE, small, 1, parts, 8);
        if (n <= 0) {
            parts[0] = small[0];
            n = 1;
        }
        WORD marks[8] = {};
        GetStringTypeW(CT_CTYPE3, parts, n, marks);
        std::u16string& f = out.folded[static_cast<std::size_t>(b)];
        for (int k = 0; k < n; ++k)
            if (!(marks[k] & C3_NONSPACING)) f += WithoutStroke(static_cast<char16_t>(parts[k]));
    }
    return out;
}

} // namespace knv
