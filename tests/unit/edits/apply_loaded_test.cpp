// Apply and its preview on data loaded from a file: every record counted in a row is rewritten,
// whatever the letter case it carries, and DEATHS.DTA.NEW holds exactly the expected bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DeathFileGen.h"
#include "data/EditHistory.h"
#include "data/RecordFile.h"
#include "system/Collation.h"
#include "tests/unit/data/LoadPaths.h"
#include "tests/unit/edits/EditsFixture.h"

using namespace knv;
using namespace knv::test;

namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The file of records with these texts, one record each, as RecordsOf fills them.
std::string FileOf(const std::vector<std::string>& texts) {
    return RecordsOf(texts, std::vector<std::int32_t>(texts.size(), 1));
}

struct TLoadedCase {
    const char* what;
    std::vector<std::string> records;                       // in file order
    std::vector<std::pair<std::string, std::string>> typed; // a text of the row, the value typed
    std::vector<std::string> expected;                      // per record afterwards
};

const TLoadedCase LoadedCases[] = {
    {"case variants counted under one row",
     {"Census 1900", "CENSUS 1900", "census 1900", "Census 1900", "CENSUS 1900", "Census 1900"},
     {{"Census 1900", "Federal Census 1900"}},
     std::vector<std::string>(6, "Federal Census 1900")},
    {"a value that differs from its text only in case",
     {"census 1900", "Census 1900", "CENSUS 1900"},
     {{"census 1900", "Census 1900"}},
     {"Census 1900", "Census 1900", "Census 1900"}},
    {"a value equal to the row's text writes it over the variants",
     {"Census 1900", "CENSUS 1900"},
     {{"Census 1900", "Census 1900"}},
     {"Census 1900", "Census 1900"}},
    {"a chain into a later row, reached in another case",
     {"Alpha", "BETA", "alpha", "Beta", "Delta"},
     {{"Alpha", "beta"}, {"Beta", "Gamma"}},
     {"Gamma", "Gamma", "Gamma", "Gamma", "Delta"}},
    {"a chain into an earlier row is not followed",
     {"Alpha", "BETA", "alpha", "Beta"},
     {{"Beta", "ALPHA"}, {"Alpha", "Omega"}},
     {"Omega", "ALPHA", "Omega", "ALPHA"}},
    {"rows without a value keep every variant",
     {"Bonn", "BONN", "Koeln"},
     {{"Koeln", "K\xF6ln"}},
     {"Bonn", "BONN", "K\xF6ln"}},
};

// The case's records written to dir and loaded as the window loads them, its values typed into
// the rows their texts name.
void LoadAndType(const TTempFolder& dir, const TLoadedCase& c, TStringListEx& list,
                 TDeathList& deaths) {
    WriteBytes(dir / DeathFileName, FileOf(c.records));
    list.SetDuplicates(TDuplicates::dupIgnore);
    list.SetSorted(true);
    ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, list).Aborted());
    list.SetSorted(false);
    // What Apply finds here it finds through the groups the load gave the records.
    ASSERT_TRUE(deaths.Grouped());
    ASSERT_EQ(deaths.GroupMark(), list.GroupMark());
    for (const auto& [text, value] : c.typed) {
        const int i = list.FindName(text);
        ASSERT_GE(i, 0) << text;
        ASSERT_EQ(StoreNewValue(list, list.EntryName(i), value), TStoreResult::Stored);
    }
}

TEST(ApplyChanges, RewritesEveryRecordCountedInARow) {
    for (const TLoadedCase& c : LoadedCases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        TStringListEx list;
        TDeathList deaths;
        ASSERT_NO_FATAL_FAILURE(LoadAndType(dir, c, list, deaths));

        ApplyChanges(list, deaths);
        ASSERT_FALSE(WriteDeathFile(dir.Folder(), deaths).Aborted());

        std::string expected = FileOf(c.records);
        for (std::size_t r = 0; r < c.expected.size(); ++r) {
            TDeathRecord rec;
            std::memcpy(&rec, expected.data() + r * DeathRecordSize, DeathRecordSize);
            StoreSource(rec, c.expected[r]);
            std::memcpy(expected.data() + r * DeathRecordSize, &rec, DeathRecordSize);
        }
        EXPECT_EQ(ReadAll(dir / NewDeathFileName), expected);
    }
}

