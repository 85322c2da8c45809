// The four grouping methods: words by the code page's letters (cp1250 and cp1251 under an
// explicit code page), accents and case folded, umlauts and ligatures as they are written out,
// web addresses as their sites' names, numbers that keep texts apart, the n-gram size, the edit
// distance (checked against comparing every pair), the Cologne phonetic codes, and the order of
// the groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/similar/SimilarSources.h"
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
constexpr auto PH = TSimilarMethod::Phonetic;

void ExpectGroups(const std::vector<Case>& cases) {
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

// Every text once, in list order, one record each.
std::vector<std::pair<std::string, int>> Once(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, int>> v;
    for (const std::string& n : names)
        v.push_back({n, 1});
    return v;
}

TEST(SimilarGroups, EachMethodGroupsTheTextsOfATable) {
    const std::string sixty = std::string(27, 'a') + " " + std::string(32, 'b');
    const std::string sixtyTurned = std::string(32, 'B') + "," + std::string(27, 'A');
    ExpectGroups({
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
         {{"xo yo", 1}, {"po qo", 2}, {"yo xo", 1}, {"qo po", 1}, {"mo no", 1}, {"no mo", 2}},
         {{"po qo", "qo po"}, {"mo no", "no mo"}, {"xo yo", "yo xo"}}},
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
         {{"ab", 1}, {"Ab.", 1}, {"ba", 1}},
         {{"ab", "Ab."}}},
        {"n-grams: blanks only", NG, 2, 1252, {{"  ", 1}, {" ", 1}}, {}},
        {"n-grams: repeats count once",
         NG,
         2,
         1252,
         Once({"abab", "ababab", "abba"}),
         {{"abab", "ababab"}}},
        // Grams of more than eight letters, and texts of more grams than a short text has.
        {"n-grams of 9",
         NG,
         9,
         1252,
         Once({"Parish register", "Parishregistex", "Parishregister"}),
         {{"Parish register", "Parishregister"}}},
        {"n-grams of 10",
         NG,
         10,
         1252,
         Once({"Parishregister", "Parish-Register", "Parishregist"}),
         {{"Parishregister", "Parish-Register"}}},
        {"n-grams of 3, many",
         NG,
         3,
         1252,
         Once({std::string(30, 'x') + std::string(30, 'z'), std::string(20, 'x') + "zzz",
               std::string(29, 'x') + "c" + std::string(30, 'z')}),
         {{std::string(30, 'x') + std::string(30, 'z'), std::string(20, 'x') + "zzz"}}},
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
         {{"ab", 1}, {"ef", 1}, {"wxyz", 1}, {"...", 1}},
         {{"ab", "ef"}}},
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
    });
}

TEST(SimilarGroups, UmlautsAndLigaturesCountAsTheyAreWrittenOut) {
    const std::vector<std::string> mueller = {"Mueller Bible", "M\xFCller Bible", "Muller Bible",
                                              "MUELLER BIBLE", "M\xDCLLER bible"};
    ExpectGroups({
        {"umlauts and capitals", FP, 0, 1252, Once(mueller), {mueller}},
        {"n-grams", NG, 2, 1252, Once(mueller), {mueller}},
        {"edit distance 1", ED, 1, 1252, Once(mueller), {mueller}},
        {"phonetic", PH, 0, 1252, Once(mueller), {mueller}},
        {"o umlaut",
         FP,
         0,
         1252,
         Once({"Koeln", "K\xF6ln", "K\xD6LN", "Goerlitz", "G\xF6rlitz"}),
         {{"Koeln", "K\xF6ln", "K\xD6LN"}, {"Goerlitz", "G\xF6rlitz"}}},
        {"sharp s",
         FP,
         0,
         1252,
         Once({"Stra\xDF"
               "e",
               "Strasse", "STRASSE", "Strase"}),
         {{"Stra\xDF"
           "e",
           "Strasse", "STRASSE"}}},
        {"ae ligature and o with stroke",
         FP,
         0,
         1252,
         Once({"\xC6r\xF8", "Aeroe", "aer\xD8", "Aro", "Arb"}),
         {{"\xC6r\xF8", "Aeroe", "aer\xD8", "Aro"}}},
        {"a with ring",
         FP,
         0,
         1252,
         Once({"\xC5lborg", "Aalborg", "\xE5LBORG", "Alborg"}),
         {{"\xC5lborg", "Aalborg", "\xE5LBORG"}}},
        {"two towns a written-out pair apart",
         FP,
         0,
         1252,
         Once({"Kirchenbuch Linz", "Kirchenbuch Lienz", "KIRCHENBUCH LINZ"}),
         {{"Kirchenbuch Linz", "KIRCHENBUCH LINZ"}}},
        {"digits still keep apart", FP, 0, 1252, Once({"M\xFCller 1900", "Mueller 1901"}), {}},
        // cp1251 has no Latin letter with a diaeresis or ring: pairs are read as they stand.
        {"a code page without umlauts",
         FP,
         0,
         1251,
         Once({"Mueller", "Muller", "Aalborg", "Alborg"}),
         {}},
    });
}

