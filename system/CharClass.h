// What the system says of each byte of the ANSI code page: letter or not, its upper and lower
// case, and which letters the list's comparison (case ignored) takes as one. Asked once per byte
// through UTF-16 (the wide functions on Windows, ICU natively) and kept in a table.
#pragma once

#include <array>

namespace knv {

struct TAnsiChars {
    std::array<bool, 256> Letter{};
    // The byte of the character's upper or lower case; the byte itself where that case has no
    // single byte of its own in the code page.
    std::array<unsigned char, 256> Upper{}, Lower{};
    // Letters that compare equal with case ignored share one byte here (the lowest of them);
    // every other byte is its own.
    std::array<unsigned char, 256> Fold{};
};

// The table of the system's code page, built on first use; safe to call from several threads.
const TAnsiChars& AnsiChars();

// The word rule of the similar-sources methods: words are runs of letters and runs of digits
// ('0' to '9'); every other byte separates words, and so does a change from letters to digits.
enum class TWordKind { Separator, Letter, Digit };
inline TWordKind WordKind(unsigned char c) {
    if (c >= '0' && c <= '9') return TWordKind::Digit;
    return AnsiChars().Letter[c] ? TWordKind::Letter : TWordKind::Separator;
}

// One byte as the system sees it (one per platform): false when the byte is no character of its
// own (a lead byte, an unassigned one), and then nothing is filled in.
struct TCharFacts {
    bool letter = false;
    unsigned char upper = 0, lower = 0;
};
bool SystemCharFacts(unsigned char c, TCharFacts& facts);

} // namespace knv