// The unsaved-edits question comes exactly when Apply would give some record other bytes, on
// data loaded as the window loads it.
TEST(HasUnsavedEdits, WhenApplyWouldChangeARecord) {
    const struct {
        const char* what;
        std::vector<std::string> records;
        std::vector<std::pair<std::string, std::string>> typed; // a text of the row, the value
        bool unsaved;
    } cases[] = {
        {"nothing typed", {"SSDI", "Census"}, {}, false},
        {"the row's own text typed", {"SSDI", "Census"}, {{"SSDI", "SSDI"}}, false},
        {"the text typed with blanks around it", {"SSDI"}, {{"SSDI", "  SSDI "}}, false},
        {"a new text", {"SSDI"}, {{"SSDI", "Social Security Death Index"}}, true},
        // Trim and Collapse Blanks gives " SSDI" the value "SSDI".
        {"blanks dropped from a text that has them",
         {" SSDI", "Census"},
         {{" SSDI", "SSDI"}},
         true},
        // The row counts "CENSUS 1900" too, whose records Apply writes "Census 1900" into.
        {"the row's text over its other spellings",
         {"Census 1900", "CENSUS 1900", "Census 1900"},
         {{"Census 1900", "Census 1900"}},
         true},
        {"an other spelling typed",
         {"Census 1900", "CENSUS 1900"},
         {{"Census 1900", "CENSUS 1900"}},
         true},
        {"a chain that writes a text back", {"A", "B"}, {{"A", "B"}, {"B", "A"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        TStringListEx list;
        TDeathList deaths;
        const TLoadedCase loaded{c.what, c.records, c.typed, {}};
        ASSERT_NO_FATAL_FAILURE(LoadAndType(dir, loaded, list, deaths));
        EXPECT_EQ(HasUnsavedEdits(list, deaths), c.unsaved);
        EXPECT_EQ(!PreviewChanges(list, deaths).Rows.empty(), c.unsaved);
    }
}

// After an Apply whose save failed the records already carry the values: nothing is unsaved
// until a value would change them again.
TEST(HasUnsavedEdits, AfterAnApplyInMemory) {
    TTempFolder dir;
    TStringListEx list;
    TDeathList deaths;
    const TLoadedCase c{"", {"Alpha", "Beta"}, {{"Alpha", "Gamma"}}, {}};
    ASSERT_NO_FATAL_FAILURE(LoadAndType(dir, c, list, deaths));
    ApplyChanges(list, deaths);
    EXPECT_FALSE(HasUnsavedEdits(list, deaths));
    ASSERT_EQ(StoreNewValue(list, "Beta", "Delta"), TStoreResult::Stored);
    EXPECT_TRUE(HasUnsavedEdits(list, deaths));
}

// The preview of each case, against what Apply then does to the records.
TEST(PreviewChanges, TellsWhatApplyWrites) {
    for (const TLoadedCase& c : LoadedCases) {
        SCOPED_TRACE(c.what);
        TTempFolder dir;
        TStringListEx list;
        TDeathList deaths;
        ASSERT_NO_FATAL_FAILURE(LoadAndType(dir, c, list, deaths));

        const TApplyPreview preview = PreviewChanges(list, deaths);
        std::vector<std::string> before;
        for (int r = 0; r < deaths.Count(); ++r)
            before.emplace_back(SourceText(deaths.Item(r).Rec));
        ApplyChanges(list, deaths);

        // Each changed record under the row of the entry that counted it, with its new text.
        std::int64_t changed = 0;
        std::vector<std::int64_t> perEntry(static_cast<std::size_t>(list.Count()));
        for (int r = 0; r < deaths.Count(); ++r) {
            const std::string now(SourceText(deaths.Item(r).Rec));
            if (now == before[static_cast<std::size_t>(r)]) continue;
            ++changed;
            const int i = list.FindName(before[static_cast<std::size_t>(r)]);
            ++perEntry[static_cast<std::size_t>(i)];
            bool shown = false;
            for (const TPreviewRow& row : preview.Rows)
                if (row.Entry == i) {
                    EXPECT_EQ(row.WrittenAs, now);
                    shown = true;
                }
            EXPECT_TRUE(shown) << "record " << r;
        }
        EXPECT_EQ(preview.Records, changed);
        for (const TPreviewRow& row : preview.Rows)
            EXPECT_EQ(row.Records, perEntry[static_cast<std::size_t>(row.Entry)]);
    }
}

TEST(PreviewChanges, Notes) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries; // name, value
        std::vector<std::string> records;
        std::vector<std::pair<std::string, std::string>> rows; // name, note
    } cases[] = {
        {"a plain change", {{"A", "B"}}, {"A"}, {{"A", ""}}},
        {"through a later row",
         {{"A", "B"}, {"B", "C"}},
         {"A", "B"},
         {{"A", "through B"}, {"B", ""}}},
        {"through two", {{"A", "B"}, {"B", "C"}, {"C", "D"}}, {"A"}, {{"A", "through B, C"}}},
        {"letter case", {{"Smith", "SMITH"}}, {"Smith"}, {{"Smith", "letter case only"}}},
        {"variants in another case",
         {{"Smith", "Smith"}},
         {"Smith", "SMITH"},
         {{"Smith", "letter case only"}}},
        {"blanks", {{" Smith ", "Smith"}}, {" Smith "}, {{" Smith ", "blanks at the ends only"}}},
        {"no record changes", {{"A", "A"}, {"Q", "R"}}, {"A"}, {}},
        {"an earlier row's value is not rewritten",
         {{"B", "C"}, {"A", "B"}},
         {"A", "B"},
         {{"B", ""}, {"A", "keeps B, which has a value of its own"}}},
        {"a chain that leaves the records with a text of its own value",
         {{"Obit", "Obituary"}, {"Obit.", "Obit"}},
         {"Obit", "Obit."},
         {{"Obit", ""}, {"Obit.", "keeps Obit, which has a value of its own"}}},
        {"through a later row, then kept",
         {{"B", "C"}, {"A", "X"}, {"X", "B"}},
         {"A", "B"},
         {{"B", ""}, {"A", "through X; keeps B, which has a value of its own"}}},
        {"kept in another letter case",
         {{"Obit", "Obituary"}, {"Obit.", "OBIT"}},
         {"Obit", "Obit."},
         {{"Obit", ""}, {"Obit.", "keeps OBIT, which has a value of its own"}}},
        {"a value of its own that reaches no record",
         {{"Obit.", "Obit"}, {"Obit", "Obit"}},
         {"Obit."},
         {{"Obit.", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        list.SetSorted(false);
        for (const auto& [n, v] : c.entries)
            list.AddCounted(n + ValueSeparator + MakeNewValue(v));
        TDeathList deaths;
        for (const std::string& t : c.records)
            deaths.Add(MakeDeath(KindSource, t));
        CountVariants(list, deaths);
        const TApplyPreview preview = PreviewChanges(list, deaths);
        ASSERT_EQ(preview.Rows.size(), c.rows.size());
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(list.EntryName(preview.Rows[k].Entry), c.rows[k].first);
            EXPECT_EQ(preview.Rows[k].Note, c.rows[k].second);
        }
    }
}

// "letter case only" is said only where every text of a row that changes differs from what is
// written in letter case alone; a row that counts a spelling that the system's comparison holds
// equal in other bytes (an ignorable character, or ss for sharp s where the system says so)
// reads "spellings differ".
TEST(PreviewChanges, LetterCaseOnlyWhereOnlyTheCaseDiffers) {
    const struct {
        const char* what;
        std::string name, value;
        std::vector<std::string> records;
        const char* note;
    } cases[] = {
        {"case alone", "Smith", "SMITH", {"Smith", "smith"}, "letter case only"},
        {"an ignorable character", "Smith", "SMITH", {"Smith", "Smith\xAD"}, "spellings differ"},
        {"the name itself", "Smith\xAD", "SMITH", {"Smith\xAD"}, "spellings differ"},
        {"sharp s",
         "Strasse",
         "STRASSE",
         {"Strasse", "Stra\xDF"
                     "e"},
         "spellings differ"},
        {"a plain change beside them", "Smith", "Smyth", {"Smith", "Smith\xAD"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only where the system's comparison counts the texts under one name.
        bool oneName = true;
        for (const std::string& t : c.records)
            oneName = oneName && CompareLocale(t, c.name, false) == 0;
        if (!oneName) continue;
        TStringListEx list;
        list.SetSorted(false);
        list.AddCounted(c.name + ValueSeparator + MakeNewValue(c.value));
        TDeathList deaths;
        for (const std::string& t : c.records)
            deaths.Add(MakeDeath(KindSource, t));
        CountVariants(list, deaths);
        const TApplyPreview preview = PreviewChanges(list, deaths);
        ASSERT_EQ(preview.Rows.size(), 1u);
        EXPECT_EQ(preview.Rows[0].Note, c.note);
    }
}

// A save that failed leaves the records as Apply wrote them; a later Apply still finds the
// records that carry a written text in another case than the name it now equals.
TEST(ApplyChanges, FindsWhatAnEarlierApplyWrote) {
    TStringListEx list;
    FillSources(list, {"Alpha", "Beta"});
    SetValue(list, 0, MakeNewValue("BETA"));
    TDeathList deaths;
    deaths.Add(MakeDeath(KindSource, "Alpha"));
    deaths.Add(MakeDeath(KindSource, "Beta"));
    ApplyChanges(list, deaths);
    EXPECT_EQ(SourceText(deaths.Item(0).Rec), "BETA");
    EXPECT_EQ(SourceText(deaths.Item(1).Rec), "Beta");

    SetValue(list, 0, MakeNewValue(""));
    SetValue(list, 1, MakeNewValue("Gamma"));
    ApplyChanges(list, deaths);
    EXPECT_EQ(SourceText(deaths.Item(0).Rec), "Gamma");
    EXPECT_EQ(SourceText(deaths.Item(1).Rec), "Gamma");
}

// The same records and values, once with the groups the load gave the records and once with
// records that know no groups (each found by its text): Apply writes the same bytes, and so does
// a second Apply over what the first wrote (a save that failed keeps the records as written).
// The values chain into other rows in other letter cases, name rows exactly, and are new texts.
TEST(ApplyChanges, GroupsOfALoadFindWhatTextsFind) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TTempFolder dir;
        const std::string bytes = gen::GenerateDeathFile({1500, 120, seed, 0});
        WriteBytes(dir / DeathFileName, bytes);
        TStringListEx list;
        list.SetDuplicates(TDuplicates::dupIgnore);
        list.SetSorted(true);
        TDeathList grouped;
        ASSERT_FALSE(ReadDeathFile(dir.Folder(), grouped, list).Aborted());
        list.SetSorted(false);
        ASSERT_TRUE(grouped.Grouped());
        TDeathList plain;
        plain.AddImages(bytes.data(), bytes.size() / DeathRecordSize, 0);
        ASSERT_FALSE(plain.Grouped());

        std::mt19937_64 random(seed);
        auto pick = [&](int n) {
            return static_cast<int>(random() % static_cast<std::uint64_t>(n));
        };
        for (int round = 0; round < 2; ++round) {
            TValueChanges values;
            for (int k = 0; k < list.Count() / 3; ++k) {
                std::string value = list.EntryName(pick(list.Count()));
                switch (pick(4)) {
                case 0: // another row's name in other letter case
                    for (char& c : value)
                        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    break;
                case 1: // a new text
                    value = "New text " + std::to_string(pick(40));
                    break;
                case 2: // nothing: the row keeps its records
                    value.clear();
                    break;
                default: // another row's name as it stands
                    break;
                }
                values.Set(pick(list.Count()), MakeNewValue(value));
            }
            StoreValues(list, values);
            ASSERT_EQ(grouped.GroupMark(), list.GroupMark());
            ApplyChanges(list, grouped);
            ApplyChanges(list, plain);
            ASSERT_TRUE(grouped.Grouped());
            for (int r = 0; r < plain.Count(); ++r)
                ASSERT_EQ(std::memcmp(&std::as_const(grouped).Item(r).Rec,
                                      &std::as_const(plain).Item(r).Rec, DeathRecordSize),
                          0)
                    << "round " << round << ", record " << r << ": "
                    << SourceText(std::as_const(grouped).Item(r).Rec) << " / "
                    << SourceText(std::as_const(plain).Item(r).Rec);
        }
    }
}

// The groups hold only while the list is the load's: an entry added, moved or renamed, or a
// record added or taken for writing, and Apply finds the records by their texts again.
TEST(ApplyChanges, GroupsGoWhenTheListsChange) {
    TTempFolder dir;
    WriteBytes(dir / DeathFileName, FileOf({"Alpha", "BETA", "beta"}));
    auto load = [&](TStringListEx& list, TDeathList& deaths) {
        list.SetDuplicates(TDuplicates::dupIgnore);
        list.SetSorted(true);
        ASSERT_FALSE(ReadDeathFile(dir.Folder(), deaths, list).Aborted());
        list.SetSorted(false);
        ASSERT_NE(list.GroupMark(), 0u);
        ASSERT_EQ(deaths.GroupMark(), list.GroupMark());
    };
    struct TChange {
        const char* what;
        void (*change)(TStringListEx&, TDeathList&);
        bool listKeeps, recordsKeep;
    };
    const TChange changes[] = {
        {"a value stored", [](TStringListEx& l, TDeathList&) { SetValue(l, 0, MakeNewValue("x")); },
         true, true},
        {"an entry renamed",
         [](TStringListEx& l, TDeathList&) {
             l.SetEntryText(0, std::string("Gamma") + ValueSeparator);
         },
         false, true},
        {"an entry added", [](TStringListEx& l, TDeathList&) { l.AddCountedName("Gamma"); }, false,
         true},
        {"an entry deleted", [](TStringListEx& l, TDeathList&) { l.Delete(1); }, false, true},
        {"a record added",
         [](TStringListEx&, TDeathList& d) { d.Add(MakeDeath(KindSource, "Beta")); }, true, false},
        {"a record taken for writing",
         [](TStringListEx&, TDeathList& d) { StoreSource(d.Item(1).Rec, "Alpha"); }, true, false},
    };
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        TDeathList deaths;
        ASSERT_NO_FATAL_FAILURE(load(list, deaths));
        const std::uint64_t mark = list.GroupMark();
        c.change(list, deaths);
        EXPECT_EQ(list.GroupMark() == mark, c.listKeeps);
        EXPECT_EQ(deaths.Grouped(), c.recordsKeep);
    }
    // After a rename, a value on the renamed entry reaches the records that carry its new name.
    TStringListEx list;
    TDeathList deaths;
    ASSERT_NO_FATAL_FAILURE(load(list, deaths));
    const int beta = list.FindName("Beta");
    list.SetEntryText(beta, std::string("Alpha") + ValueSeparator + "Omega");
    ApplyChanges(list, deaths);
    EXPECT_EQ(SourceText(std::as_const(deaths).Item(0).Rec), "Omega");
    EXPECT_EQ(SourceText(std::as_const(deaths).Item(1).Rec), "BETA");
}

} // namespace