// Only the umlauts of a, o and u are read from their written-out pairs; no other pair of letters
// is a letter ('ie' is no i with a diaeresis, 'aa' no a with a ring), so towns and words that
// differ by such a pair stay apart. Phonetic compares sounds and joins them all the same.
TEST(SimilarKey, OnlyUmlautsAreReadFromTheirWrittenOutPairs) {
    const struct {
        const char *a, *b;
        bool fp, ng, ed, ph; // whether the two share a key under each method
    } cases[] = {
        {"M\xFCller", "Mueller", true, true, true, true},
        {"Mueller", "Muller", true, true, true, true},
        {"K\xF6ln", "Koeln", true, true, true, true},
        {"Stra\xDF"
         "e",
         "Strasse", true, true, true, true},
        {"Zuerich", "Z\xFCrich", true, true, true, true},
        {"\xC5lborg", "Aalborg", true, true, true, true}, // a with a ring as records write it
        {"Za\xEFre", "Zaire", true, true, true, true},    // other letters lose their accents
        {"No\xEBl", "NOEL", true, true, true, true},
        {"Kirchenbuch Linz", "Kirchenbuch Lienz", false, false, false, true},
        {"Brief", "Brif", false, false, false, true},
        {"Reed", "Red", false, false, false, true},
        {"Reed",
         "R\xEB"
         "d",
         false, false, false, true},
        {"Lienz", "L\xEFnz", false, false, false, true},
        {"Saal", "Sal", false, false, false, true},
        {"Aalborg", "Alborg", false, false, false, true},
        {"Meyer", "Mayer", false, false, false, true},
    };
    const TTextFolder folder(1252);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const std::pair<TSimilarMethod, bool> methods[] = {
            {FP, c.fp}, {NG, c.ng}, {ED, c.ed}, {PH, c.ph}};
        for (const auto& [method, shared] : methods) {
            const std::string a = SimilarKey(folder, c.a, method, 2);
            EXPECT_FALSE(a.empty());
            EXPECT_EQ(a == SimilarKey(folder, c.b, method, 2), shared)
                << "method " << static_cast<int>(method);
        }
    }
}

