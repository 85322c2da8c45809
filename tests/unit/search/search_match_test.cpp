// The search language: every operator form, invalid mixes, blanks, the a..z-only case step, and
// the two text utilities the matcher is built on.
#include "search/SearchMatch.h"
#include "tests/unit/support/Allocations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace knv;
using namespace std::string_literals;

namespace {

struct MatchCase {
    const char* expr;
    std::string text;
    int32_t expected;
};

// Texts named by the terms they hold: "A C" holds ALPHA and CHARLIE, and so on.
const std::string kNone = "nothing here";
const std::string kA = "ALPHA one";
const std::string kB = "BRAVO two";
const std::string kAB = "ALPHA and BRAVO";
const std::string kAC = "ALPHA with CHARLIE";
const std::string kABD = "ALPHA BRAVO DELTA";
const std::string kACD = "ALPHA CHARLIE DELTA";
const std::string kABCD = "ALPHA BRAVO CHARLIE DELTA";

const MatchCase kMatchCases[] = {
    // Empty and blank expressions match nothing.
    {"", kA, 0},
    {"   ", kA, 0},
    {"\t\r\n", kNone, 0},
    // A single term, inner blanks significant.
    {"alpha", kA, 1},
    {"alpha", kB, 0},
    {"ALPHA ONE", kA, 1},
    {"alpha bravo", kAB, 0},
    {"alpha and bravo", kAB, 1},
    {"  alpha  ", kA, 1},
    // Or.
    {"alpha|bravo|charlie", kA, 1},
    {"alpha|bravo|charlie", kB, 1},
    {"alpha|bravo|charlie", kAC, 1},
    {"bravo|charlie", kNone, 0},
    {"|", kA, 0},
    {" | | ", kA, 0},
    {"|bravo|", kB, 1},
    {"|bravo|", kA, 0},
    // And; empty terms are absent.
    {"alpha&bravo", kAB, 1},
    {"alpha&bravo", kA, 0},
    {"alpha&bravo", kB, 0},
    {"&", kNone, 1},
    {"&&", kA, 1},
    {"alpha&", kA, 1},
    {"alpha&", kB, 0},
    {"&&alpha&&", kA, 1},
    // Not at the start: no term may occur.
    {"^alpha^bravo", kNone, 1},
    {"^alpha^bravo", kA, 0},
    {"^alpha^bravo", kB, 0},
    {"^", kA, 1},
    {"^", kNone, 1},
    {"^^", kA, 1},
    // Not after a first term: the first must occur, no later one may.
    {"alpha^bravo^charlie", kA, 1},
    {"alpha^bravo^charlie", kAB, 0},
    {"alpha^bravo^charlie", kAC, 0},
    {"alpha^bravo^charlie", kB, 0},
    {"alpha^^bravo", kA, 1},
    {"alpha^^bravo", kAB, 0},
    {"alpha^", kA, 1},
    {"alpha^", kB, 0},
    // Both: "^" negates only the first term after it.
    {"alpha&bravo^charlie&delta", kABD, 1},
    {"alpha&bravo^charlie&delta", kABCD, 0},
    {"alpha&bravo^charlie&delta", kAB, 0},
    {"alpha&bravo^charlie&delta", kACD, 0},
    {"alpha^bravo&charlie^delta", kAC, 1},
    {"alpha^bravo&charlie^delta", kACD, 0},
    {"alpha^bravo&charlie^delta", kABCD, 0},
    {"alpha^bravo&charlie^delta", kA, 0},
    {"^alpha&bravo", kB, 1},
    {"^alpha&bravo", kAB, 0},
    {"^alpha&bravo", kNone, 0},
    {"alpha^&bravo", kA, 1},
    {"alpha^&bravo", kAB, 0},
    {"alpha&^bravo", kA, 1},
    {"alpha&^bravo", kAB, 0},
    {"alpha&^bravo", kB, 0},
    // A piece of "&" and blanks only adds no condition.
    {"&^bravo", kA, 1},
    {"&^bravo", kB, 0},
    {"alpha^&", kA, 1},
    {"alpha^&", kB, 0},
    {"^&", kNone, 1},
    {"^ & ^bravo", kB, 0},
    {"^ & ^bravo", kA, 1},
    // "|" mixed with "&" or "^" is invalid for every text, whatever the terms.
    {"alpha|bravo&charlie", kA, -1},
    {"alpha|bravo&charlie", kNone, -1},
    {"alpha|^bravo", kA, -1},
    {"|&", kA, -1},
    {"^|", kNone, -1},
    // Blanks and control characters around operators and at the ends are ignored.
    {"alpha & bravo", kAB, 1},
    {"alpha & bravo", kA, 0},
    {" ^ alpha", kB, 1},
    {" ^ alpha", kA, 0},
    {"\talpha\t|\tbravo\t", kB, 1},
    {"alpha ^ bravo", kA, 1},
    // The subject text is trimmed before the test.
    {"alpha ", "  ALPHA", 1},
    {"alpha one", "alpha   one", 0},
};

TEST(MatchesSearch, ExpressionForms) {
    for (const auto& c : kMatchCases) {
        EXPECT_EQ(MatchesSearch(c.expr, c.text, false), c.expected)
            << "expr [" << c.expr << "] text [" << c.text << "]";
    }
}

struct CaseStepCase {
    std::string expr, text;
    bool matchCase;
    int32_t expected;
};

TEST(MatchesSearch, CaseStepChangesOnlyAToZ) {
    const CaseStepCase cases[] = {
        {"smith", "SMITH", false, 1},
        {"SMITH", "smith", false, 1},
        {"smith", "SMITH", true, 0},
        {"smith", "smith", true, 1},
        {"Smith", "x smith", true, 0},
        // Windows-1252 e acute and E acute: no case step applies to them.
        {"caf\xE9", "CAF\xC9", false, 0},
        {"caf\xC9", "CAF\xC9", false, 1},
        {"caf\xE9", "caf\xE9", false, 1},
        {"\xE9", "\xC9", false, 0},
        // Bytes next to the a..z range are not shifted: '`' is 0x60, '{' is 0x7B.
        {"`", "@", false, 0},
        {"{", "[", false, 0},
        {"a&\xE9", "A \xC9", false, 0},
        {"a|\xE9", "\xC9 a", false, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesSearch(c.expr, c.text, c.matchCase), c.expected)
            << "expr [" << c.expr << "] text [" << c.text << "] matchCase " << c.matchCase;
    }
}

TEST(MatchesSearch, WholeEntryTextsWithSeparatorAndBytesAbove127) {
    // What the search filter hands in: name, the code-3 separator, a 60-character value.
    const std::string entry = "Parish register \xD6sterby"s + '\x03' + std::string(60, ' ');
    EXPECT_EQ(MatchesSearch("register&\xD6STERBY", entry, false), 1);
    EXPECT_EQ(MatchesSearch("\xF6sterby", entry, false), 0);
    // A control character alone trims away to an empty expression.
    EXPECT_EQ(MatchesSearch("\x03", entry, false), 0);
    EXPECT_EQ(MatchesSearch("parish^register", entry, false), 0);
}

TEST(MatchesSearch, SplitsEndAtNulButSingleTermsDoNot) {
    // With operators the terms are split pieces, which end at a NUL; without, the whole
    // expression is the term.
    EXPECT_EQ(MatchesSearch("alpha&x\0zzz"s, "ALPHA X", false), 1);
    EXPECT_EQ(MatchesSearch("alpha&bravo\0^alpha"s, "ALPHA BRAVO", false), 1);
    EXPECT_EQ(MatchesSearch("al\0pha"s, "AL\0PHA"s, false), 1);
    EXPECT_EQ(MatchesSearch("al\0pha"s, "ALPHA", false), 0);
    // The mix check counts operators over the whole expression.
    EXPECT_EQ(MatchesSearch("alpha|bravo\0&"s, "ALPHA", false), -1);
}

struct CountCase {
    std::string sep, text;
    int expected;
};

TEST(CountOccurrences, OverlappingCaseFoldedFinds) {
    const CountCase cases[] = {
        {"aa", "aaa", 2},   {"aa", "aaaa", 3},      {"a", "banana", 3}, {"ana", "banana", 2},
        {"&", "a&b&&c", 3}, {"x", "abc", 0},        {"", "abc", 0},     {"abc", "", 0},
        {"", "", 0},        {"ab", "AbaB", 2},      {"AB", "abab", 2},  {"\xE9", "\xC9\xE9", 1},
        {"abcd", "abc", 0}, {"a\0"s, "a\0a\0"s, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountOccurrences(c.sep, c.text), c.expected)
            << "sep [" << c.sep << "] text [" << c.text << "]";
    }
}

struct SplitCase {
    char sep;
    std::string text;
    bool trim;
    std::vector<std::string> expected;
};

TEST(SplitToList, PiecesBetweenSeparators) {
    const SplitCase cases[] = {
        {'&', "a&b&c", true, {"a", "b", "c"}},
        {'&', " a & b ", true, {"a", "b"}},
        {'&', " a & b ", false, {" a ", " b "}},
        {'&', "&a&&b&", true, {"a", "b"}},
        {'&', "&a&&b&", false, {"a", "b"}},
        {'&', "a& &b", true, {"a", "b"}},
        {'&', "a& &b", false, {"a", " ", "b"}},
        {'&', "\t\x01x\x1F&y", true, {"x", "y"}},
        {'&', "", true, {}},
        {'&', "&&&", false, {}},
        {'&', "abc", false, {"abc"}},
        {'&', "a&b\0&c"s, true, {"a", "b"}},
        {'&', "\0a&b"s, true, {}},
        {'^', "x^y&z", true, {"x", "y&z"}},
        {'|', "\xE9|\xC9", true, {"\xE9", "\xC9"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list{"left over"};
        SplitToList(c.sep, c.text, c.trim, &list);
        EXPECT_EQ(list, c.expected) << "text [" << c.text << "] trim " << c.trim;
    }
}

// With no list there is nothing to fill: the call makes nothing (no piece is allocated, where the
// same text with a list makes its pieces) and returns without an error.
TEST(SplitToList, WithoutAListDoesNothing) {
    for (const char* text : {"a piece long enough to be allocated&another one as long", "&&", ""}) {
        SCOPED_TRACE(text);
        std::vector<std::string> list;
        long withList = 0, without = 0;
        {
            const knv::test::TAllocationWatch watch;
            SplitToList('&', text, true, &list);
            withList = watch.Count();
        }
        {
            const knv::test::TAllocationWatch watch;
            SplitToList('&', text, true, nullptr);
            without = watch.Count();
        }
        EXPECT_EQ(without, 0);
        EXPECT_EQ(withList > 0, !list.empty());
    }
}

} // namespace
