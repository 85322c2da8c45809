// The comparison reads the bytes in the system's ANSI code page (1252 under Wine here) for any
// user locale: bytes that are one letter in two cases only in the locale's own code page stay
// different texts with different sort keys; for U.S. English nothing changes.
#include "system/Collation.h"
#include "system/CollationInLocale_win.h"
#include "toolkit/win32/CodePageNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

using namespace knv;

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int KeyOrder(LCID lcid, const std::string& a, const std::string& b) {
    return Sign(SortKeyInLocale(lcid, a, false).compare(SortKeyInLocale(lcid, b, false)));
}

struct Pair {
    const char* what;
    LCID locale;
    std::string a, b;
    bool equal;
};

TEST(CodePage, TextsAreReadInTheSystemCodePageForEveryUserLocale) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases below are written for a cp1252 system";
    const Pair pairs[] = {
        // cp1250 reads 0xA3/0xB3 as one letter in two cases; cp1252 as two signs.
        {"Polish: pound sign and superscript three", 0x0415, "Zeta \xA3", "Zeta \xB3", false},
        {"Czech: the same bytes", 0x0405, "Zeta \xA3", "Zeta \xB3", false},
        // cp1251: 0xA8/0xB8 are a capital and small letter; cp1252: diaeresis and cedilla.
        {"Russian: diaeresis and cedilla", 0x0419, "Kirk \xA8", "Kirk \xB8", false},
        // cp1253: 0xA2/0xDC are a capital and small letter; cp1252: cent sign and U umlaut.
        {"Greek: cent sign and U umlaut", 0x0408, "\xA2ris", "\xDCris", false},
        {"Polish: letter case is still ignored", 0x0415, "ZETA \xC9", "zeta \xE9", true},
        {"Polish: Latin letters as before", 0x0415, "Smith", "SMITH", true},
        {"U.S. English: the bytes 0xA3 and 0xB3", 0x0409, "Zeta \xA3", "Zeta \xB3", false},
        {"U.S. English: case ignored", 0x0409, "caf\xE9", "CAF\xC9", true},
        {"U.S. English: accents count", 0x0409, "cafe", "caf\xE9", false},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        const int order = Sign(CompareInLocale(p.locale, p.a, p.b, false));
        EXPECT_EQ(order == 0, p.equal);
        EXPECT_EQ(SortKeyInLocale(p.locale, p.a, false) == SortKeyInLocale(p.locale, p.b, false),
                  p.equal);
        EXPECT_EQ(KeyOrder(p.locale, p.a, p.b), order);
        EXPECT_EQ(Sign(CompareInLocale(p.locale, p.a, p.b, true)) == 0, p.a == p.b);
    }
}

// For U.S. English on a cp1252 system the comparison and its sort keys give what
// CompareStringA gave: every byte alone and after a letter, and some words.
TEST(CodePage, UsEnglishOrderIsTheSameAsBefore) {
    std::vector<std::string> texts = {"",
                                      "Smith",
                                      "smith ",
                                      "Sm-ith",
                                      "Sm'ith",
                                      "Stra\xDF"
                                      "e",
                                      "Strasse",
                                      "\xC6on",
                                      "AEon",
                                      "\x8C"
                                      "uvre",
                                      "oeuvre",
                                      "10",
                                      "9"};
    for (int b = 1; b < 256; ++b) {
        texts.push_back(std::string(1, static_cast<char>(b)));
        texts.push_back("a" + std::string(1, static_cast<char>(b)));
    }
    for (bool matchCase : {false, true}) {
        const DWORD flags = matchCase ? 0 : NORM_IGNORECASE;
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                const int before =
                    CompareStringA(0x0409, flags, a.data(), static_cast<int>(a.size()), b.data(),
                                   static_cast<int>(b.size())) -
                    CSTR_EQUAL;
                ASSERT_EQ(Sign(CompareInLocale(0x0409, a, b, matchCase)), Sign(before))
                    << "'" << a << "' '" << b << "' case " << matchCase;
                ASSERT_EQ(Sign(SortKeyInLocale(0x0409, a, matchCase)
                                   .compare(SortKeyInLocale(0x0409, b, matchCase))),
                          Sign(before))
                    << "'" << a << "' '" << b << "' case " << matchCase;
            }
        }
    }
    // The program's own entry points use the user's default locale, U.S. English here.
    EXPECT_EQ(CompareLocale("Zeta \xA3", "Zeta \xB3", false),
              CompareInLocale(0x0409, "Zeta \xA3", "Zeta \xB3", false));
    EXPECT_EQ(LocaleSortKey("caf\xE9", false), SortKeyInLocale(0x0409, "CAF\xC9", false));
}

TEST(CodePage, LongTextsAreComparedWhole) {
    const std::string a(1000, 'x'), b = std::string(999, 'x') + "\xA3",
                                    c = std::string(999, 'X') + "\xB3";
    EXPECT_NE(CompareInLocale(0x0415, b, c, false), 0);
    EXPECT_TRUE(SortKeyInLocale(0x0415, b, false) != SortKeyInLocale(0x0415, c, false));
    EXPECT_EQ(CompareInLocale(0x0415, a, std::string(1000, 'X'), false), 0);
}

TEST(CodePage, MultiByteSystemCodePagesAreNamedInANotice) {
    struct {
        UINT cp;
        bool notice;
    } cases[] = {{1252, false}, {1250, false}, {1251, false}, {65001, true}, {932, true}};
    for (const auto& c : cases) {
        const std::string text = win32::MultiByteCodePageNotice(c.cp);
        EXPECT_EQ(!text.empty(), c.notice) << c.cp;
        if (c.notice) {
            EXPECT_NE(text.find("(" + std::to_string(c.cp) + ")"), std::string::npos);
        }
    }
}

} // namespace