// A word of one letter and a Roman numeral name a volume or a page as a number does: in every
// method, texts whose identifiers and numbers differ, or stand in another order, never group;
// their letter case does not count. "a" and "I" between two words are words ("Find a Grave").
TEST(SimilarGroups, IdentifiersKeepTextsApartLikeNumbers) {
    const std::vector<std::string> probate = {"Probate Book C, p. 487", "Probate Book E, p. 487",
                                              "probate book c p 487", "Probate Bk C, p. 487"};
    const std::vector<std::string> taufen = {"Taufen Band II", "Taufen Band III", "TAUFEN BAND ii",
                                             "Taufen Band", "Taufen Bd. II"};
    const std::vector<std::string> order = {"Book 3 Page C", "Book C Page 3", "page c, book 3"};
    ExpectGroups({
        {"one letter, fingerprint", FP, 0, 1252, Once(probate), {{probate[0], probate[2]}}},
        {"one letter, n-grams", NG, 2, 1252, Once(probate), {{probate[0], probate[2]}}},
        {"one letter, edit distance",
         ED,
         2,
         1252,
         Once(probate),
         {{probate[0], probate[2], probate[3]}}},
        {"one letter, phonetic",
         PH,
         0,
         1252,
         Once(probate),
         {{probate[0], probate[2], probate[3]}}},
        {"roman numerals, fingerprint", FP, 0, 1252, Once(taufen), {{taufen[0], taufen[2]}}},
        {"roman numerals, n-grams", NG, 2, 1252, Once(taufen), {{taufen[0], taufen[2]}}},
        {"roman numerals, edit distance 3",
         ED,
         3,
         1252,
         Once(taufen),
         {{taufen[0], taufen[2], taufen[4]}}},
        {"roman numerals, phonetic", PH, 0, 1252, Once(taufen), {{taufen[0], taufen[2]}}},
        {"another order, fingerprint", FP, 0, 1252, Once(order), {{order[1], order[2]}}},
        {"another order, n-grams", NG, 1, 1252, Once(order), {{order[1], order[2]}}},
        {"another order, phonetic", PH, 0, 1252, Once(order), {{order[1], order[2]}}},
        {"numbers and identifiers in one row",
         FP,
         0,
         1252,
         Once({"Teil IV Seite 3", "Teil 3 Seite IV", "Seite 3, Teil IV"}),
         {{"Teil 3 Seite IV", "Seite 3, Teil IV"}}},
        {"vol. b",
         ED,
         1,
         1252,
         Once({"Vol. B", "Vol. b", "Vol. D", "Vol.", "Vols. B"}),
         {{"Vol. B", "Vol. b", "Vols. B"}}},
        // Words that only look like numerals: no valid Roman numeral, or more than one letter.
        {"words of numeral letters",
         ED,
         1,
         1252,
         Once({"Civil Register", "Civil Registers", "Mill Book", "Mills Book"}),
         {{"Civil Register", "Civil Registers"}, {"Mill Book", "Mills Book"}}},
    });
}

// Whether two texts, one record each, make a group.
bool Grouped(const std::string& a, const std::string& b, TSimilarMethod method, int size) {
    TStringListEx list;
    Load(list, {{a, 1}, {b, 1}});
    std::vector<TSimilarGroup> groups;
    EXPECT_TRUE(FindSimilarGroups(list, All(list), method, size, TTextFolder(1252), groups));
    return !groups.empty();
}

// Where "a" and "I" are words: between two words of more letters that are no numerals. At either
// end, or beside a number or another identifier, they name a volume as any letter does.
TEST(SimilarGroups, AAndIAreWordsBetweenWords) {
    const struct {
        const char *a, *b;
        TSimilarMethod method;
        bool grouped; // size 2
    } cases[] = {
        {"Find a Grave", "findagrave.com", NG, true},
        {"Find A Grave", "www.findagrave.com", NG, true},
        {"Find a Grave", "Find Grave", FP, false},
        {"Find a Grave", "FIND A GRAVE", FP, true},
        {"Band I Seite 3", "Band Seite 3", ED, true},
        {"Book A", "Book", ED, false},
        {"Book A", "Book a", ED, true},
        {"A Book", "Book", ED, false},
        {"Band I", "Band", ED, false},
        {"Band I", "Band II", ED, false},
        {"Band I Seite 3", "Band II Seite 3", ED, false},
        {"Band I 3", "Band 3", ED, false},
        {"Band II a Taufen", "Band II Taufen", ED, false},
        {"Band II a Taufen", "Band II b Taufen", ED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Grouped(c.a, c.b, c.method, 2), c.grouped);
    }
}

