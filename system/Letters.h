// What the bytes of a single-byte code page are as letters: for each byte, whether the system
// calls its character a letter, and that letter case-folded with its accents removed (the
// character decomposed and its combining marks dropped), in UTF-16. Asked of the system once per
// byte (Windows' wide functions, ICU natively), so every letter of cp1250, cp1251, cp1252, ...
// counts, not only cp1252's.
#pragma once

#include <array>
#include <string>

namespace knv {

struct TCodePageLetters {
    std::array<bool, 256> letter{};
    // Empty for a byte that is no letter; may be empty for a letter that is only a mark.
    std::array<std::u16string, 256> folded;
};

// codePage 0: the code page the program's texts are in (the system's ANSI code page on Windows,
// 1252 in the native build, as its collation reads them). A byte the code page does not define
// is no letter.
TCodePageLetters LettersOfCodePage(unsigned codePage = 0);

// Letters drawn with a stroke or bar have no decomposition in Unicode ('Ł' is not 'L' plus a
// mark); the folding gives them their base letter all the same, so 'Łódź' folds as 'lodz'.
// Other characters come back unchanged.
char16_t WithoutStroke(char16_t c);

} // namespace knv
