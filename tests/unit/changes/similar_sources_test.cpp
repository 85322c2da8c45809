// Fingerprints, groups with their suggestions, and filling the suggestions into unset entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/SimilarSources.h"
#include "tests/unit/edits/EditsFixture.h"

using namespace knv;
using namespace knv::test;

namespace {

TEST(Fingerprint, FoldsSplitsSortsAndDropsRepeats) {
    const struct {
        std::string text, print;
    } cases[] = {
        {"Census 1900", "1900 census"},
        {"1900 Census", "1900 census"},
        {"Census, 1900.", "1900 census"},
        {"  census--1900  ", "1900 census"},
        {"Bible - Family", "bible family"},
        {"Family Bible", "bible family"},
        {"Bible Bible family BIBLE", "bible family"},
        {"a1b2 A1B2", "a1b2"},
        {"b a c a", "a b c"},
        // Accented capitals fold to their small letters; 0xD7 (times) and 0xF7 (divide) split.
        {"\xC9glise \xE9GLISE", "\xE9glise"},
        {"\xC0\xDE\xDF", "\xE0\xFE\xDF"},
        {"x\xD7y", "x y"},
        {"x\xF7y", "x y"},
        {"\xD7", ""},
        // Bytes 0x80-0xBF and controls separate words; sorting is by unsigned bytes.
        {"a\x80z\tm\x03q", "a m q z"},
        {"\xE9 z a", "a z \xE9"},
        {"", ""},
        {" .,;-()' ", ""},
        {"\x01\x1F", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fingerprint(c.text), c.print) << c.text;
}

struct GroupCase {
    const char* what;
    std::vector<std::pair<std::string, int>> entries; // name and count, in list order
    std::vector<std::vector<int>> groups;             // entry positions of each group
    std::vector<int> suggestions;
};

void Load(TStringListEx& list, const std::vector<std::pair<std::string, int>>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.first);
    FillSources(list, names);
    for (std::size_t i = 0; i < entries.size(); ++i)
        list.SetObject(static_cast<int>(i), entries[i].second);
}

TEST(FindSimilarSources, GroupsInListOrderWithTheMostUsedEntryAsSuggestion) {
    const GroupCase cases[] = {
        {"none", {{"Alpha", 1}, {"Beta", 2}}, {}, {}},
        {"pair, higher count wins",
         {{"1900 Census", 2}, {"Bible", 1}, {"Census, 1900.", 5}},
         {{0, 2}},
         {2}},
        {"tie: the first in list order", {{"a b", 3}, {"B A", 3}, {"b, a", 1}}, {{0, 1, 2}}, {0}},
        {"groups ordered by their first entry",
         {{"Family Bible", 1}, {"Census 1900", 4}, {"1900 census.", 1}, {"Bible - Family", 9}},
         {{0, 3}, {1, 2}},
         {3, 1}},
        {"empty fingerprints group nothing", {{"...", 1}, {"--", 1}, {" ", 1}, {"x", 1}}, {}, {}},
        {"repeated words", {{"Smith Smith", 1}, {"Smith", 1}, {"Smiths", 1}}, {{0, 1}}, {0}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        Load(list, c.entries);
        const std::vector<TSimilarGroup> groups = FindSimilarSources(list);
        ASSERT_EQ(groups.size(), c.groups.size());
        std::vector<int> flat;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].Entries, c.groups[g]);
            EXPECT_EQ(groups[g].Suggestion, c.suggestions[g]);
            flat.insert(flat.end(), c.groups[g].begin(), c.groups[g].end());
        }
        EXPECT_EQ(SimilarEntries(groups), flat);
    }
}

TEST(SuggestionText, IsTheNameTrimmed) {
    TStringListEx list;
    Load(list, {{" Census 1900\t", 7}, {"census-1900", 1}});
    const std::vector<TSimilarGroup> groups = FindSimilarSources(list);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(SuggestionText(list, groups[0]), "Census 1900");
}

TEST(FillSuggestions, FillsUnsetEntriesOtherThanTheSuggestion) {
    const std::string long60 = std::string(58, 'w') + " x";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> entries;
        std::vector<std::string> valuesBefore; // "" for never committed
        std::vector<std::string> valuesAfter;
        int filled;
    };
    const std::string blanks(60, ' ');
    const auto pad = [](const std::string& s) { return (s + std::string(60, ' ')).substr(0, 60); };
    const Case cases[] = {
        {"empty values filled, the suggestion left alone",
         {{"Census 1900", 5}, {"1900 Census", 1}, {"census, 1900", 2}},
         {"", "", ""},
         {"", pad("Census 1900"), pad("Census 1900")},
         2},
        {"a set value is kept; blanks count as unset",
         {{"Census 1900", 5}, {"1900 Census", 1}, {"census, 1900", 2}},
         {"", pad("US Census"), blanks},
         {"", pad("US Census"), pad("Census 1900")},
         1},
        {"the suggestion's own value does not matter",
         {{"Family Bible", 1}, {"Bible, Family", 3}},
         {"", pad("Bible")},
         {pad("Bible, Family"), pad("Bible")},
         1},
        {"entries outside groups untouched", {{"Alpha", 1}, {"Beta", 1}}, {"", ""}, {"", ""}, 0},
        // A suggestion longer than 60 characters is cut as a typed text would be.
        {"the 60-character rule",
         {{long60 + " yyy", 1}, {"yyy x " + std::string(58, 'w'), 2}},
         {"", ""},
         {pad("yyy x " + std::string(58, 'w')), ""},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        Load(list, c.entries);
        for (std::size_t i = 0; i < c.valuesBefore.size(); ++i)
            if (!c.valuesBefore[i].empty()) SetValue(list, static_cast<int>(i), c.valuesBefore[i]);
        EXPECT_EQ(FillSuggestions(list, FindSimilarSources(list)), c.filled);
        for (std::size_t i = 0; i < c.valuesAfter.size(); ++i) {
            const int e = static_cast<int>(i);
            EXPECT_EQ(list.EntryValue(e), c.valuesAfter[i]) << "entry " << i;
            EXPECT_EQ(list.EntryName(e), c.entries[i].first) << "entry " << i;
            EXPECT_EQ(list.CountOf(e), c.entries[i].second) << "entry " << i;
        }
    }
}

} // namespace
