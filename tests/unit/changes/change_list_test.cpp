// Change lists: CSV fields, writing the unsaved edits, reading with its errors, importing, and
// the files themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/ChangeList.h"
#include "tests/unit/edits/EditsFixture.h"
#include "system/FileAccess.h"

using namespace knv;
using namespace knv::test;
namespace fs = std::filesystem;

namespace {

// A comma, a quote, CR, LF or a tab anywhere brings quotes, as does a blank at either end; a blank
// between words or a byte above 127 does not. Inner quotes are doubled, so say "hi" becomes "say
// ""hi""".
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    const struct {
        std::string text, field;
    } cases[] = {
        {"Census 1900", "Census 1900"},
        {"", ""},
        {"Bible, family", "\"Bible, family\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"cr\ronly", "\"cr\ronly\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"\ttab", "\"\ttab\""},
        {"in\tside", "\"in\tside\""},
        {"in side", "in side"},
        {"\xE9t\xE9", "\xE9t\xE9"}, // bytes as stored, no conversion
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

// Of the six entries, Echo has no value and Delta holds only blanks, which leaves four lines.
TEST(WriteChangeList, HeaderThenEveryUnsavedEditInListOrder) {
    TStringListEx list;
    FillSources(list, {"Alpha", " Beta ", "Census, 1900", "Delta", "Echo", "Fox"});
    SetValue(list, 0, "  Alpha2   ");                 // trimmed on the way out
    // 4 letters and 56 blanks fill the 60 characters of a value. It differs from the name " Beta "
    // only in blanks, which is still an edit to be written.
    SetValue(list, 1, "Beta" + std::string(56, ' ')); // Apply writes it without the blanks
    SetValue(list, 2, "US \"Census\"");
    SetValue(list, 3, std::string(60, ' ')); // blanks only: not set
    SetValue(list, 5, "fox");                // letter case counts
    // Starts at a value that no count can have, so a call that leaves it unset fails the check
    // below.
    int lines = -1;
    EXPECT_EQ(WriteChangeList(list, lines), "Source Text,New Value\r\n"
                                            "Alpha,Alpha2\r\n"
                                            "\" Beta \",Beta\r\n"
                                            "\"Census, 1900\",\"US \"\"Census\"\"\"\r\n"
                                            "Fox,fox\r\n");
    EXPECT_EQ(lines, 4);

    // An empty list still gives the header line, and the count left over from the first call, 4,
    // has to go back to 0.
    TStringListEx empty;
    EXPECT_EQ(WriteChangeList(empty, lines), "Source Text,New Value\r\n");
    EXPECT_EQ(lines, 0);
}

// The header decides the separator for the whole file: after "Source Text;New Value" the row
// "a;b";c,d has two fields, and its comma is plain text.
TEST(ReadChangeList, ReadsFieldsAndLineNumbers) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* what;
        // Text that forms valid UTF-8 is converted to the code page, with or without the mark: C3
        // 89 becomes C9 and E2 82 AC becomes 80. If a sequence is broken and there is no mark, the
        // bytes stay as they are.
        std::string file;
        // A literal such as "a\x03" "b" is written in two parts because the hex escape would
        // otherwise take the b as a further digit.
        Rows rows;
        std::vector<int> lines;
    } cases[] = {
        {"header only", "Source Text,New Value\r\n", {}, {}},
        {"header without line end", "Source Text,New Value", {}, {}},
        {"plain", "Source Text,New Value\r\nA,B\r\nC,D", {{"A", "B"}, {"C", "D"}}, {2, 3}},
        {"LF line ends", "Source Text,New Value\nA,B\n", {{"A", "B"}}, {2}},
        {"quoted header", "\"Source Text\",\"New Value\"\r\nA,B\r\n", {{"A", "B"}}, {2}},
        {"commas and quotes",
         "Source Text,New Value\r\n\"a, b\",\"say \"\"x\"\"\"\r\n",
         {{"a, b", "say \"x\""}},
         {2}},
        {"CR LF inside a field; line numbers go on",
         "Source Text,New Value\r\n\"one\r\ntwo\",v\r\nX,Y\r\n",
         {{"one\r\ntwo", "v"}, {"X", "Y"}},
         {2, 4}},
        {"edge blanks kept", "Source Text,New Value\r\n\" a \", b \r\n", {{" a ", " b "}}, {2}},
        {"empty fields", "Source Text,New Value\r\n,\r\n\"\",x\r\n", {{"", ""}, {"", "x"}}, {2, 3}},
        {"empty lines skipped", "Source Text,New Value\r\n\r\nA,B\r\n\r\n", {{"A", "B"}}, {3}},
        {"a quote inside an unquoted field is a character",
         "Source Text,New Value\r\nab\"c,d\r\n",
         {{"ab\"c", "d"}},
         {2}},
        {"code page bytes as stored",
         "Source Text,New Value\r\n\xC9glise,\x80\r\n",
         {{"\xC9glise", "\x80"}},
         {2}},
        {"UTF-8 with its byte-order mark",
         "\xEF\xBB\xBFSource Text,New Value\r\n\xC3\x89glise,\xE2\x82\xAC \xC3\xA9t\xC3\xA9\r\n",
         {{"\xC9glise", "\x80 \xE9t\xE9"}},
         {2}},
        {"UTF-8 without the mark",
         "Source Text,New Value\r\n\xC3\x89glise,caf\xC3\xA9\r\nplain,x\r\n",
         {{"\xC9glise", "caf\xE9"}, {"plain", "x"}},
         {2, 3}},
        {"Latin-1 bytes that are not UTF-8 stay as they are",
         "Source Text,New Value\r\ncaf\xE9,\xC9glise \xC3\r\n",
         {{"caf\xE9", "\xC9glise \xC3"}},
         {2}},
        {"semicolons", "Source Text;New Value\r\n\"a;b\";c,d\r\n", {{"a;b", "c,d"}}, {2}},
        {"semicolons, quoted header",
         "\xEF\xBB\xBF\"Source Text\";\"New Value\"\r\nA;\xC3\xA9\r\n",
         {{"A", "\xE9"}},
         {2}},
        {"60 characters",
         "Source Text,New Value\r\nA," + std::string(60, 'v') + "\r\n",
         {{"A", std::string(60, 'v')}},
         {2}},
        {"60 characters that UTF-8 writes in 120 bytes",
         "Source Text,New Value\r\nA," +
             [] {
                 // Sixty two-byte characters make 120 bytes in the file but 60 after conversion,
                 // so the limit of 60 has to be applied to the converted value.
                 std::string s;
                 for (int k = 0; k < 60; ++k)
                     s += "\xC3\xA9";
                 return s;
             }() +
             "\r\n",
         {{"A", std::string(60, '\xE9')}},
         {2}},
        {"control bytes in a source text are part of it",
         "Source Text,New Value\r\na\x03"
         "b,x\r\n",
         {{"a\x03"
           "b",
           "x"}},
         {2}},
        {"a source text over 60 is read (and will not be found)",
         "Source Text,New Value\r\n" + std::string(61, 't') + ",x\r\n",
         {{std::string(61, 't'), "x"}},
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TChangeListParse p = ReadChangeList(c.file);
        // These two checks stop the test at once, because the loop below indexes both lists by the
        // expected row count.
        ASSERT_TRUE(p.Ok()) << p.Error << " at " << p.ErrorLine;
        ASSERT_EQ(p.Lines.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(p.Lines[i].Text, c.rows[i].first);
            EXPECT_EQ(p.Lines[i].Value, c.rows[i].second);
            EXPECT_EQ(p.Lines[i].Line, c.lines[i]);
        }
    }
}

TEST(ReadChangeList, MalformedFilesNameTheLine) {
    const struct {
        const char* what;
        std::string file;
        int line;
        // A part of the message that must occur somewhere in it. Control characters are named by
        // their decimal code, so a CR LF inside a value is reported by its CR, 13. Only values are
        // refused for control characters or for length; source texts with either are read.
        std::string error;
    } cases[] = {
        {"empty file", "", 1, "header"},
        {"no header", "A,B\r\n", 1, "header"},
        {"another header", "Text,Value\r\nA,B\r\n", 1, "header"},
        {"header with three fields", "Source Text,New Value,\r\n", 1, "header"},
        {"three fields", "Source Text,New Value\r\nA,B\r\nC,D,E\r\n", 3, "3 fields"},
        {"one field", "Source Text,New Value\r\nA,B\r\nC\r\n", 3, "1 fields"},
        {"unbalanced quote", "Source Text,New Value\r\nA,B\r\n\"C,D\r\nE,F\r\n", 3, "not closed"},
        {"text after a closing quote", "Source Text,New Value\r\n\"A\"x,B\r\n", 2, "closing"},
        {"a character the code page lacks",
         "\xEF\xBB\xBFSource Text,New Value\r\nA,B\r\nC,\xE2\x88\x9E\r\n", 3, "code page"},
        {"invalid UTF-8", "\xEF\xBB\xBFSource Text,New Value\r\n\xC3,B\r\n", 2, "code page"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", 1, "header"},
        {"a header that is neither names both", "Text;Value\r\nA,B\r\n", 1,
         "Source Text,New Value (or with ';' between the two), but it is \"Text;Value\""},
        {"semicolon file with a comma line", "Source Text;New Value\r\nA;B\r\nC,D;E;F\r\n", 3,
         "3 fields"},
        {"a line break in a value", "Source Text,New Value\r\nA,B\r\nC,\"x\r\ny\"\r\n", 3,
         "control character (code 13)"},
        {"a control byte in a value", "Source Text,New Value\r\nA,x\x01y\r\n", 2,
         "control character (code 1)"},
        {"a tab in a value", "Source Text,New Value\r\nA,x\ty\r\n", 2, "control character"},
        {"61 characters", "Source Text,New Value\r\nA," + std::string(61, 'v') + "\r\n", 2,
         "longer than 60 characters"},
        {"UTF-8 without the mark, a character the code page lacks",
         "Source Text,New Value\r\nA,\xC3\xA9\r\nC,\xE2\x88\x9E\r\n", 3, "code page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TChangeListParse p = ReadChangeList(c.file);
        EXPECT_FALSE(p.Ok());
        EXPECT_EQ(p.ErrorLine, c.line);
        EXPECT_NE(p.Error.find(c.error), std::string::npos) << p.Error;
        EXPECT_TRUE(p.Lines.empty());
    }
}

// A value equal to its name is written only where the load counted other texts under the name:
// Apply writes it over those.
TEST(WriteChangeList, AValueEqualToItsNameWhereOtherTextsWereCountedUnderIt) {
    TStringListEx list;
    FillSources(list, {"Census 1900", "Bible"});
    // Only the first entry gets another text counted under it. Bible is set to its own name as
    // well but has none, so it yields no line and the count is 1.
    list.AddVariant("CENSUS 1900", "Census 1900");
    SetValue(list, 0, "Census 1900");
    SetValue(list, 1, "Bible");
    int lines = -1;
    EXPECT_EQ(WriteChangeList(list, lines), "Source Text,New Value\r\nCensus 1900,Census 1900\r\n");
    EXPECT_EQ(lines, 1);
}

TEST(ReadChangeList, ReadsBackWhatWasWritten) {
    TStringListEx list;
    // The first four names need quotes, for an edge blank, a comma, a quote and a tab; the last
    // two go out bare. The bytes E9 74 E9 are not valid UTF-8, so the reader leaves them
    // unconverted.
    const std::vector<std::string> names = {" lead", "a,b", "q\"q", "tab\t", "plain", "\xE9t\xE9"};
    FillSources(list, names);
    // The comma and quotes force quoting in the value column of every line, and the index ties
    // each value to its entry, so mixed-up rows would show: the third one is v2, "x".
    for (int i = 0; i < list.Count(); ++i)
        SetValue(list, i, "v" + std::to_string(i) + ", \"x\"");
    int lines = 0;
    const TChangeListParse p = ReadChangeList(WriteChangeList(list, lines));
    ASSERT_TRUE(p.Ok()) << p.Error;
    ASSERT_EQ(p.Lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(p.Lines[i].Text, names[i]);
        EXPECT_EQ(p.Lines[i].Value, "v" + std::to_string(i) + ", \"x\"");
    }
}

TEST(ImportChanges, StoresAsTypingIntoTheNamedRow) {
    TStringListEx list;
    FillSources(list, {"Census 1900", " Jones ", "Smith"});
    // 5 letters and 55 blanks make up the 60 characters of a value. It is set before the import so
    // that the line with the empty value has something to replace.
    SetValue(list, 2, "Smyth" + std::string(55, ' '));
    const std::string longValue(75, 'L');
    const std::vector<TChangeLine> lines = {
        {"census 1900", "US Census", 2}, // the list's lookup ignores case; the name stays
        {" Jones ", "Jones", 3},
        {"Jones", "x", 4}, // names no entry: the lookup is not trimmed
        {"Smith", "", 5},  // an empty cell stores blanks
        {"Nobody", "y", 6},
        {"Census 1900", longValue, 7}, // a later line wins; cut to 60
    };
    const TImportResult r = ImportChanges(list, lines);
    // Six lines go in. Two name no entry, and two of the remaining four name the same entry, which
    // leaves 3.
    EXPECT_EQ(r.Imported, 3);      // "census 1900" and "Census 1900" are one change
    EXPECT_EQ(r.ReplacedTyped, 1); // Smith's value
    // The texts that were not found come back in the order of the file.
    EXPECT_EQ(r.NotFound, (std::vector<std::string>{"Jones", "Nobody"}));
    // An entry is its name, the byte 3 and a value of exactly 60 characters: the 75 letters are
    // cut to 60, while "Jones" below is filled up with 55 blanks. The name keeps its own letter
    // case whatever case the file used.
    EXPECT_EQ(list.Strings(0), "Census 1900\x03" + std::string(60, 'L'));
    EXPECT_EQ(list.Strings(1), " Jones \x03" + ("Jones" + std::string(55, ' ')));
    EXPECT_EQ(list.Strings(2), "Smith\x03" + std::string(60, ' '));
    // Names that were not found must not have been added as new entries.
    EXPECT_EQ(list.Count(), 3);
}

TEST(ImportChanges, CountsEachEntryOnceAndTheSetValuesItReplaced) {
    const struct {
        const char* what;
        // An empty string here means that no value is set at all, whereas " " does set one, made
        // of a blank; neither may count as replaced.
        std::vector<std::string> before; // values before, by entry
        std::vector<TChangeLine> lines;
        // imported counts the entries named, even when the value stays the same. replaced counts
        // those whose earlier value was not blank and gave way to a different one, outer blanks
        // ignored: x followed by the rows A, x and C gives 1 and 1, and G then H on an unset entry
        // gives 1 and 0.
        int imported, replaced;
        std::vector<std::string> after;
    } cases[] = {
        {"nothing set", {"", "", ""}, {{"Alpha", "A", 2}, {"Beta", "B", 3}}, 2, 0, {"A", "B", ""}},
        {"a set value replaced", {"x", "", ""}, {{"Alpha", "A", 2}}, 1, 1, {"A", "", ""}},
        {"a set value given again", {"A", "", ""}, {{"Alpha", " A ", 2}}, 1, 0, {"A", "", ""}},
        {"blanks are no value", {" ", "", ""}, {{"Alpha", "A", 2}}, 1, 0, {"A", "", ""}},
        {"duplicates: the later row wins, one change",
         {"x", "", ""},
         {{"Alpha", "A", 2}, {"ALPHA", "x", 3}, {"alpha", "C", 4}},
         1,
         1,
         {"C", "", ""}},
        {"the file's own earlier row is not a typed value",
         {"", "", ""},
         {{"Gamma", "G", 2}, {"Gamma", "H", 3}},
         1,
         0,
         {"", "", "H"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringListEx list;
        FillSources(list, {"Alpha", "Beta", "Gamma"});
        for (int i = 0; i < 3; ++i)
            if (!c.before[i].empty()) SetValue(list, i, c.before[i]);
        TValueChanges changes;
        const TImportResult r = ImportChanges(list, c.lines, changes);
        EXPECT_EQ(r.Imported, c.imported);
        EXPECT_EQ(r.ReplacedTyped, c.replaced);
        // A new history for each case holds just this import, so the single Undo below has to go
        // all the way back: with the rows A, x and C the entry returns from C to the x it began
        // with, not to a value in between.
        TEditHistory history;
        history.Store(list, changes);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TrimControls(list.EntryValue(i)), c.after[i]) << i;
        // The step puts every value back.
        history.Undo(list);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TrimControls(list.EntryValue(i)), TrimControls(c.before[i])) << i;
    }
}

// A folder of its own for each object, with a random number in the name so that runs at the same
// time do not share files. It goes away with its contents when the object does.
class TempFolder {
  public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("knv_changes_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports a file system error instead of throwing it, which
        // from a destructor would end the program. A failed cleanup is ignored and the folder
        // stays.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Only builds the path and creates nothing, so it can also name a file that is missing or lies
    // in a folder that does not exist.
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

TEST(TextFiles, WriteAndReadBytesAndReportFailuresWithTheFileName) {
    TempFolder dir;
    const std::string path = dir.File("DEATHS-changes.csv");
    // The zero byte in front would cut off code that treats the content as a C string, and the
    // length and the last byte show that the end arrives too.
    std::string bytes(200000, 'x');
    bytes[0] = '\0';
    bytes[199999] = '\xFF';
    std::string message;
    ASSERT_TRUE(SaveTextFile(path, bytes, message)) << message;
    std::string back;
    ASSERT_TRUE(LoadTextFile(path, back, message)) << message;
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(SaveTextFile(path, "short", message)); // replaces the file whole
    ASSERT_TRUE(LoadTextFile(path, back, message));
    EXPECT_EQ(back, "short");

    const std::string missing = dir.File("missing.csv");
    EXPECT_FALSE(LoadTextFile(missing, back, message));
    // rfind with position 0 matches only at the start, so this tests the beginning of the message.
    // 2 is the system's error code for a file that was not found; the path follows on a line of
    // its own.
    EXPECT_EQ(message.rfind("Cannot open file for Input: 2:", 0), 0u) << message;
    EXPECT_NE(message.find("\r\n" + missing), std::string::npos) << message;
    // A failed write keeps the older file whole and leaves no temporary file behind.
    {
        // Cuts the byte count of each write to 0 but returns the same 0 as for the operations it
        // leaves alone, so the save has to notice the failure from the missing bytes.
        struct FailWrite : TFileFaults {
            int Before(TFileOp op, const std::string&, std::size_t& n) override {
                if (op != TFileOp::Write) return 0;
                n = 0;
                return 0;
            }
        } faults;
        // The hook applies to file calls in general and points to a local object, so the old one
        // has to be back before the file is read again and before this block ends.
        TFileFaults* old = SetFileFaults(&faults);
        // Must not become an ASSERT, which would leave the test here with the hook still pointing
        // to an object that is gone.
        EXPECT_FALSE(SaveTextFile(path, "new bytes", message));
        SetFileFaults(old);
        EXPECT_EQ(message.rfind("Cannot write file: ", 0), 0u) << message;
        ASSERT_TRUE(LoadTextFile(path, back, message));
        EXPECT_EQ(back, "short");
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    // The folder is not created on the way: the save fails on opening, so the message begins
    // differently from that of the failed write above.
    const std::string noFolder = dir.File("nofolder/x.csv");
    EXPECT_FALSE(SaveTextFile(noFolder, "x", message));
    EXPECT_EQ(message.rfind("Cannot open file for Output: ", 0), 0u) << message;
    EXPECT_NE(message.find("\r\n" + noFolder), std::string::npos) << message;
}

} // namespace