TEST(SimilarGroups, WebAddressesCountAsTheirSitesNames) {
    const std::vector<std::string> grave = {"findagrave.com", "www.findagrave.com",
                                            "http://www.FindAGrave.com/", "https://findagrave.org",
                                            "Find a Grave"};
    const std::vector<std::string> ancestry = {"Ancestry", "Ancestry.com", "WWW.ANCESTRY.COM",
                                               "https://ancestry.de/"};
    ExpectGroups({
        {"fingerprint: the site's name",
         FP,
         0,
         1252,
         Once(grave),
         {{"findagrave.com", "www.findagrave.com", "http://www.FindAGrave.com/",
           "https://findagrave.org"}}},
        {"n-grams: the site's name and its words", NG, 2, 1252, Once(grave), {grave}},
        {"fingerprint", FP, 0, 1252, Once(ancestry), {ancestry}},
        {"n-grams", NG, 2, 1252, Once(ancestry), {ancestry}},
        {"edit distance", ED, 1, 1252, Once(ancestry), {ancestry}},
        {"phonetic", PH, 0, 1252, Once(ancestry), {ancestry}},
        {"in a longer text",
         FP,
         0,
         1252,
         Once({"Census, ancestry.com", "census Ancestry"}),
         {{"Census, ancestry.com", "census Ancestry"}}},
        {"digits still keep apart",
         FP,
         0,
         1252,
         Once({"ancestry.com/1900", "Ancestry 1900", "www.ancestry.com 1910"}),
         {{"ancestry.com/1900", "Ancestry 1900"}}},
        // An address of no dot: its start alone marks it, as in a text with a dot.
        {"an address without a dot",
         FP,
         0,
         1252,
         Once({"http://ancestry", "Ancestry", "HTTPS://Ancestry/records", "Ancestry records",
               "http Ancestry"}),
         {{"http://ancestry", "Ancestry"}, {"HTTPS://Ancestry/records", "Ancestry records"}}},
        // Without a web address's start, an ending in capitals is a word: 'St.Mary' is no site.
        {"no web address", FP, 0, 1252, Once({"St.Mary", "St", "Vol.1", "Vol"}), {}},
    });
}

// The quick look that passes over texts holding no web address agrees with the rule applied to
// every word: the same site names either way, for texts with and without dots.
TEST(SiteNames, TheQuickLookAgreesWithTheRule) {
    const char* const texts[] = {
        "http://ancestry",
        "HTTPS://Ancestry/records",
        "www.ancestry",
        "Census http://x",
        "see www.kirche.de",
        "Ancestry.com",
        "St.Mary",
        "p.12",
        "Census 1900",
        "http:/ancestry",
        "a:b http://c.d",
        "www.",
        "http://",
        "findagrave.COM",
        "x http://a.b/c",
        "",
        "mailto:someone",
        "Vol.1 http://archiv",
        ".com",
        "Whttp://x",
    };
    for (const char* t : texts) {
        std::string quick, whole;
        EXPECT_EQ(std::string(SiteNames(t, quick)), std::string(SiteNamesOfEveryWord(t, whole)))
            << t;
    }
}

TEST(SimilarGroups, PhoneticGroupsWordsThatSoundAlike) {
    ExpectGroups({
        {"names",
         PH,
         0,
         1252,
         Once({"Meier", "Mayer", "Maier", "Meyer", "Schmidt", "Schmitt", "Smith", "Bonn", "Born"}),
         {{"Meier", "Mayer", "Maier", "Meyer"}, {"Schmidt", "Schmitt", "Smith"}}},
        {"places that sound alike", PH, 0, 1252, Once({"Linz", "Lienz"}), {{"Linz", "Lienz"}}},
        {"word order and repeats",
         PH,
         0,
         1252,
         Once({"Meyer Bible", "Bible Maier Bible"}),
         {{"Meyer Bible", "Bible Maier Bible"}}},
        {"digits keep apart",
         PH,
         0,
         1252,
         Once({"Meyer 1900", "Maier 1900", "Mayer 1901"}),
         {{"Meyer 1900", "Maier 1900"}}},
        {"a word with no code", PH, 0, 1252, Once({"hh", "HH.", "1 hh", "1"}), {{"1 hh", "1"}}},
        // Cyrillic words keep their letters.
        {"another alphabet",
         PH,
         0,
         1251,
         Once({"\xCF\xE5\xF2\xF0\xEE\xE2", "\xEF\xE5\xF2\xF0\xEE\xE2", "\xEF\xE5\xF2"}),
         {{"\xCF\xE5\xF2\xF0\xEE\xE2", "\xEF\xE5\xF2\xF0\xEE\xE2"}}},
    });
}

