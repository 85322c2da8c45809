// What the system says of each byte of a single-byte code page, in one table: its kind for the
// word rule (letter, digit or separator), its upper and lower case, which letters the list's
// comparison (case ignored) takes as one, and the letter folded to its small form without
// accents. Asked of the system once per byte through UTF-16 (the wide functions on Windows, ICU
// natively), so every letter of cp1250, cp1251, cp1252, ... counts, not only cp1252's.
//
// Case mapping is the same whatever the user's locale: each character's own upper and lower case
// in Unicode, with no language's special rules (an 'i' becomes 'I' under a Turkish locale too).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace knv {

// The word rule of Replace's whole words and of the similar-sources methods: words are runs of
// letters and runs of digits ('0' to '9'); every other byte separates words, and so does a change
// from letters to digits.
enum class TCharKind : std::uint8_t { Separator, Letter, Digit };

struct TCodePageChars {
    std::array<TCharKind, 256> Kind{};
    // The byte of the character's upper or lower case; the byte itself where that case has no
    // single byte of its own in the code page.
    std::array<unsigned char, 256> Upper{}, Lower{};
    // Letters that compare equal with case ignored share one byte here (the lowest of them);
    // every other byte is its own. Filled for the program's code page only, whose texts the
    // list compares; in a table of another code page every byte is its own.
    std::array<unsigned char, 256> Fold{};
    // A letter case-folded with its accents removed (decomposed, its combining marks dropped),
    // in UTF-16: empty for a byte that is no letter, and may be empty for a letter that is only
    // a mark.
    std::array<std::u16string, 256> Folded;
    // A letter written out the way German and Scandinavian records spell it without the letter,
    // small, in UTF-16: a letter that decomposes to a, o or u and a diaeresis (an umlaut) is that
    // letter and 'e' ('\xE4' "ae"), one with a ring above that letter twice ('\xE5' "aa"), a
    // ligature its letters ('\xE6' "ae", '\xDF' "ss"), and 'o' with a stroke "oe". Empty for
    // every other byte.
    std::array<std::u16string, 256> WrittenOut;

    bool IsLetter(unsigned char c) const { return Kind[c] == TCharKind::Letter; }
};

// The table of the program's code page (the system's ANSI code page on Windows, 1252 in the
// native build, as its collation reads them), built on first use; safe from several threads.
const TCodePageChars& AnsiChars();

// The table of any single-byte code page, for tests and the similar-sources folder; 0 is the
// program's code page. A byte the code page does not define is a separator of its own case.
TCodePageChars CharsOfCodePage(unsigned codePage);

inline TCharKind CharKind(unsigned char c) {
    return AnsiChars().Kind[c];
}

// Letters drawn with a stroke or bar have no decomposition in Unicode ('Ł' is not 'L' plus a
// mark); the folding gives them their base letter all the same, so 'Łódź' folds as 'lodz'.
// Other characters come back unchanged.
char16_t WithoutStroke(char16_t c);

// One byte as the system sees it (one per platform): false when the byte is no character of its
// own in the code page (a lead byte, an unassigned one), and then nothing is filled in. upper
// and lower are bytes of the code page; folded, decomposed and ligature are filled for a letter
// only: decomposed is the small letter decomposed with its marks kept, ligature the letters a
// ligature stands for (small; empty for any other letter).
struct TCharFacts {
    bool letter = false;
    unsigned char upper = 0, lower = 0;
    std::u16string folded, decomposed, ligature;
};
bool SystemCharFacts(unsigned codePage, unsigned char c, TCharFacts& facts);

} // namespace knv
