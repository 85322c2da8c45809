// Export Changes and Import Changes in the window: the dialogs, the file, the statuses and
// messages, the conditions they work in, and the round trip through a change list.
#include "UiFixture.h"

using namespace knv;
using namespace knvtest;

namespace {

// Eight records make five list entries: "Census 1900" occurs twice, and neither the record without
// a source nor the deleted "Smith" adds one.
std::vector<Rec> Fixture() {
    return {Rec::Source("Census 1900", 1),
            Rec::Source("Bible, family", 2),
            Rec::Source(" Parish \"A\" ", 3),
            Rec::Source("Census 1900", 4),
            Rec::NoSource(5),
            Rec::Source("Jones", 6),
            Rec::Source("Smith", 7),
            Rec::Deleted("Smith", 8)};
}
// Sorted: " Parish "A" ", "Bible, family", "Census 1900", "Jones", "Smith".

const char* const kHeader = "Source Text,New Value\r\n";

} // namespace

TEST_F(FormTest, ExportWritesTheUnsavedEditsAsCsv) {
    OpenFixture(Fixture());
    // Stores by source text and not by row. The order of these calls differs from the order of the
    // list, which the export follows.
    form.StoreNewValue("Bible, family", "  Family Bible");
    form.StoreNewValue("Census 1900", "Census 1900"); // no unsaved edit
    form.StoreNewValue(" Parish \"A\" ", "Parish \"B\"");
    const std::string path = dir.DataPath() + "out.csv";
    modal.saveFiles.push_back(path);
    form.mniFileExport.Click();
    // A save dialog is recorded as its kind, title, starting folder and suggested file name.
    EXPECT_EQ(modal.fileDialogs, (std::vector<std::string>{"save|Export Changes|" + dir.DataPath() +
                                                           "|DEATHS-changes.csv"}));
    EXPECT_EQ(Status(), "2 Changes Exported.");
    // The rows come in list order, so the parish stored last is written first. Fields with a
    // comma, a quote or blanks at the ends are quoted, and quotes inside are doubled. The two
    // leading blanks of "  Family Bible" are not written.
    EXPECT_EQ(dir.ReadFile("out.csv"), std::string(kHeader) +
                                           "\" Parish \"\"A\"\" \",\"Parish \"\"B\"\"\"\r\n"
                                           "\"Bible, family\",Family Bible\r\n");
    EXPECT_TRUE(modal.messages.empty());

    // Cancel writes nothing and leaves the status; the saved condition still exports.
    modal.saveFiles.push_back(std::nullopt);
    form.edtSearchFor.SetText("x");
    // A known text in the status bar makes visible whether the cancelled export touched it.
    form.StatusBar1.SetSimpleText("before");
    form.mniFileExport.Click();
    EXPECT_EQ(Status(), "before");
    form.btnSave.Click();
    modal.saveFiles.push_back(dir.DataPath() + "saved.csv");
    form.mniFileExport.Click();
    EXPECT_EQ(Status(), "2 Changes Exported.");
    // Applying does not clear the edits for export, so both files must be equal byte for byte.
    EXPECT_EQ(dir.ReadFile("saved.csv"), dir.ReadFile("out.csv"));
}

TEST_F(FormTest, ExportThatCannotCreateItsFileTellsWhy) {
    OpenFixture(Fixture());
    // The last character of the data path is its separator, which is reused to build a path into a
    // folder that does not exist.
    const std::string path = dir.DataPath() + "no-such-folder" + dir.DataPath().back() + "x.csv";
    modal.saveFiles.push_back(path);
    form.mniFileExport.Click();
    ASSERT_EQ(modal.messages.size(), 1u);
    // Searching from position 0 and expecting 0 tests the beginning only. The reason in the middle
    // comes from the system and is not compared.
    EXPECT_EQ(modal.messages[0].rfind("Cannot open file for Output: ", 0), 0u);
    EXPECT_TRUE(modal.messages[0].ends_with("\r\n" + path)) << modal.messages[0];
    EXPECT_EQ(Status(), "5 Sources Displayed.");
}

TEST_F(FormTest, ImportStoresValuesAndCountsTextsNotFound) {
    OpenFixture(Fixture());
    std::string csv = kHeader;
    // The text is written in lower case here and still finds "Census 1900", so matching ignores
    // case.
    csv += "census 1900,US Census\r\n\"Bible, family\",\"  Bible \"\"F\"\"\"\r\n";
    // Twelve unknown texts, two more than the message lists by name.
    for (int k = 1; k <= 12; ++k)
        csv += "Missing " + std::to_string(k) + ",x\r\n";
    dir.WriteFile("in.csv", csv);
    modal.openFiles.push_back(dir.DataPath() + "in.csv");
    form.mniFileImport.Click();
    EXPECT_EQ(modal.fileDialogs,
              (std::vector<std::string>{"open|Import Changes|" + dir.DataPath()}));
    EXPECT_EQ(Status(), "2 Changes Imported, 12 Not Found.");
    std::string listed = "Source Texts not found:\r\n";
    for (int k = 1; k <= 10; ++k)
        listed += "Missing " + std::to_string(k) + "\r\n";
    // The message names the first ten and counts the rest: 12 - 10 = 2.
    listed += "and 2 more.\r\n";
    EXPECT_EQ(modal.messages, (std::vector<std::string>{listed}));
    // Stored as typed into the rows, names unchanged, and shown in the grid.
    EXPECT_EQ(Values(),
              (std::vector<std::string>{"", Pad60("  Bible \"F\""), Pad60("US Census"), "", ""}));
    // The entry keeps the spelling of the data and does not take that of the file.
    EXPECT_EQ(form.SourceList.EntryName(2), "Census 1900");
    EXPECT_EQ(form.grdGrid.Cells(3, 3), Pad60("US Census"));
    ExpectEditing();
}

