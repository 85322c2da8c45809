// The locale-aware comparison: the same table of cases holds for the ICU and the Windows
// implementation, and sort keys order texts exactly as the comparison does.
#include <gtest/gtest.h>

#include <string>

#include "system/Collation.h"

namespace knv {
namespace {

// NotEqual asks only that the two texts differ and leaves open which comes first; the other three
// fix the sign of the result.
enum class Expect { Less, Equal, Greater, NotEqual };

struct TCase {
    const char* a;
    const char* b;
    bool matchCase;
    Expect expect;
};

// Texts are Windows-1252: \xE9 is e acute, \xC9 E acute, \x8A S caron, \x9A s caron.
const TCase Cases[] = {
    {"Smith", "SMITH", false, Expect::Equal},
    {"Smith", "smith", false, Expect::Equal},
    {"Smith", "Smith ", false, Expect::Less},
    {" Smith", "Smith", false, Expect::NotEqual},
    {"caf\xE9", "CAF\xC9", false, Expect::Equal},
    {"cafe", "caf\xE9", false, Expect::NotEqual},
    {"\x8A"
     "a",
     "\x9A"
     "A",
     false, Expect::Equal},
    {"a", "b", false, Expect::Less},
    {"a", "B", false, Expect::Less},
    {"B", "a", false, Expect::Greater},
    {"abc", "ab", false, Expect::Greater},
    {"", "a", false, Expect::Less},
    {"", "", false, Expect::Equal},
    {"St. Mary", "St Mary", false, Expect::NotEqual},
    {"co-op", "coop", false, Expect::NotEqual},
    {"O'Neill", "ONeill", false, Expect::NotEqual},
    {"a b", "ab", false, Expect::NotEqual},
    {"Smith\x03", "SMITH\x03", false, Expect::Equal},
    {"Smith\x03", "Smith \x03", false, Expect::NotEqual},
    {"Smith", "SMITH", true, Expect::NotEqual},
    {"Smith", "Smith", true, Expect::Equal},
    {"a", "B", true, Expect::Less},
};

// Reduces a comparison result to -1, 0 or 1, since only its sign has a meaning: 7 gives 1 - 0 = 1,
// and -3 gives 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Collation, CompareAndSortKeysFollowTheTable) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "' matchCase " +
                     (c.matchCase ? "on" : "off"));
        int r = Sign(CompareLocale(c.a, c.b, c.matchCase));
        int back = Sign(CompareLocale(c.b, c.a, c.matchCase));
        // Swapping the texts must turn the sign round. For NotEqual rows this is the one check on
        // direction: whichever text comes first has to do so both ways.
        EXPECT_EQ(r, -back);
        switch (c.expect) {
        case Expect::Less:
            EXPECT_EQ(r, -1);
            break;
        case Expect::Equal:
            EXPECT_EQ(r, 0);
            break;
        case Expect::Greater:
            EXPECT_EQ(r, 1);
            break;
        case Expect::NotEqual:
            EXPECT_NE(r, 0);
            break;
        }
        std::string ka = LocaleSortKey(c.a, c.matchCase);
        std::string kb = LocaleSortKey(c.b, c.matchCase);
        // The keys are compared as plain bytes over their full length, which must give the sign
        // the comparison gave, 0 for equal texts included.
        EXPECT_EQ(Sign(ka.compare(kb)), r);
    }
}

// No expected order is written down here, only that both ways of ordering agree, so a text can be
// added without working out its place. The 20 texts make 400 ordered pairs for each case setting,
// each text against itself among them.
TEST(Collation, SortKeysAgreeWithCompareOnEveryPair) {
    // Every pair of a mixed set: sort-key order must be the comparison's order, both ways.
    const std::string texts[] = {"Smith",   "SMITH",   "Smith ",   "smith.",      "Smyth",
                                 "caf\xE9", "cafe",    "Caf\xC9 ", "Z\xFCrich",   "Zurich",
                                 "",        " ",       "1881",     "Census 1881", "census,1881",
                                 "O'Neill", "o'neill", "\x80 5",   "a\x03",       "A\x03 b"};
    for (bool matchCase : {false, true}) {
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                SCOPED_TRACE("'" + a + "' vs '" + b + "'");
                int r = Sign(CompareLocale(a, b, matchCase));
                int k = Sign(LocaleSortKey(a, matchCase).compare(LocaleSortKey(b, matchCase)));
                EXPECT_EQ(r, k);
            }
        }
    }
}

// Text and suffix are passed separately, yet the result must be the key of the joined text, not
// two keys put side by side. "Smith" with "\x03" has to give the key of "Smith\x03". The empty
// text and empty suffix cover the ends, and the runs of 60 and 300 letters cover longer input.
TEST(Collation, KeyWithSuffixIsTheKeyOfTheJoinedText) {
    // Appended after what out holds already, equal to the key of the two texts joined.
    const std::string texts[] = {"",
                                 "Smith",
                                 "SMITH ",
                                 "caf\xE9",
                                 "\x8A"
                                 "a",
                                 "O'Neill",
                                 std::string(60, 'x'),
                                 std::string(300, 'y')};
    const std::string suffixes[] = {"", "\x03", "=", " b", "\xC9"};
    for (bool matchCase : {false, true}) {
        for (const std::string& text : texts) {
            for (const std::string& suffix : suffixes) {
                SCOPED_TRACE("'" + text + "' + '" + suffix + "'");
                // Bytes already in the output must survive, so the expected value is "held"
                // followed by the key; a function that cleared or overwrote the string would fail
                // here.
                std::string out = "held";
                AppendLocaleSortKey(text, suffix, matchCase, out);
                EXPECT_EQ(out, "held" + LocaleSortKey(text + suffix, matchCase));
            }
        }
    }
}

} // namespace
} // namespace knv
