// The string list base and the counted list: ordering, counting, names and values, lookups,
// stored values and the error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "DeathFileGen.h"
#include "LoadPaths.h"
#include "data/DeathRecord.h"
#include "data/StringListEx.h"

namespace knv {
namespace {

using test::LoadingList;

// The mark between an entry's name and its value, as a string so that it can be joined to texts. A
// name counted without a value reads back with the mark at its end: "Smith" is expected as "Smith"
// + S.
const std::string S(1, ValueSeparator);

// One entry as the tests compare it. The defaulted comparison takes in text and count, so a right
// text with a wrong count still fails.
struct TEntryView {
    std::string text;
    std::intptr_t count;
    bool operator==(const TEntryView&) const = default;
};

// Takes copies, so a result also serves as a snapshot to hold against the list after it has been
// changed. A counted list keeps the number of records of an entry in its object.
std::vector<TEntryView> Entries(const TStringList& list) {
    std::vector<TEntryView> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back({list.Strings(i), list.Objects(i)});
    return out;
}

// GoogleTest finds this by argument-dependent lookup and prints an entry in a failure as 'Smith'
// x3 instead of as raw bytes.
void PrintTo(const TEntryView& e, std::ostream* os) {
    *os << "'" << e.text << "' x" << e.count;
}

// Each entry's spellings as "text xN", in the list's order.
std::vector<std::string> AllSpellings(const TStringListEx& list) {
    // The index of the entry leads each line, so a spelling counted under the wrong entry makes a
    // difference even where its text and count are right.
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        for (const TSpelling& sp : list.Spellings(i))
            out.push_back(std::to_string(i) + ": " + sp.Text + " x" + std::to_string(sp.Records));
    return out;
}

// A load's list must end as adding the names one by one leaves it, by the loader's grouping (on
// one thread or several, keyed as the names come or at the end) and by the load of a record file
// holding those names.
void ExpectLoadsEqualOneByOne(const std::vector<std::string>& names,
                              std::vector<std::int32_t> counts, bool matchCase = false) {
    // No counts means one record for each name. From here on counts runs parallel to names, which
    // the filter for the record file below relies on.
    if (counts.empty()) counts.assign(names.size(), 1);
    // This list is the measure for the others: it is built by the plain way, one name after
    // another, and each grouped load must equal it in entries, order, variants and spellings.
    TStringListEx one = LoadingList(matchCase);
    test::AddOneByOne(one, names, counts);
    const std::vector<TEntryView> expected = Entries(one);
    struct {
        const char* how;
        unsigned parts;
        bool background;
        std::size_t step;
    } ways[] = {{"grouped on one thread", 1, false, 0},
                {"grouped on three threads", 3, false, 0},
                {"keyed as published, two at a time", 2, true, 2}};
    // Each way starts from a fresh list, as the counts of a second load would otherwise add to
    // those of the first.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        TStringListEx bulk = LoadingList(matchCase);
        test::AddGrouped(bulk, names, counts, w.parts, w.background, w.step);
        EXPECT_EQ(Entries(bulk), expected);
        // Equal entries do not prove equal spellings: an entry of 3 records may have them shared
        // out wrongly among "Smith" and "SMITH". So the variants and the spellings are compared as
        // well.
        EXPECT_EQ(bulk.Variants(), one.Variants());
        EXPECT_EQ(AllSpellings(bulk), AllSpellings(one));
    }
    // A record holds 1 to 60 characters of source text: the names it can hold, read from a file.
    std::vector<std::string> held;
    std::vector<std::int32_t> heldCounts;
    // Names that a record cannot hold are left out together with their counts, so that held and
    // heldCounts stay parallel.
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k].empty() || names[k].size() > SourceCapacity) continue;
        held.push_back(names[k]);
        heldCounts.push_back(counts[k]);
    }
    // The expected list is built anew from the held names only. Comparing with the first list
    // would fail wherever a name was left out, for example the empty one among the hand-picked
    // blanks.
    TStringListEx fromRecords = LoadingList(matchCase);
    test::AddOneByOne(fromRecords, held, heldCounts);
    TStringListEx loaded = LoadingList(matchCase);
    const TFileResult r = test::LoadFromFile(loaded, held, heldCounts);
    // A failed load ends this function, as comparing a list that was not loaded tells nothing
    // more. The test that called it goes on with its next case.
    ASSERT_EQ(r.status, TFileResult::Ok) << r.Message;
    EXPECT_EQ(Entries(loaded), Entries(fromRecords)) << "loaded from a record file";
    EXPECT_EQ(loaded.Variants(), fromRecords.Variants()) << "loaded from a record file";
    EXPECT_EQ(AllSpellings(loaded), AllSpellings(fromRecords)) << "loaded from a record file";
}