TEST_F(FormTest, ImportOfAMalformedFileStoresNothing) {
    OpenFixture(Fixture());
    struct Case {
        const char* what;
        std::string file;
        int line;
    };
    const Case cases[] = {
        {"no header", "Jones,Smith\r\n", 1},
        {"unbalanced quote", std::string(kHeader) + "Jones,J\r\n\"Smith,S\r\n", 3},
        {"three fields", std::string(kHeader) + "Jones,J\r\nSmith,S,T\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one form, so messages, file and status are set afresh for each.
        modal.messages.clear();
        dir.WriteFile("bad.csv", c.file);
        const std::string path = dir.DataPath() + "bad.csv";
        modal.openFiles.push_back(path);
        form.StatusBar1.SetSimpleText("before");
        form.mniFileImport.Click();
        ASSERT_EQ(modal.messages.size(), 1u);
        // Only the place is checked. The wording of the reason is left open.
        EXPECT_NE(modal.messages[0].find(path + ", line " + std::to_string(c.line)),
                  std::string::npos)
            << modal.messages[0];
        EXPECT_EQ(Values(), std::vector<std::string>(5, ""));
        EXPECT_EQ(Status(), "before");
    }
    // A missing file: the system's reason and the file name.
    modal.messages.clear();
    modal.openFiles.push_back(dir.DataPath() + "gone.csv");
    form.mniFileImport.Click();
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].rfind("Cannot open file for Input: ", 0), 0u);
}

TEST_F(FormTest, ImportDoesNothingInTheSavedCondition) {
    OpenFixture(Fixture());
    form.btnSave.Click();
    // An unchanged log shows that the click opened no dialog and set no status.
    const std::size_t from = log.size();
    form.mniFileImport.Click();
    EXPECT_EQ(log.size(), from);
    EXPECT_TRUE(modal.fileDialogs.empty());
}

// Applies the same edits twice, once directly and once through an exported and imported list, and
// compares the two written files.
TEST_F(FormTest, ARoundTripWritesWhatApplyingTheEditsWrites) {
    const std::vector<Rec> recs = Fixture();
    // Chained edits (later entries see what earlier ones wrote), quotes, commas and edge blanks.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {" Parish \"A\" ", " Bible, family "},
        {"Bible, family", "Church \"book\", 1"},
        {"Jones", "jones"},
        {"Smith", "   "},
    };
    // Used in both passes, so that they store the same edits in the same order.
    auto applyEdits = [&] {
        for (const auto& e : edits)
            form.StoreNewValue(e.first, e.second);
    };
    OpenFixture(recs);
    applyEdits();
    form.btnSave.Click();
    const std::optional<std::string> direct = dir.ReadFile("DEATHS.DTA.NEW");
    ASSERT_TRUE(direct);
    // Makes sure the edits change the data at all, or two unchanged files would compare equal at
    // the end.
    EXPECT_NE(*direct, Concat(recs));

    form.mniFileClose.Click();
    OpenFixture(recs);
    applyEdits();
    modal.saveFiles.push_back(dir.DataPath() + "DEATHS-changes.csv");
    form.mniFileExport.Click();
    // Four edits give three rows, because the blanks for "Smith" set no value.
    EXPECT_EQ(Status(), "3 Changes Exported.");
    // The edits are unsaved, so closing asks. Answering No drops them, and the empty queue below
    // shows that the question was asked.
    modal.answers.push_back(TModalResult::mrNo);
    form.mniFileClose.Click();
    EXPECT_TRUE(modal.answers.empty());
    // Empties the output of the first pass, so that the last comparison cannot succeed on a file
    // left over from it.
    dir.WriteFile("DEATHS.DTA.NEW", "");

    OpenFixture(recs);
    modal.openFiles.push_back(dir.DataPath() + "DEATHS-changes.csv");
    form.mniFileImport.Click();
    // The form was opened afresh, so the values applied next come from the list alone.
    EXPECT_EQ(Status(), "3 Changes Imported, 0 Not Found.");
    EXPECT_TRUE(modal.messages.empty());
    form.btnSave.Click();
    ExpectSaved();
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), direct);
}