// The Cologne phonetics' published examples ("Wikipedia", "M\xFCller-L\xFCdenscheidt",
// "Breschnew", the spellings of Meier) and common German names coded by its published rules.
TEST(ColognePhonetic, GermanNamesHaveTheirPublishedCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"wikipedia", "3412"},
        {"muellerluedenscheidt", "65752682"},
        {"breschnew", "17863"},
        {"meier", "67"},
        {"mayer", "67"},
        {"maier", "67"},
        {"meyer", "67"},
        {"mueller", "657"},
        {"schmidt", "862"},
        {"schmitt", "862"},
        {"schneider", "8627"},
        {"fischer", "387"},
        {"weber", "317"},
        {"wagner", "3467"},
        {"becker", "147"},
        {"schulz", "858"},
        {"koch", "44"},
        {"richter", "7427"},
        {"", ""},
        {"h", ""},
    };
    for (const auto& [word, code] : cases) {
        std::string out = "x";
        AppendColognePhonetic(word, out);
        EXPECT_EQ(out, std::string("x") + code) << word;
    }
}

// A name in the list ends at its first byte 3 (the separator), so keys are checked on their own
// for texts that hold it.
TEST(SimilarKey, Byte3AndControlCharactersSeparateWords) {
    const TTextFolder folder(1252);
    for (TSimilarMethod m : {FP, NG, ED, PH}) {
        SCOPED_TRACE(static_cast<int>(m));
        EXPECT_EQ(SimilarKey(folder,
                             std::string("ab\x03"
                                         "ef"),
                             m, 1),
                  SimilarKey(folder, "ab ef", m, 1));
        EXPECT_EQ(SimilarKey(folder, "ab\tef\x01", m, 1), SimilarKey(folder, "ab ef", m, 1));
        EXPECT_EQ(SimilarKey(folder, std::string("\x03\x01 \t"), m, 1), "");
    }
    EXPECT_NE(SimilarKey(folder, "ab ef", ED, 1), SimilarKey(folder, "abef", ED, 1));
    EXPECT_EQ(SimilarKey(folder, "ab ef", NG, 1), SimilarKey(folder, "abef", NG, 1));
}