// Letter case is ignored, but blanks and accents count. The spelling that comes first names the
// entry: of "jones", "Smith", "JONES", "smith", "Jones" the list keeps "jones" with 3 and "Smith"
// with 2. "CAF\xC9" joins "caf\xE9", while "cafe" stays an entry of its own.
TEST(CountedList, LoadingMergesTextsThatCompareEqual) {
    struct {
        const char* name;
        std::vector<std::string> texts;
        std::vector<TEntryView> expected;
    } cases[] = {
        {"case variants", {"Smith", "SMITH", "smith"}, {{"Smith" + S, 3}}},
        {"trailing blank", {"Smith", "Smith "}, {{"Smith" + S, 1}, {"Smith " + S, 1}}},
        {"order", {"b", "a", "c"}, {{"a" + S, 1}, {"b" + S, 1}, {"c" + S, 1}}},
        {"first reaching names",
         {"jones", "Smith", "JONES", "smith", "Jones"},
         {{"jones" + S, 3}, {"Smith" + S, 2}}},
        {"accents count", {"caf\xE9", "cafe", "CAF\xC9"}, {{"cafe" + S, 1}, {"caf\xE9" + S, 2}}},
    };
    // The one-by-one list is first held against entries written out by hand. Without that, the
    // ways of loading could all be wrong alike and still agree with each other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStringListEx one = LoadingList();
        for (const std::string& t : c.texts)
            one.AddCountedName(t);
        EXPECT_EQ(Entries(one), c.expected);
        ExpectLoadsEqualOneByOne(c.texts, {});
    }
}

// The texts counted under an entry of another name are noted with that name; a list emptied
// forgets them.
TEST(CountedList, NotesTheTextsCountedUnderAnotherName) {
    TStringListEx list = LoadingList();
    for (const char* t : {"jones", "Smith", "JONES", "smith", "Jones", "jones"})
        list.AddCountedName(t);
    // Only spellings that differ from the name of their entry are keys here. The second "jones"
    // equals the name and so is no variant, yet it is counted, which gives "jones x2" below.
    const std::unordered_map<std::string, std::string> expected = {
        {"JONES", "jones"}, {"Jones", "jones"}, {"smith", "Smith"}};
    EXPECT_EQ(list.Variants(), expected);
    // Each exact spelling of an entry with its records: the name first, then as first counted.
    EXPECT_EQ(AllSpellings(list),
              (std::vector<std::string>{"0: jones x2", "0: JONES x1", "0: Jones x1", "1: Smith x1",
                                        "1: smith x1"}));
    list.Clear();
    EXPECT_TRUE(list.Variants().empty());
}

// A load counts the records of each spelling, however many of each there are, on any number of
// threads.
TEST(CountedList, LoadingCountsTheRecordsOfEachSpelling) {
    const std::vector<std::string> names = {"CENSUS 1920", "Census 1920", "census 1920", "Jones",
                                            "1920 Census"};
    // The counts make the first spelling the rarer one: the entry is named "CENSUS 1920" with 18
    // records although "Census 1920" has 79. The name goes by what came first, not by what is most
    // frequent.
    const std::vector<std::int32_t> counts = {18, 79, 1, 4, 93};
    ExpectLoadsEqualOneByOne(names, counts);
    TStringListEx list = LoadingList();
    test::AddGrouped(list, names, counts, 2, true, 1);
    EXPECT_EQ(AllSpellings(list),
              (std::vector<std::string>{"0: 1920 Census x93", "1: CENSUS 1920 x18",
                                        "1: Census 1920 x79", "1: census 1920 x1", "2: Jones x4"}));
}

