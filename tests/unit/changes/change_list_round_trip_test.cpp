// Export and Import as a pair: a change list written from one session and read into a fresh load
// of the same file gives Apply exactly the records it would have written in the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/ChangeList.h"
#include "data/RecordFile.h"
#include "data/SourceEdits.h"
#include "tests/unit/data/LoadPaths.h"
#include "tests/unit/support/StoreAtOnce.h"

using namespace knv;
using namespace knv::test;

namespace {

struct TSession {
    TStringListEx sources;
    TDeathList deaths;
    explicit TSession(const std::string& folder) {
        sources.SetDuplicates(TDuplicates::dupIgnore);
        sources.SetSorted(true);
        EXPECT_FALSE(ReadDeathFile(folder, deaths, sources).Aborted());
        sources.SetSorted(false);
    }
    std::string Applied() {
        ApplyChanges(sources, deaths);
        std::string bytes;
        for (int r = 0; r < deaths.Count(); ++r)
            bytes.append(reinterpret_cast<const char*>(&deaths.Item(r).Rec), DeathRecordSize);
        return bytes;
    }
};

struct TTyped {
    std::string row, typed;
};

// The texts as records, two of each; the values typed into the rows that text names; then the
// round trip.
void CheckRoundTrip(const std::vector<std::string>& texts, const std::vector<TTyped>& values) {
    TTempFolder dir;
    WriteBytes(dir / DeathFileName, RecordsOf(texts, std::vector<std::int32_t>(texts.size(), 2)));

    TSession first(dir.Folder());
    for (const TTyped& v : values) {
        const int i = first.sources.FindName(v.row);
        ASSERT_GE(i, 0) << v.row;
        ASSERT_EQ(StoreNewValue(first.sources, first.sources.EntryName(i), v.typed),
                  TStoreResult::Stored);
    }
    int lines = 0;
    const std::string exported = WriteChangeList(first.sources, lines);
    EXPECT_EQ(lines, static_cast<int>(values.size()));

    TSession second(dir.Folder());
    const TChangeListParse parse = ReadChangeList(exported);
    ASSERT_TRUE(parse.Ok()) << parse.Error << " at line " << parse.ErrorLine;
    const TImportResult imported = ImportChanges(second.sources, parse.Lines);
    EXPECT_TRUE(imported.NotFound.empty());
    EXPECT_EQ(imported.Imported, lines);
    for (int i = 0; i < first.sources.Count(); ++i)
        EXPECT_EQ(TrimControls(second.sources.EntryValue(i)),
                  TrimControls(first.sources.EntryValue(i)))
            << first.sources.EntryName(i);

    EXPECT_EQ(second.Applied(), first.Applied());
}

TEST(ChangeList, AFreshLoadThatImportsTheExportAppliesTheSame) {
    const std::string sixty = std::string(58, 'S') + "60";
    SCOPED_TRACE("every kind of value");
    CheckRoundTrip({" SSDI", "Census 1850 ", "Census 1900", "CENSUS 1900", "Bible, family",
                    "say \"hi\"", "a;b", sixty, "M\xFCller", "Gr\xF6\xDF", "Plain", "Untouched",
                    "\x80 Euro"},
                   {
                       {" SSDI", "SSDI"},                 // blanks at the ends only
                       {"Census 1850 ", "  Census 1850"}, // the same, typed with blanks
                       {"Census 1900", "Census 1900"},    // its own name: rewrites the other case
                       {"Bible, family", "Family \"Bible\", old"},
                       {"say \"hi\"", "say; hi"},
                       {"a;b", sixty},
                       {sixty, "a;b"},
                       {"M\xFCller", "Mueller \xA9 \x80"},
                       {"Gr\xF6\xDF", "Gro\xDF"},
                       {"Plain", "Changed\tby paste"}, // stored with a blank
                       {"\x80 Euro", "Euro"},
                   });
}

// Code-page bytes that happen to form UTF-8 throughout the list come back as they were.
TEST(ChangeList, BytesThatReadAsUtf8RoundTrip) {
    CheckRoundTrip({"\xC3\xBC ber", "Plain \xC2\xA9"},
                   {{"\xC3\xBC ber", "\xC3\xA9t\xC3\xA9"}, {"Plain \xC2\xA9", "Plain"}});
}

} // namespace
