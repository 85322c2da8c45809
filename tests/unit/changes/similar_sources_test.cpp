// The three grouping methods: words by the code page's letters (cp1250 and cp1251 under an
// explicit code page), accents and case folded, numbers that keep texts apart, the n-gram size
// and the edit distance (checked against comparing every pair), and the order of the groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/SimilarSources.h"
#include "tests/unit/edits/EditsFixture.h"

using namespace knv;
using namespace knv::test;

namespace {

using Groups = std::vector<std::vector<std::string>>;

struct Case {
    const char* what;
    TSimilarMethod method;
    int size;
    unsigned codePage;
    std::vector<std::pair<std::string, int>> entries; // name and count, in list order
    Groups groups;                                    // names of each group, in group order
};

void Load(TStringListEx& list, const std::vector<std::pair<std::string, int>>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.first);
    FillSources(list, names);
    for (std::size_t i = 0; i < entries.size(); ++i)
        list.SetObject(static_cast<int>(i), entries[i].second);
}

std::vector<int> All(const TStringListEx& list) {
    std::vector<int> v(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        v[static_cast<std::size_t>(i)] = i;
    return v;
}

Groups Named(const TStringListEx& list, const std::vector<TSimilarGroup>& groups) {
    Groups out;
    for (const TSimilarGroup& g : groups) {
        out.emplace_back();
        for (int i : g.Entries)
            out.back().push_back(list.EntryName(i));
    }
    return out;
}

constexpr auto FP = TSimilarMethod::Fingerprint;
constexpr auto NG = TSimilarMethod::NgramFingerprint;
constexpr auto ED = TSimilarMethod::EditDistance;

TEST(SimilarGroups, EachMethodGroupsTheTextsOfATable) {
    const std::string sixty = std::string(27, 'a') + " " + std::string(32, 'b');
    const std::string sixtyTurned = std::string(32, 'B') + "," + std::string(27, 'A');
    const Case cases[] = {
        {"word order, case, punctuation",
         FP,
         0,
         1252,
         {{"Census 1900", 3}, {"1900 Census", 1}, {"census, 1900.", 1}, {"Parish", 1}},
         {{"Census 1900", "1900 Census", "census, 1900."}}},
        {"numbers in another order",
         FP,
         0,
         1252,
         {{"Book 3, Page 12", 1}, {"Book 12, Page 3", 1}},
         {}},
        {"another number",
         FP,
         0,
         1252,
         {{"Death Certificate #12", 1}, {"Death Certificate #13", 1}},
         {}},
        {"a number fewer", FP, 0, 1252, {{"Vol 1 p 1", 1}, {"Vol 1 p", 1}}, {}},
        {"accents and case",
         FP,
         0,
         1252,
         {{"M\xFCller", 1}, {"Muller", 2}, {"M\xDCLLER", 1}, {"Mu ller", 1}},
         {{"M\xFCller", "Muller", "M\xDCLLER"}}},
        {"repeated words",
         FP,
         0,
         1252,
         {{"Bible Bible family", 1}, {"Family Bible", 1}},
         {{"Bible Bible family", "Family Bible"}}},
        {"no letter and no digit is never grouped",
         FP,
         0,
         1252,
         {{"   ", 1}, {"...", 1}, {"-", 1}, {"", 1}},
         {}},
        {"digits alone",
         FP,
         0,
         1252,
         {{"1900", 1}, {"(1900)", 1}, {"1901", 1}},
         {{"1900", "(1900)"}}},
        {"60 characters", FP, 0, 1252, {{sixty, 1}, {sixtyTurned, 1}}, {{sixty, sixtyTurned}}},
        {"largest record count first, ties by first entry",
         FP,
         0,
         1252,
         {{"x y", 1}, {"p q", 2}, {"y x", 1}, {"q p", 1}, {"m n", 1}, {"n m", 2}},
         {{"p q", "q p"}, {"m n", "n m"}, {"x y", "y x"}}},
        // cp1250: Ł ł Ś ś Ž ž and the others are letters, folded to their base letters.
        {"cp1250 letters",
         FP,
         0,
         1250,
         {{"\xA3\xF3"
           "d\x9F",
           1},
          {"Lodz", 1},
          {"Wa\xB3"
           "brzych",
           1},
          {"walbrzych", 1},
          {"\x8Cl\xB9sk", 1},
          {"SLASK", 1},
          {"\x8E"
           "abka",
           1},
          {"\x9E"
           "abka",
           1}},
         {{"\xA3\xF3"
           "d\x9F",
           "Lodz"},
          {"Wa\xB3"
           "brzych",
           "walbrzych"},
          {"\x8Cl\xB9sk", "SLASK"},
          {"\x8E"
           "abka",
           "\x9E"
           "abka"}}},
        // The same bytes in cp1252 are signs (0xB3 superscript three, 0x9F Y diaeresis).
        {"the same bytes in cp1252",
         FP,
         0,
         1252,
         {{"Wa\xB3"
           "brzych",
           1},
          {"walbrzych", 1}},
         {}},
        // cp1251: Cyrillic letters in two cases; yo folds to ye (a decomposed accent).
        {"cp1251 letters",
         FP,
         0,
         1251,
         {{"\xCF\xE5\xF2\xF0\xEE\xE2", 1},
          {"\xEF\xE5\xF2\xF0\xEE\xE2", 1},
          {"\xB8\xEB\xEA\xE0", 1},
          {"\xE5\xEB\xEA\xE0", 1}},
         {{"\xCF\xE5\xF2\xF0\xEE\xE2", "\xEF\xE5\xF2\xF0\xEE\xE2"},
          {"\xB8\xEB\xEA\xE0", "\xE5\xEB\xEA\xE0"}}},
        {"cp1251 bytes in cp1252",
         FP,
         0,
         1252,
         {{"\xB8\xEB\xEA\xE0", 1}, {"\xE5\xEB\xEA\xE0", 1}},
         {}},
        {"n-grams: words run together",
         NG,
         2,
         1252,
         {{"Parish register", 1}, {"Parishregister", 2}, {"PARISH-REGISTER", 1}, {"Register", 1}},
         {{"Parish register", "Parishregister", "PARISH-REGISTER"}}},
        {"n-grams: numbers", NG, 2, 1252, {{"Book 3 Page 12", 1}, {"Book 12 Page 3", 1}}, {}},
        {"n-grams of 1", NG, 1, 1252, {{"abc", 1}, {"cab", 1}}, {{"abc", "cab"}}},
        {"n-grams of 2", NG, 2, 1252, {{"abc", 1}, {"cab", 1}}, {}},
        {"n-grams: shorter than the size",
         NG,
         3,
         1252,
         {{"ab", 1}, {"a-b", 1}, {"ba", 1}},
         {{"ab", "a-b"}}},
        {"n-grams: blanks only", NG, 2, 1252, {{"  ", 1}, {" ", 1}}, {}},
        {"edit distance 1, joined through a chain",
         ED,
         1,
         1252,
         {{"abcd", 1}, {"abcx", 1}, {"abyx", 1}, {"zzzz", 1}},
         {{"abcd", "abcx", "abyx"}}},
        {"edit distance: case, accents, punctuation",
         ED,
         1,
         1252,
         {{"Smith", 1}, {"SMYTH.", 1}, {"Sm\xEFthe", 1}},
         {{"Smith", "SMYTH.", "Sm\xEFthe"}}},
        {"edit distance: numbers keep texts apart",
         ED,
         1,
         1252,
         {{"Smith 12", 1}, {"Smyth 13", 1}, {"Smyth 12", 1}, {"Vol 1 p 1", 1}, {"Vol 1 p", 1}},
         {{"Smith 12", "Smyth 12"}}},
        {"edit distance 1 and 2", ED, 1, 1252, {{"Johnson", 1}, {"Jonsen", 1}}, {}},
        {"edit distance 2", ED, 2, 1252, {{"Johnson", 1}, {"Jonsen", 1}}, {{"Johnson", "Jonsen"}}},
        {"edit distance 3",
         ED,
         3,
         1252,
         {{"Johnson", 1}, {"Jansen", 1}, {"Jon", 1}},
         {{"Johnson", "Jansen"}}},
        {"edit distance: short texts",
         ED,
         2,
         1252,
         {{"a", 1}, {"b", 1}, {"xyz", 1}, {"...", 1}},
         {{"a", "b"}}},
        {"edit distance: digits alone",
         ED,
         1,
         1252,
         {{"1900", 1}, {"1900.", 1}, {"(1901)", 1}},
         {{"1900", "1900."}}},
        {"edit distance: cp1250",
         ED,
         1,
         1250,
         {{"\xA3\xF3"
           "d\x9F",
           1},
          {"Lodzi", 1}},
         {{"\xA3\xF3"
           "d\x9F",
           "Lodzi"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        Load(list, c.entries);
        const TTextFolder folder(c.codePage);
        std::vector<TSimilarGroup> groups;
        ASSERT_TRUE(FindSimilarGroups(list, All(list), c.method, c.size, folder, groups));
        EXPECT_EQ(Named(list, groups), c.groups);
        for (const TSimilarGroup& g : groups) {
            std::int64_t records = 0;
            for (int i : g.Entries)
                records += list.CountOf(i);
            EXPECT_EQ(g.Records, records);
        }
    }
}

// A name in the list ends at its first byte 3 (the separator), so keys are checked on their own
// for texts that hold it.
TEST(SimilarKey, Byte3AndControlCharactersSeparateWords) {
    const TTextFolder folder(1252);
    for (TSimilarMethod m : {FP, NG, ED}) {
        SCOPED_TRACE(static_cast<int>(m));
        EXPECT_EQ(SimilarKey(folder,
                             std::string("ab\x03"
                                         "cd"),
                             m, 1),
                  SimilarKey(folder, "ab cd", m, 1));
        EXPECT_EQ(SimilarKey(folder, "ab\tcd\x01", m, 1), SimilarKey(folder, "ab cd", m, 1));
        EXPECT_EQ(SimilarKey(folder, std::string("\x03\x01 \t"), m, 1), "");
    }
    EXPECT_NE(SimilarKey(folder, "ab cd", ED, 1), SimilarKey(folder, "abcd", ED, 1));
    EXPECT_EQ(SimilarKey(folder, "ab cd", NG, 1), SimilarKey(folder, "abcd", NG, 1));
}

// The n-gram key is the size, then each distinct n letters of the folded words, in byte order:
// checked against building it from the words directly, for sizes up to and past eight and texts
// with more grams than a short text has.
TEST(SimilarKey, NgramKeyIsTheSortedDistinctGrams) {
    const TTextFolder folder(1252);
    std::mt19937 random(7);
    const std::string alphabet = "abAB \xE9\xC9\xFF\xDF\xF8z1.";
    for (int size = 1; size <= 10; ++size) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 200; ++round) {
            std::string text;
            const int length = static_cast<int>(random() % 100);
            for (int k = 0; k < length; ++k)
                text += alphabet[random() % alphabet.size()];
            TTextFolder::TWords words;
            folder.Split(text, words);
            const std::string& letters = words.letters;
            const auto n = static_cast<std::size_t>(size);
            std::string expected;
            if (letters.empty() && words.digits.empty()) {
                ASSERT_EQ(SimilarKey(folder, text, NG, size), "") << text;
                continue;
            }
            if (letters.size() <= n) {
                expected = static_cast<char>(letters.size()) + letters;
            } else {
                std::vector<std::string> grams;
                for (std::size_t k = 0; k + n <= letters.size(); ++k)
                    grams.push_back(letters.substr(k, n));
                std::sort(grams.begin(), grams.end());
                grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
                expected = std::string(1, static_cast<char>(n));
                for (const std::string& g : grams)
                    expected += g;
            }
            // The digit runs follow, after two zero bytes.
            const std::string key = SimilarKey(folder, text, NG, size);
            ASSERT_EQ(key.substr(0, expected.size()), expected) << text;
            ASSERT_EQ(key.substr(expected.size(), 2), std::string("\0\0", 2)) << text;
        }
    }
}

TEST(SimilarGroups, OnlyTheGivenEntriesAreGrouped) {
    TStringListEx list;
    Load(list, {{"Census 1900", 1}, {"1900 Census", 1}, {"census 1900", 1}, {"Other", 1}});
    const TTextFolder folder(1252);
    std::vector<TSimilarGroup> groups;
    ASSERT_TRUE(FindSimilarGroups(list, {2, 0}, FP, 0, folder, groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Entries, (std::vector<int>{0, 2}));
}

TEST(SimilarGroups, ProgressCanStopTheGroupingAndNothingIsGiven) {
    TStringListEx list;
    Load(list, {{"Census 1900", 1}, {"1900 Census", 1}});
    const TTextFolder folder(1252);
    for (TSimilarMethod m : {FP, NG, ED}) {
        std::vector<TSimilarGroup> groups(1);
        std::vector<int> seen;
        EXPECT_FALSE(FindSimilarGroups(list, All(list), m, 1, folder, groups, [&](int percent) {
            seen.push_back(percent);
            return false;
        }));
        EXPECT_EQ(groups.size(), 1u); // left as it was
        EXPECT_EQ(seen, std::vector<int>{0});
    }
}

TEST(BoundedEditDistance, CountsEditsUpToTheLimit) {
    const struct {
        std::string a, b;
        int limit, expected;
    } cases[] = {
        {"kitten", "sitting", 3, 3}, {"kitten", "sitting", 2, 3}, {"", "abc", 3, 3},
        {"", "abcd", 3, 4},          {"abc", "abc", 1, 0},        {"abc", "acb", 1, 2},
        {"abc", "acb", 2, 2},        {"abcdef", "bcdefa", 2, 2},  {"abcdef", "abcdefxyz", 2, 3},
        {"xabc", "abc", 1, 1},       {"abcx", "abc", 1, 1},       {"ab", "ba", 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoundedEditDistance(c.a, c.b, c.limit), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(BoundedEditDistance(c.b, c.a, c.limit), c.expected) << c.b << " " << c.a;
    }
}

// Edit Distance joins what comparing every pair of forms would join: short texts of few letters
// (large groups, many forms of each length) and long texts made as near variants of unlike bases
// (small groups, so that a pair the search misses is not joined through others instead).
TEST(SimilarGroups, EditDistanceJoinsWhatComparingEveryPairJoins) {
    const struct {
        const char* what;
        std::string alphabet;
        int minLength, maxLength; // of the texts, or of the bases that variants are made from
        int bases;                // 0: every text drawn anew
    } shapes[] = {
        {"short texts of few letters", "abcab cd1", 0, 8, 0},
        {"long variants", "abcdefghijklmnopqrstuvwxyz  ", 20, 58, 40},
        {"long variants with numbers", "abcdefghij  12", 12, 40, 40},
    };
    std::mt19937 random(19);
    for (const auto& shape : shapes) {
        for (int size = 1; size <= 3; ++size) {
            SCOPED_TRACE(std::string(shape.what) + ", size " + std::to_string(size));
            const auto letter = [&] { return shape.alphabet[random() % shape.alphabet.size()]; };
            const auto drawn = [&] {
                std::string s;
                const int length =
                    shape.minLength +
                    static_cast<int>(random() % (shape.maxLength - shape.minLength + 1));
                for (int k = 0; k < length; ++k)
                    s += letter();
                return s;
            };
            std::vector<std::string> bases;
            for (int b = 0; b < shape.bases; ++b)
                bases.push_back(drawn());
            // A variant: a base with up to size + 1 edits, each an insertion, deletion or change.
            const auto variant = [&] {
                std::string s = bases[random() % bases.size()];
                for (int e = static_cast<int>(random() % (size + 2)); e > 0; --e) {
                    const std::size_t at = random() % (s.size() + 1);
                    switch (random() % 3) {
                    case 0:
                        s.insert(at, 1, letter());
                        break;
                    case 1:
                        if (at < s.size()) s.erase(at, 1);
                        break;
                    default:
                        if (at < s.size()) s[at] = letter();
                    }
                }
                return s;
            };
            std::vector<std::pair<std::string, int>> entries;
            std::vector<std::string> seenNames;
            while (entries.size() < 300) {
                const std::string s = bases.empty() ? drawn() : variant();
                if (std::find(seenNames.begin(), seenNames.end(), s) != seenNames.end()) continue;
                seenNames.push_back(s);
                entries.push_back({s, 1});
            }
            TStringListEx list;
            Load(list, entries);
            const TTextFolder folder(1252);
            std::vector<TSimilarGroup> groups;
            ASSERT_TRUE(FindSimilarGroups(list, All(list), ED, size, folder, groups));

            // The reference: every pair of keys compared, joined transitively.
            const std::size_t n = entries.size();
            std::vector<std::string> block(n), form(n);
            std::vector<bool> keyed(n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::string key = SimilarKey(folder, entries[i].first, ED, size);
                keyed[i] = !key.empty();
                const std::size_t split = key.find(std::string("\0\0", 2));
                block[i] = key.substr(0, split);
                form[i] = keyed[i] ? key.substr(split + 2) : "";
            }
            std::vector<std::size_t> root(n);
            for (std::size_t i = 0; i < n; ++i)
                root[i] = i;
            const auto find = [&](std::size_t x) {
                while (root[x] != x)
                    x = root[x];
                return x;
            };
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j)
                    if (keyed[i] && keyed[j] && block[i] == block[j] &&
                        BoundedEditDistance(form[i], form[j], size) <= size)
                        root[find(j)] = find(i);
            std::vector<std::vector<int>> expected(n);
            for (std::size_t i = 0; i < n; ++i)
                if (keyed[i]) expected[find(i)].push_back(static_cast<int>(i));
            std::vector<std::vector<int>> want, got;
            for (auto& g : expected)
                if (g.size() >= 2) want.push_back(g);
            for (const TSimilarGroup& g : groups)
                got.push_back(g.Entries);
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want);
            // Variants of unlike bases make many small groups, not one large one.
            if (shape.bases > 0) {
                EXPECT_GT(want.size(), static_cast<std::size_t>(shape.bases) / 2);
            }
        }
    }
}

} // namespace