// The index is where the entry stands at that moment, and later additions move it: "m" goes in at
// 0, "c" before it at 0, "x" at 2, and then "M" finds "m" at 1. After "e" has gone in at 1, "X"
// finds "x" at 3.
TEST(CountedList, AddCountedReturnsTheIndexOfTheEntry) {
    TStringListEx list = LoadingList();
    struct {
        const char* text;
        int index;
    } steps[] = {{"m", 0}, {"c", 0}, {"x", 2}, {"M", 1}, {"e", 1}, {"X", 3}, {"a", 0}};
    for (const auto& s : steps)
        EXPECT_EQ(list.AddCounted(s.text), s.index) << s.text;
}

// Merging depends on the list being sorted. In an unsorted one "B" does not join "b" but becomes a
// third entry with a count of its own.
TEST(CountedList, UnsortedListAppendsEvenARepeat) {
    TStringListEx list;
    EXPECT_EQ(list.AddCounted("b"), 0);
    EXPECT_EQ(list.AddCounted("a"), 1);
    EXPECT_EQ(list.AddCounted("B"), 2);
    EXPECT_EQ(Entries(list), (std::vector<TEntryView>{{"b", 1}, {"a", 1}, {"B", 1}}));
}

// Other policies than the merging one: dupAccept puts "A" in as a separate entry, before the "a"
// it equals, and dupError throws. The refused repeat must not have raised the count of "a", which
// is still 1 afterwards.
TEST(CountedList, RepeatPolicies) {
    TStringListEx accept = LoadingList();
    accept.SetDuplicates(TDuplicates::dupAccept);
    accept.AddCounted("a");
    accept.AddCounted("b");
    EXPECT_EQ(accept.AddCounted("A"), 0);
    EXPECT_EQ(Entries(accept), (std::vector<TEntryView>{{"A", 1}, {"a", 1}, {"b", 1}}));

    TStringListEx refuse = LoadingList();
    refuse.SetDuplicates(TDuplicates::dupError);
    refuse.AddCounted("a");
    try {
        refuse.AddCounted("A");
        FAIL() << "a repeat was accepted";
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
    EXPECT_EQ(Entries(refuse), (std::vector<TEntryView>{{"a", 1}}));
}

TEST(CountedList, LoadsEqualOneByOneOnGeneratedTexts) {
    gen::TGenOptions o;
    o.records = 6000;
    o.distinct = 700;
    o.seed = 7;
    std::string file = gen::GenerateDeathFile(o);
    std::vector<std::string> texts;
    // The file is walked in records of 70 bytes. The condition asks for a whole record, so a
    // shorter rest at the end would be left alone and the copy never reads past the end of the
    // string.
    for (std::size_t p = 0; p + 70 <= file.size(); p += 70) {
        TDeathRecord r;
        // The bytes are copied into a record rather than viewed through a cast pointer, which
        // spares any concern about alignment.
        std::memcpy(&r, file.data() + p, 70);
        if (Classify(r) == KindSource) texts.push_back(std::string(SourceText(r)));
    }
    // Guards the comparison itself: with few or no source texts it would pass without having
    // tested much. Of the 6000 records asked for, more than 5000 must give a text.
    ASSERT_GT(texts.size(), 5000u);
    ExpectLoadsEqualOneByOne(texts, {});
    // Case variants were merged, so the generator's texts did exercise merging.
    TStringListEx one = LoadingList();
    test::AddOneByOne(one, texts, std::vector<std::int32_t>(texts.size(), 1));
    // The set compares byte by byte and so counts the distinct spellings. Fewer entries than that
    // means that some spellings were merged.
    EXPECT_LT(one.Count(),
              static_cast<int>(std::set<std::string>(texts.begin(), texts.end()).size()));
}

// The grouping orders keys eight bytes at a time and keys a name without its separator; each
// list here must end exactly as adding its names one by one leaves it.
TEST(CountedList, LoadsEqualOneByOneOnHandPickedTexts) {
    // A beginning much longer than eight bytes makes the order depend on what follows after
    // several equal steps. The shorter pieces taken from it, of 8, 9, 16 and 17 letters, end on a
    // multiple of eight or just past one.
    const std::string longHead(40, 'q');
    // Literals with a hex escape are split before the letters that follow, because an escape takes
    // in every hex digit after it: in "\x8Aafe" the letters a, f and e would become part of the
    // number.
    struct {
        const char* name;
        std::vector<std::string> texts;
        std::vector<std::int32_t> counts; // empty: 1 each
        bool matchCase = false;
    } cases[] = {
        {"accented letters with ASCII case variants",
         {"Ste-H\xE9l\xE8"
          "ne",
          "STE-H\xE9L\xE8"
          "NE",
          "ste-h\xC9l\xC8"
          "ne",
          "STE-H\xC9L\xC8"
          "NE",
          "Ste-Helene",
          "\x8A"
          "afe",
          "\x9A"
          "AFE",
          "\x8A"
          "AFE"},
         {}},
        {"blanks",
         {"Smith", " Smith", "Smith ", "SMITH ", "Sm ith", "Sm  ith", "SM  ITH", "", " ", "  "},
         {}},
        {"punctuation",
         {"St. Mary", "ST. MARY", "St Mary", "st mary", "co-op", "CO-OP", "coop", "O'Neill",
          "o'neill", "ONeill", "a,b", "A,B", "a;b"},
         {}},
        {"separators inside and at the end",
         {"Smith" + S, "SMITH" + S, "Smith" + S + "x", "smith" + S + "X", S, S + S, "Smith"},
         {}},
        {"long shared beginnings and prefixes of each other",
         {longHead + "b", longHead + "A", longHead + "a", longHead, longHead + "a ",
          longHead + "AB", longHead + "ab", longHead.substr(0, 8), longHead.substr(0, 16),
          longHead.substr(0, 17), longHead.substr(0, 9)},
         {}},
        {"control bytes",
         {"\x01Smith", "Smith", "Sm\x1Fith", "SMITH\t", "Smith\t", "\x7FSmith", "smith\x02", "\x03",
          "\x01", "a" + S + "b", "A" + S + "B", "a" + S + S + "b"},
         {}},
        {"counts above one and zero", {"b", "B", "a", "c", "A", "C"}, {3, 2, 0, 4, 1, 0}},
        {"case counts", {"Smith", "SMITH", "smith", "Smith", "b", "B", "a"}, {}, true},
    };
    // Among the cases, the one with counts has "a" with 0 records ahead of "A" with 1, so a name
    // without records comes first among its spellings. The last one matches case, so "Smith" and
    // "SMITH" must stay apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLoadsEqualOneByOne(c.texts, c.counts, c.matchCase);
    }
}