// Many texts, keyed in pieces on several threads: the groups are those of equal keys, as one
// text at a time keys them, in the order the groups are given (records, then first entry).
TEST(SimilarGroups, ManyTextsGroupAsTheirKeysSay) {
    const std::vector<std::string> words = {
        "census", "Census",        "BIBLE", "Mueller", "Müller", "Muller", "Köln", "Koeln",
        "parish", "www.kirche.de", "Linz",  "Lienz",   "record", "of",     "the"};
    std::mt19937 random(5);
    std::vector<std::pair<std::string, int>> entries;
    std::set<std::string> seen;
    while (entries.size() < 20000) {
        std::string text;
        for (int w = static_cast<int>(random() % 3) + 1; w > 0; --w)
            text += words[random() % words.size()] + " ";
        if (random() % 2) text += std::to_string(random() % 400);
        if (seen.insert(text).second) entries.push_back({text, static_cast<int>(random() % 5) + 1});
    }
    TStringListEx list;
    Load(list, entries);
    std::vector<int> given = All(list);
    std::shuffle(given.begin(), given.end(), random);
    given.resize(given.size() * 9 / 10);
    const TTextFolder folder(1252);
    for (const auto& [method, size] : {std::pair{FP, 0}, {NG, 2}, {PH, 0}}) {
        SCOPED_TRACE(static_cast<int>(method));
        std::vector<TSimilarGroup> groups;
        ASSERT_TRUE(FindSimilarGroups(list, given, method, size, folder, groups));

        std::map<std::string, TSimilarGroup> byKey;
        std::vector<int> sorted = given;
        std::sort(sorted.begin(), sorted.end());
        for (int i : sorted) {
            const std::string key = SimilarKey(folder, list.EntryName(i), method, size);
            if (key.empty()) continue;
            byKey[key].Entries.push_back(i);
            byKey[key].Records += list.CountOf(i);
        }
        std::vector<TSimilarGroup> expected;
        for (auto& [key, g] : byKey)
            if (g.Entries.size() > 1) expected.push_back(g);
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
            return a.Records != b.Records ? a.Records > b.Records : a.Entries[0] < b.Entries[0];
        });
        ASSERT_EQ(groups.size(), expected.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].Entries, expected[g].Entries) << g;
            EXPECT_EQ(groups[g].Records, expected[g].Records) << g;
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
    for (TSimilarMethod m : {FP, NG, ED, PH}) {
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

// Whether a word of small letters is a Roman numeral: its value written back as a numeral is
// the word itself.
bool IsNumeral(const std::string& word) {
    static const std::map<char, int> values = {{'i', 1},   {'v', 5},   {'x', 10},  {'l', 50},
                                               {'c', 100}, {'d', 500}, {'m', 1000}};
    int value = 0;
    for (std::size_t k = 0; k < word.size(); ++k) {
        const auto v = values.find(word[k]);
        if (v == values.end()) return false;
        const auto next = k + 1 < word.size() ? values.find(word[k + 1]) : values.end();
        value += next != values.end() && next->second > v->second ? -v->second : v->second;
    }
    static const std::pair<int, const char*> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string written;
    for (const auto& [part, letters] : parts)
        for (; value >= part && value <= 3999; value -= part)
            written += letters;
    return !word.empty() && written == word;
}

// A text of small letters a to z (no "a" or "i"), blanks and digits as Edit Distance reads it:
// its letter words joined by one blank, and its digit runs, one-letter words and Roman numerals
// in order; false for a text of neither.
bool WordsAndNumbers(const std::string& text, std::string& form, std::string& numbers) {
    bool any = false;
    for (std::size_t k = 0; k < text.size();) {
        std::size_t end = k;
        const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
        if (text[k] == ' ') {
            ++k;
            continue;
        }
        const bool number = digit(k);
        while (end < text.size() && text[end] != ' ' && digit(end) == number)
            ++end;
        const std::string word = text.substr(k, end - k);
        const bool mark = !number && (word.size() == 1 || IsNumeral(word));
        std::string& into = number || mark ? numbers : form;
        into += std::string(into.empty() ? "" : " ") + (mark ? "#" : "") + word;
        any = true;
        k = end;
    }
    return any;
}

int PlainEditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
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
        {"short texts of few letters", "bcdbc df1", 0, 8, 0},
        {"long variants", "bcdfghjklmnpqrstvwxz  ", 20, 58, 40},
        {"long variants with numbers", "bcdfghjklm  12", 12, 40, 40},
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

            // The reference: every pair of texts compared by their letter words and digit runs as
            // typed (the alphabets' small letters have no other spelling), joined transitively.
            const std::size_t n = entries.size();
            std::vector<std::string> block(n), form(n);
            std::vector<bool> keyed(n);
            for (std::size_t i = 0; i < n; ++i)
                keyed[i] = WordsAndNumbers(entries[i].first, form[i], block[i]);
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
                        PlainEditDistance(form[i], form[j]) <= size)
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
