// The code page's characters as one table: each byte's kind, its case, its folded letter, in
// code pages given explicitly, and the case mapping that is the same whatever the locale.
#include <gtest/gtest.h>

#include <string>

#include "system/CodePageChars.h"

namespace knv {
namespace {

std::string Hex(unsigned c) {
    static const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

TEST(CodePageChars, EachByteHasItsKindAndCaseInItsCodePage) {
    struct {
        unsigned codePage;
        unsigned char byte;
        TCharKind kind;
        unsigned char upper, lower;
        const char16_t* folded;
    } cases[] = {
        {1252, 'a', TCharKind::Letter, 'A', 'a', u"a"},
        {1252, 'Q', TCharKind::Letter, 'Q', 'q', u"q"},
        {1252, '7', TCharKind::Digit, '7', '7', u""},
        {1252, '-', TCharKind::Separator, '-', '-', u""},
        {1252, ' ', TCharKind::Separator, ' ', ' ', u""},
        {1252, 0xE9, TCharKind::Letter, 0xC9, 0xE9, u"e"}, // e acute
        {1252, 0xC9, TCharKind::Letter, 0xC9, 0xE9, u"e"}, // E acute
        {1252, 0xFF, TCharKind::Letter, 0x9F, 0xFF, u"y"}, // y diaeresis, upper case at 0x9F
        {1252, 0xDF, TCharKind::Letter, 0xDF, 0xDF,
         u"\u00DF"},                                         // sharp s has no one-byte upper case
        {1252, 0xD7, TCharKind::Separator, 0xD7, 0xD7, u""}, // multiplication sign
        {1250, 0xA3, TCharKind::Letter, 0xA3, 0xB3, u"l"},   // L with stroke
        {1250, 0xB3, TCharKind::Letter, 0xA3, 0xB3, u"l"},   // l with stroke
        {1250, 0x8A, TCharKind::Letter, 0x8A, 0x9A, u"s"},   // S caron
        {1251, 0xFF, TCharKind::Letter, 0xDF, 0xFF, u"\u044F"}, // ya
        {1251, 0xC0, TCharKind::Letter, 0xC0, 0xE0, u"\u0430"}, // A
        // In the Turkish code page too, 'i' and 'I' are each other's case.
        {1254, 'i', TCharKind::Letter, 'I', 'i', u"i"},
        {1254, 'I', TCharKind::Letter, 'I', 'i', u"i"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.codePage) + ", byte " + Hex(c.byte));
        const TCodePageChars t = CharsOfCodePage(c.codePage);
        EXPECT_EQ(static_cast<int>(t.Kind[c.byte]), static_cast<int>(c.kind));
        EXPECT_EQ(Hex(t.Upper[c.byte]), Hex(c.upper));
        EXPECT_EQ(Hex(t.Lower[c.byte]), Hex(c.lower));
        EXPECT_EQ(t.Folded[c.byte], std::u16string(c.folded));
    }
}

// Letters written out as records spell them without the letter, from the system's decomposition
// and ligatures: in either case, in the code pages that have them; no other letter is, not even
// one with a diaeresis other than a, o and u.
TEST(CodePageChars, UmlautsAndLigaturesAreWrittenOut) {
    struct {
        unsigned codePage;
        unsigned char byte;
        const char16_t* written;
    } cases[] = {
        {1252, 0xE4, u"ae"}, {1252, 0xC4, u"ae"}, // a and A diaeresis
        {1252, 0xF6, u"oe"}, {1252, 0xD6, u"oe"}, {1252, 0xFC, u"ue"}, {1252, 0xDC, u"ue"},
        {1252, 0xDF, u"ss"},                      // sharp s
        {1252, 0xE6, u"ae"}, {1252, 0xC6, u"ae"}, // ae ligature
        {1252, 0xF8, u"oe"}, {1252, 0xD8, u"oe"}, // o with stroke
        {1252, 0xE5, u"aa"}, {1252, 0xC5, u"aa"}, // a with ring
        {1252, 0x9C, u"oe"},                      // oe ligature
        {1252, 0xE9, u""},   {1252, 'a', u""},    {1252, '1', u""},    {1252, ' ', u""},
        {1252, 0xEB, u""},   {1252, 0xCB, u""},   {1252, 0xEF, u""}, // e, E, i diaeresis
        {1252, 0xFF, u""},                                           // y diaeresis
        {1250, 0xE4, u"ae"}, {1250, 0xF6, u"oe"}, // cp1250 has the German umlauts
        {1250, 0xB3, u""},                        // l with stroke stands for no umlaut
        {1251, 0xB8, u""},                        // Cyrillic yo: a diaeresis, but no letter a to z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.codePage) + ", byte " + Hex(c.byte));
        EXPECT_EQ(CharsOfCodePage(c.codePage).WrittenOut[c.byte], std::u16string(c.written));
    }
}

// In a double-byte code page a lead byte is no character of its own: it separates words and
// keeps its case; the single bytes around it are read as usual.
TEST(CodePageChars, LeadBytesOfADoubleByteCodePageAreNoLetters) {
    const TCodePageChars t = CharsOfCodePage(932);
    for (unsigned char lead : {0x81, 0x82, 0x88, 0x9F, 0xE0, 0xEA}) {
        SCOPED_TRACE(Hex(lead));
        EXPECT_EQ(t.Kind[lead], TCharKind::Separator);
        EXPECT_EQ(t.Upper[lead], lead);
        EXPECT_EQ(t.Lower[lead], lead);
    }
    EXPECT_EQ(t.Kind['a'], TCharKind::Letter);
    EXPECT_EQ(t.Upper['a'], 'A');
    EXPECT_EQ(t.Kind['5'], TCharKind::Digit);
}

// The program's own table: the letters the list's comparison takes as one (case ignored, accents
// kept) share their fold byte; the case mapping is the code page's own.
TEST(CodePageChars, TheProgramsTableFoldsAsTheListCompares) {
    const TCodePageChars& t = AnsiChars();
    EXPECT_EQ(t.Fold['a'], t.Fold['A']);
    EXPECT_EQ(t.Fold[0xE9], t.Fold[0xC9]);
    EXPECT_NE(t.Fold['e'], t.Fold[0xE9]);
    EXPECT_NE(t.Fold['a'], t.Fold['b']);
    EXPECT_EQ(t.Fold['-'], '-');
    EXPECT_EQ(t.Upper['i'], 'I');
    EXPECT_EQ(CharKind('x'), TCharKind::Letter);
    EXPECT_EQ(CharKind('0'), TCharKind::Digit);
    EXPECT_EQ(CharKind(','), TCharKind::Separator);
}

} // namespace
} // namespace knv