// The first separator ends the name, and later ones belong to the value. A text without a
// separator has an empty name, and its value starts at the second character, so "no separator"
// gives "o separator".
TEST(CountedList, NamesAndValues) {
    struct {
        std::string text;
        std::string name, value;
    } cases[] = {
        {"Smith" + S + "Jones", "Smith", "Jones"},
        {"Smith" + S, "Smith", ""},
        {"Smith" + S + "a" + S + "b" + S, "Smith", "a" + S + "b" + S},
        {S + "v", "", "v"},
        {"no separator", "", "o separator"},
        {"", "", ""},
    };
    // The list is left unsorted so that entry i is the text of cases[i].
    TStringListEx list;
    for (const auto& c : cases)
        list.AddCounted(c.text);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.EntryName(i), cases[i].name) << i;
        EXPECT_EQ(list.EntryValue(i), cases[i].value) << i;
    }
}

// An unsorted list with counts, as it stands after a load.
TStringListEx LoadedList() {
    // Six texts become four entries, in sorted order: Brown 1, Jones 1, "Jones " 1 and Smith 3.
    // The tests below rely on these positions and counts.
    TStringListEx list = LoadingList();
    for (const char* t : {"Smith", "Jones", "SMITH", "Brown", "Jones ", "smith"})
        list.AddCounted(std::string(t) + S);
    // Switching sorting off keeps the order reached. It is needed because a sorted list refuses
    // SetEntryText, StoreValue and Insert.
    list.SetSorted(false);
    return list;
}

