// Storing typed values, the unsaved-edit test, and applying set values to the records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/edits/EditsFixture.h"

using namespace knv;
using namespace knv::test;

namespace {

// Takes typed text through the stages on its way into the death records. MakeNewValue brings it to
// 60 characters, StoreNewValue puts it into the entry that a row's text names, and ApplyChanges
// writes the set values over the matching records. HasUnsavedEdits and PreviewChanges tell
// beforehand whether that would change a record. ReplaceSourceText works on the records directly,
// without a list. Where bytes outside the text matter, whole records are compared, not just their
// texts.
std::string Padded(const std::string& s) {
    // The text may have 60 characters at most: the count is unsigned, so a longer text would wrap
    // it round to a huge number.
    return s + std::string(60 - s.size(), ' ');
}

// The result is 60 characters long for each input, an empty one included. Leading blanks are kept,
// and a control character becomes one blank: "Standesamt", tab, "Bonn" and \a are 16 characters,
// so 44 blanks follow.
TEST(MakeNewValue, PadsOrCutsToSixty) {
    const std::string s75(75, 'q');
    // Ends in a letter of its own, so that a cut one character too early would show.
    const std::string s60 = std::string(59, 'w') + 'e';
    const struct {
        std::string typed, expected;
    } cases[] = {
        {s75, std::string(60, 'q')},
        {"ten chars.", "ten chars." + std::string(50, ' ')},
        {"", std::string(60, ' ')},
        {"   ", std::string(60, ' ')},
        {s60, s60},
        {" lead", " lead" + std::string(55, ' ')},
        // No value holds a control character, whichever way the text came.
        {"Standesamt\tBonn\a", "Standesamt Bonn " + std::string(44, ' ')},
        {std::string("\0\x1F\r\n", 4), std::string(60, ' ')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeNewValue(c.typed), c.expected) << c.typed;
}

// An empty result means the text is acceptable. A control character is reported ahead of the
// length: the last text has 71 characters and still gets the message about code 7. Code 127 and
// the cp1252 letters pass.
TEST(NewValueFault, AtMostSixtyAndNoControlCharacter) {
    const struct {
        std::string text, fault;
    } cases[] = {
        {"", ""},
        {std::string(60, 'x'), ""},
        {"\xE9t\xE9 \x7F", ""},
        {std::string(61, 'x'), "the new value is longer than 60 characters"},
        {"a\tb", "the new value holds a control character (code 9)"},
        {std::string(70, 'x') + "\a", "the new value holds a control character (code 7)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewValueFault(c.text), c.fault) << c.text;
}

struct StoreCase {
    const char* what;
    std::string rowText, typed;
    TStoreResult result;
    int entry;             // entry expected to change, -1 for none
    std::string entryText; // its whole text afterwards
};

// Three outcomes are told apart. Stored means the row text was found as it stands; Dropped means
// only its trimmed form names an entry, as with "Smith" followed by two blanks; NoEntry means
// neither does. In the last two cases the list must not change.
TEST(StoreNewValue, StoresUnderTheRowTextAndTellsOnlyWhenNothingIsFound) {
    // The entry numbers in the table are positions in this list, from 0 for "Brown" to 3 for the
    // name with the tab.
    const std::vector<std::string> names = {"Brown", " Jones ", "Smith", "\tTab"};
    const StoreCase cases[] = {
        {"plain name", "Smith", "Smyth", TStoreResult::Stored, 2, "Smith\x03" + Padded("Smyth")},
        // A name with blanks at its ends is found as it stands: no message.
        {"blanks at the ends", " Jones ", "Jones", TStoreResult::Stored, 1,
         " Jones \x03" + Padded("Jones")},
        {"control char at the start", "\tTab", "Tab", TStoreResult::Stored, 3,
         "\tTab\x03" + Padded("Tab")},
        // The list's lookup ignores case; the row text becomes the name.
        {"case only", "smith", "x", TStoreResult::Stored, 2, "smith\x03" + Padded("x")},
        {"empty cell", "Brown", "", TStoreResult::Stored, 0, "Brown\x03" + Padded("")},
        {"long text", "Brown", std::string(75, 'L'), TStoreResult::Stored, 0,
         "Brown\x03" + std::string(60, 'L')},
        // Only the trimmed text names an entry: step 3 finds none, so nothing is stored.
        {"trimmed form only", "Smith  ", "v", TStoreResult::Dropped, -1, ""},
        {"unknown", "Nobody", "v", TStoreResult::NoEntry, -1, ""},
        {"unknown with blanks", " Nobody ", "v", TStoreResult::NoEntry, -1, ""},
    };
    for (const auto& c : cases) {
        TStringListEx list;
        FillSources(list, names);
        // Taken before the store, since entries that are not expected to change are compared with
        // their whole earlier text.
        const std::vector<std::string> before = [&] {
            std::vector<std::string> t;
            for (int i = 0; i < list.Count(); ++i)
                t.push_back(list.Strings(i));
            return t;
        }();
        EXPECT_EQ(StoreNewValue(list, c.rowText, c.typed), c.result) << c.what;
        ASSERT_EQ(list.Count(), static_cast<int>(names.size())) << c.what;
        for (int i = 0; i < list.Count(); ++i) {
            // A store that also changes the name, as "smith" does to "Smith", must keep the
            // entry's record count.
            EXPECT_EQ(list.CountOf(i), 1) << c.what;
            // With an expected entry of -1 no index matches, so each entry is compared with its
            // text from before.
            EXPECT_EQ(list.Strings(i), i == c.entry ? c.entryText : before[i])
                << c.what << " entry " << i;
        }
    }
}

struct UnsavedCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries; // name, value; one record each
    bool expected;
};

// A value is unsaved exactly when Apply would give some record other bytes.
TEST(HasUnsavedEdits, ValuesThatWouldChangeARecord) {
    const UnsavedCase cases[] = {
        {"empty list", {}, false},
        {"values empty after load", {{"A", ""}, {"B", ""}}, false},
        {"blank cells", {{"A", Padded("")}, {"B", std::string(60, '\t')}}, false},
        {"value equal to name", {{"Smith", Padded("Smith")}}, false},
        {"value equal to name but for its own blanks", {{"Smith", Padded("  Smith")}}, false},
        // Apply writes the value trimmed over records that carry the blanks.
        {"name with blanks at the ends", {{" Smith ", Padded("  Smith")}}, true},
        {"case only", {{"Smith", Padded("SMITH")}}, true},
        {"different text", {{"A", ""}, {"B", Padded("C")}}, true},
        {"inner blanks differ", {{"A B", Padded("A  B")}}, true},
    };
    for (const auto& c : cases) {
        TStringListEx list;
        // Keeps the entries in the order written, each with the value given for it.
        list.SetSorted(false);
        TDeathList deaths;
        for (const auto& [n, v] : c.entries) {
            list.AddCounted(n + ValueSeparator + v);
            // Each name gets a record with exactly its text, so whether anything would change
            // depends on the value alone. For the name "Smith" the value "  Smith" trims to the
            // same 5 characters; for " Smith " it trims to 5 where the record has 7.
            deaths.Add(MakeDeath(KindSource, n));
        }
        EXPECT_EQ(HasUnsavedEdits(list, deaths), c.expected) << c.what;
        // The preview must agree with the test for unsaved edits: it has rows exactly when a
        // record would change.
        EXPECT_EQ(!PreviewChanges(list, deaths).Rows.empty(), c.expected) << c.what;
    }
}

// The comparison here is exact, unlike the one ApplyChanges uses: a record in lower case and one
// with an extra blank at its end are both left alone. Of the six records only the first may
// change.
TEST(ReplaceSourceText, RewritesOnlyExactSourceRecordsKeepingOtherBytes) {
    TDeathList deaths;
    const std::string name = "Parish register of St Mary";
    deaths.Add(MakeDeath(KindSource, name));
    deaths.Add(MakeDeath(KindSource, "parish register of st mary"));
    deaths.Add(MakeDeath(KindCemetery, name));
    deaths.Add(MakeDeath(KindDeleted, name));
    deaths.Add(MakeDeath(KindNoSource, ""));
    deaths.Add(MakeDeath(KindSource, name + " "));
    std::vector<TKNVDeath> before;
    for (int i = 0; i < deaths.Count(); ++i)
        before.push_back(deaths.Item(i));

    ReplaceSourceText(deaths, name, "Census");

    // Built from the old record, so the comparison of all bytes also covers those behind the new
    // text, which must stay as they were.
    TKNVDeath expected = before[0];
    expected.Rec.SourceLength = 6;
    std::memcpy(expected.Rec.SourceChars, "Census", 6);
    EXPECT_EQ(std::memcmp(&deaths.Item(0).Rec, &expected.Rec, sizeof expected.Rec), 0);
    EXPECT_EQ(SourceText(deaths.Item(0).Rec), "Census");
    // Character bytes 7 to 26 of the field still hold the old text's tail.
    EXPECT_EQ(std::string(deaths.Item(0).Rec.SourceChars + 6, 20), name.substr(6));
    for (int i = 1; i < deaths.Count(); ++i) {
        EXPECT_EQ(std::memcmp(&deaths.Item(i).Rec, &before[i].Rec, sizeof before[i].Rec), 0)
            << "record " << i;
        // The kind lies outside Rec, so the byte comparison does not cover it.
        EXPECT_EQ(deaths.Item(i).Kind, before[i].Kind);
    }
}

struct ApplyCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries; // name, typed value
    std::vector<std::pair<char, std::string>> records;        // kind, text
    std::vector<std::string> expectedTexts;                   // per record afterwards
};

// Each set value makes one pass over all records, and a later pass sees what earlier ones wrote.
// With A to B and then B to C, a record "A" becomes "B" and then "C"; with the two entries the
// other way round it stops at "B". In the swap, the first pass turns both records into "B" and the
// second turns both into "A".
TEST(ApplyChanges, PassesInListOrder) {
    // Exactly 60 characters, so the longer value made from it with "tail" is cut back to this very
    // name, and the later entry's pass finds the record and writes "Z".
    const std::string long60 = std::string(58, 'L') + "60";
    const ApplyCase cases[] = {
        {"chain A then B",
         {{"A", "B"}, {"B", "C"}},
         {{'S', "A"}, {'S', "B"}, {'S', "C"}},
         {"C", "C", "C"}},
        {"chain B then A",
         {{"B", "C"}, {"A", "B"}},
         {{'S', "A"}, {'S', "B"}, {'S', "C"}},
         {"B", "C", "C"}},
        {"three links", {{"A", "B"}, {"B", "C"}, {"C", "D"}}, {{'S', "A"}, {'S', "C"}}, {"D", "D"}},
        {"swap loses nothing but follows the passes",
         {{"A", "B"}, {"B", "A"}},
         {{'S', "A"}, {'S', "B"}},
         {"A", "A"}},
        {"blank and empty values are not set",
         {{"A", ""}, {"B", "   "}},
         {{'S', "A"}, {'S', "B"}},
         {"A", "B"}},
        {"value equal to name but for blanks drops the blanks",
         {{" Smith ", "Smith"}},
         {{'S', " Smith "}, {'S', "Smith"}},
         {"Smith", "Smith"}},
        {"case-only value rewrites", {{"Smith", "SMITH"}}, {{'S', "Smith"}}, {"SMITH"}},
        {"leading blanks are not written", {{"A", "   new"}}, {{'S', "A"}}, {"new"}},
        {"case variants counted under a name are its records",
         {{"Smith", "Jones"}},
         {{'S', "SMITH"}, {'S', "smith"}, {'S', "Smith"}},
         {"Jones", "Jones", "Jones"}},
        {"a value in another case reaches a later name's records",
         {{"A", "b"}, {"B", "C"}},
         {{'S', "a"}, {'S', "A"}, {'S', "B"}},
         {"C", "C", "C"}},
        {"value equal to its own name",
         {{"A", "A"}, {"B", "A"}},
         {{'S', "A"}, {'S', "B"}},
         {"A", "A"}},
        {"cut value equals a later name",
         {{"A", long60 + "tail"}, {long60, "Z"}},
         {{'S', "A"}, {'S', long60}},
         {"Z", "Z"}},
        // A list never holds one exact name twice after a load; apply still follows the passes.
        {"same name twice, identity first", {{"A", "A"}, {"A", "B"}}, {{'S', "A"}}, {"B"}},
        {"same name twice", {{"A", "B"}, {"A", "C"}}, {{'S', "A"}}, {"B"}},
        {"no record carries the name", {{"Q", "R"}}, {{'S', "A"}}, {"A"}},
    };
    for (const auto& c : cases) {
        TStringListEx list;
        // The order of the entries is what is tested; a sorted list would put A ahead of B in the
        // case that needs B first.
        list.SetSorted(false);
        for (const auto& [n, v] : c.entries)
            list.AddCounted(n + ValueSeparator + MakeNewValue(v));
        std::vector<std::string> listBefore;
        for (int i = 0; i < list.Count(); ++i)
            listBefore.push_back(list.Strings(i));
        TDeathList deaths;
        for (const auto& [k, t] : c.records)
            deaths.Add(MakeDeath(k, t));
        // Works from the list and the records together, so both are filled first, and it runs
        // while the records still have their old texts.
        CountVariants(list, deaths);

        ApplyChanges(list, deaths);

        ASSERT_EQ(deaths.Count(), static_cast<int>(c.expectedTexts.size()));
        for (int i = 0; i < deaths.Count(); ++i)
            EXPECT_EQ(SourceText(deaths.Item(i).Rec), c.expectedTexts[i])
                << c.what << " record " << i;
        // Applying writes to the records alone: the entries keep their names, values and counts.
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Strings(i), listBefore[i]) << c.what;
            EXPECT_EQ(list.CountOf(i), 1) << c.what;
        }
    }
}

TEST(ApplyChanges, LeavesCemeteryDeletedAndSourcelessRecordsAlone) {
    TStringListEx list;
    FillSources(list, {"Smith"});
    SetValue(list, 0, MakeNewValue("Jones"));
    TDeathList deaths;
    deaths.Add(MakeDeath(KindCemetery, "Smith"));
    deaths.Add(MakeDeath(KindDeleted, "Smith"));
    TKNVDeath z = MakeDeath(KindNoSource, "Smith");
    z.Rec.SourceLength = 0; // the characters are there, the length says no text
    deaths.Add(z);
    // The one record that may change. It has the same text as the three before it, so its new text
    // at the end proves that the value was applied and that the others were passed over for their
    // kind or length.
    deaths.Add(MakeDeath(KindSource, "Smith"));
    std::vector<TKNVDeath> before;
    for (int i = 0; i < deaths.Count(); ++i)
        before.push_back(deaths.Item(i));

    ApplyChanges(list, deaths);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&deaths.Item(i).Rec, &before[i].Rec, sizeof before[i].Rec), 0)
            << "record " << i;
    EXPECT_EQ(SourceText(deaths.Item(3).Rec), "Jones");
}

} // namespace