TEST(CountedList, FindNameComparesNamesIgnoringCase) {
    TStringListEx list = LoadedList(); // Brown, Jones, Jones , Smith
    list.AddCounted("Smith");          // no separator: never found by name
    list.AddCounted("Brown" + S + "x");
    // The name "Brown" now stands at 0 and at 5, and the first is given. The empty name finds
    // nothing, although the "Smith" at 4, having no separator, reads as an entry with an empty
    // name.
    struct {
        std::string name;
        int index;
    } cases[] = {{"smith", 3}, {"SMITH", 3}, {"Smith ", -1}, {"Jones ", 2},
                 {"jones", 1}, {"Brown", 0}, {"Nobody", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(list.FindName(c.name), c.index) << c.name;
}

TEST(CountedList, FindNameFollowsChangesToTheList) {
    TStringListEx list = LoadedList(); // Brown, Jones, Jones , Smith
    EXPECT_EQ(list.FindName("smith"), 3);
    // Each change is followed by a lookup whose answer it alters, so an index remembered from
    // before would show. Here entry 0 takes the name over from entry 3; once it is renamed to
    // "Green", the answer must go back to 3.
    list.SetEntryText(0, "Smith" + S + "v");
    EXPECT_EQ(list.FindName("smith"), 0);
    list.SetEntryText(0, "Green" + S);
    EXPECT_EQ(list.FindName("smith"), 3);
    EXPECT_EQ(list.FindName("GREEN"), 0);
    list.Delete(0);
    EXPECT_EQ(list.FindName("smith"), 2);
    EXPECT_EQ(list.FindName("green"), -1);
    list.Insert(0, "smith" + S, 1);
    EXPECT_EQ(list.FindName("Smith"), 0);
    list.Clear();
    EXPECT_EQ(list.FindName("Smith"), -1);
}

// A text added as a name is named by all of it, separators inside included, in both ways of
// loading; lookups and stored values keep that name, and entries added as texts are unchanged.
TEST(CountedList, NamesAddedWholeKeepTheSeparatorsTheyHold) {
    // Where a name ends cannot be told from the text alone: "AB", S, "CD" in a row is one whole
    // name when added as a name, but name "AB" with value "CD" when added as a text. The list must
    // therefore keep the difference for each entry.
    const std::vector<std::string> names = {"AB" + S + "CD", "AB", "ab" + S + "cd", S, "XY"};
    for (bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk" : "one by one");
        TStringListEx list = LoadingList();
        if (bulk)
            test::AddGrouped(list, names, std::vector<std::int32_t>(names.size(), 1));
        else
            for (const std::string& n : names)
                list.AddCountedName(n);
        list.AddCounted("AB" + S + "CD" + S + "x"); // a text: its name ends at its first separator
        list.SetSorted(false);
        std::vector<std::string> got;
        for (int i = 0; i < list.Count(); ++i)
            got.push_back(list.EntryName(i) + "|" + list.EntryValue(i) + "|" +
                          std::to_string(list.CountOf(i)));
        std::vector<std::string> expected = {S + "||1", "AB||1", "XY||1", "AB|CD" + S + "x|1",
                                             "AB" + S + "CD||2"};
        // Both sides are sorted because this test is about names, values and counts, not about the
        // order of the entries.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);

        // The position is looked up rather than assumed, and checked before use, since -1 would
        // make EntryName throw.
        const int whole = list.FindName("ab" + S + "CD");
        ASSERT_GE(whole, 0);
        EXPECT_EQ(list.EntryName(whole), "AB" + S + "CD");
        EXPECT_EQ(list.EntryName(list.FindName("AB")), "AB");
        // The name given holds a separator itself. The value must go to the entry with that whole
        // name and its 2 records, not to one named "AB", and the name must still be whole
        // afterwards.
        list.StoreValue("AB" + S + "CD", "new");
        EXPECT_EQ(list.EntryName(whole), "AB" + S + "CD");
        EXPECT_EQ(list.EntryValue(whole), "new");
        EXPECT_EQ(list.CountOf(whole), 2);
        EXPECT_EQ(list.FindName("ab" + S + "cd"), whole);
    }
}

TEST(CountedList, SetEntryTextKeepsCountsAndPositions) {
    TStringListEx list = LoadedList();
    auto before = Entries(list);
    // The expected entries are the snapshot with one text replaced, so a lost count or a moved
    // neighbour would show too.
    list.SetEntryText(1, "Jones" + S + "New");
    before[1].text = "Jones" + S + "New";
    EXPECT_EQ(Entries(list), before);
}

TEST(CountedList, StoreValue) {
    const std::string v(60, 'v');
    // Storing also takes over the spelling given, so "Smith" becomes "smith" and keeps its 3
    // records. An unknown name goes to the end with count 0, as no record holds it. An empty value
    // removes the entry with its count: "JONES" takes out "Jones" but not "Jones ", whose blank
    // makes it another name.
    struct {
        const char* what;
        std::string name, value;
        std::vector<TEntryView> expected;
    } cases[] = {
        {"rewrites name and value",
         "smith",
         v,
         {{"Brown" + S, 1}, {"Jones" + S, 1}, {"Jones " + S, 1}, {"smith" + S + v, 3}}},
        {"appends an unknown name",
         "Green",
         "x",
         {{"Brown" + S, 1},
          {"Jones" + S, 1},
          {"Jones " + S, 1},
          {"Smith" + S, 3},
          {"Green" + S + "x", 0}}},
        {"empty value deletes",
         "JONES",
         "",
         {{"Brown" + S, 1}, {"Jones " + S, 1}, {"Smith" + S, 3}}},
        {"empty value for an unknown name",
         "Green",
         "",
         {{"Brown" + S, 1}, {"Jones" + S, 1}, {"Jones " + S, 1}, {"Smith" + S, 3}}},
    };
    for (const auto& c : cases) {
        TStringListEx list = LoadedList();
        list.StoreValue(c.name, c.value);
        EXPECT_EQ(Entries(list), c.expected) << c.what;
    }
}

// Gives the message of a refusal, or a text that matches no message when nothing was thrown.
// Exceptions of other types pass through and fail the test.
template <class F> std::string ErrorText(F f) {
    try {
        f();
    } catch (const EStringListError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(CountedList, RefusalsLeaveTheListUnchanged) {
    struct {
        const char* what;
        std::function<void(TStringListEx&)> act;
        const char* error;
    } cases[] = {
        {"set text while sorted", [](TStringListEx& l) { l.SetEntryText(0, "x"); },
         "Operation not allowed on sorted list"},
        {"store value while sorted", [](TStringListEx& l) { l.StoreValue("Brown", "x"); },
         "Operation not allowed on sorted list"},
        {"store new name while sorted", [](TStringListEx& l) { l.StoreValue("Zed", "x"); },
         "Operation not allowed on sorted list"},
        {"insert while sorted", [](TStringListEx& l) { l.Insert(0, "x"); },
         "Operation not allowed on sorted list"},
        {"count of index 4", [](TStringListEx& l) { l.CountOf(4); },
         "List index out of bounds (4)"},
        {"name of index -1", [](TStringListEx& l) { l.EntryName(-1); },
         "List index out of bounds (-1)"},
        {"value of index 9", [](TStringListEx& l) { l.EntryValue(9); },
         "List index out of bounds (9)"},
        {"delete index 4", [](TStringListEx& l) { l.Delete(4); }, "List index out of bounds (4)"},
        {"text of index 4", [](TStringListEx& l) { (void)l.Strings(4); },
         "List index out of bounds (4)"},
        {"set object of index -2", [](TStringListEx& l) { l.SetObject(-2, 1); },
         "List index out of bounds (-2)"},
    };
    for (const auto& c : cases) {
        TStringListEx list = LoadedList();
        // The first four refusals come only from a sorted list. The bad indexes are refused in
        // this state too; with four entries, 4 is the first index out of range.
        list.SetSorted(true);
        auto before = Entries(list);
        EXPECT_EQ(ErrorText([&] { c.act(list); }), c.error) << c.what;
        EXPECT_EQ(Entries(list), before) << c.what;
    }
    // A sorted list would refuse these two calls for being sorted, so the index check is reached
    // only on an unsorted one.
    TStringListEx unsorted = LoadedList();
    EXPECT_EQ(ErrorText([&] { unsorted.SetEntryText(4, "x"); }), "List index out of bounds (4)");
    EXPECT_EQ(ErrorText([&] { unsorted.Insert(6, "x"); }), "List index out of bounds (6)");
}

// The groups of a load come a run at a time; a list that anything else has changed since takes
// no more of them.
TEST(CountedList, NameGroupsComeInRunsUntilTheListChangesOtherwise) {
    const std::vector<std::string> names = {"Brown", "adams", "Clark", "ADAMS"};
    const test::TTextTable table(names);
    // The groups lead with 1, 0 and 2, the places in names of "adams", "Brown" and "Clark", which
    // is the order of the list without regard to case.
    const std::vector<TLocaleGroup> groups = {{1, 2}, {0, 1}, {2, 3}};
    const std::span<const TLocaleGroup> first = std::span(groups).first(1);
    const std::span<const TLocaleGroup> rest = std::span(groups).subspan(1);
    TStringListEx whole = LoadingList();
    whole.AddNameGroups(table, groups);
    TStringListEx runs = LoadingList();
    // The first run is told the number of groups in all, 3, though it brings only one. The second
    // run goes on from it, and the result must equal that of a single call.
    runs.AddNameGroups(table, first, groups.size());
    runs.AddNameGroups(table, rest);
    EXPECT_EQ(Entries(runs), Entries(whole));

    const struct {
        const char* what;
        std::function<void(TStringListEx&)> change;
    } changes[] = {
        {"a name counted", [](TStringListEx& l) { l.AddCountedName("Zed"); }},
        {"an entry deleted", [](TStringListEx& l) { l.Delete(0); }},
        {"a value stored",
         [](TStringListEx& l) {
             // A value can be set only while sorting is off. It is switched on again so that the
             // list is sorted when the next run comes, and the refusal is due to the change alone.
             l.SetSorted(false);
             l.SetEntryValue(0, "x");
             l.SetSorted(true);
         }},
        {"cleared", [](TStringListEx& l) { l.Clear(); }},
    };
    for (const auto& c : changes) {
        TStringListEx list = LoadingList();
        list.AddNameGroups(table, first);
        c.change(list);
        // Read before the next run, which would itself fill the list. Deleting the single entry
        // that the first run brought empties the list just as Clear does, so both of these changes
        // expect no error.
        const bool empty = list.Count() == 0;
        const std::string error = ErrorText([&] { list.AddNameGroups(table, rest); });
        // An emptied list takes groups as a new one does.
        EXPECT_EQ(error, empty ? "(no error)" : "Operation needs an empty sorted list") << c.what;
    }
}

TEST(StringList, SwitchingSortedOnSortsSwitchingOffKeepsOrder) {
    TStringList list;
    for (const char* t : {"pear", "Apple", "fig", "apple"})
        list.Add(t);
    list.SetSorted(true);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings(0), "Apple"); // equal texts keep their order
    EXPECT_EQ(list.Strings(1), "apple");
    EXPECT_EQ(list.Strings(2), "fig");
    EXPECT_EQ(list.Strings(3), "pear");
    EXPECT_EQ(list.Add("FIG"), 2); // ignored repeat: the index of the entry
    EXPECT_EQ(list.Count(), 4);
    // Once sorting is off, a new text goes to the end even if it belongs earlier, as "banana"
    // does, and a replaced text such as "zz" stays where it is.
    list.SetSorted(false);
    list.Add("banana");
    EXPECT_EQ(list.Strings(4), "banana");
    list.SetStrings(0, "zz");
    EXPECT_EQ(list.Strings(0), "zz");
}

TEST(StringList, FindGivesPositionOrInsertionPoint) {
    TStringList list;
    list.SetSorted(true);
    for (const char* t : {"b", "d", "f"})
        list.Add(t);
    struct {
        const char* text;
        bool found;
        int index;
    } cases[] = {{"a", false, 0}, {"B", true, 0}, {"c", false, 1}, {"d", true, 1},
                 {"e", false, 2}, {"F", true, 2}, {"g", false, 3}};
    for (const auto& c : cases) {
        // Starts at a value that no search gives, so the check also proves that Find sets the
        // index when the text is missing. For "g" that is 3, one past the last entry, where it
        // would be inserted.
        int index = -5;
        EXPECT_EQ(list.Find(c.text, index), c.found) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
    }
    // With case counting, "B" no longer matches the entry "b" that it found above.
    list.SetCaseSensitive(true);
    int index = -5;
    EXPECT_FALSE(list.Find("B", index));
}

} // namespace
} // namespace knv
