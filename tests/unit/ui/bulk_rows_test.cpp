// Replace, Trim and Collapse Blanks, Change Case and the row order, through the window's
// handlers: only the rows shown change, one undo step each, an open editor is committed first;
// sorting moves only the grid's rows.
#include "UiFixture.h"
#include "system/Trim.h"

#include <functional>
#include <map>

using namespace knv;
using namespace knvtest;

namespace {

// Sorted at load (counts): "Baptism  register " (1), "Caf\xE9 records" (2), "FAM. BIBLE" (3),
// "Fam. Bible, Smith" (2), "family  notes" (1), "parish REGISTER" (3).
std::vector<Rec> Fixture() {
    // Equal texts are kept apart from each other, so the counts come right only if equal records
    // are gathered from all over the file. The blank after \xE9 also ends the hex escape, which
    // would otherwise take in a following hex digit.
    return {Rec::Source("FAM. BIBLE", 1),      Rec::Source("parish REGISTER", 2),
            Rec::Source("Caf\xE9 records", 3), Rec::Source("Baptism  register ", 4),
            Rec::Source("FAM. BIBLE", 5),      Rec::Source("Fam. Bible, Smith", 6),
            Rec::Source("family  notes", 7),   Rec::Source("parish REGISTER", 8),
            Rec::Source("Caf\xE9 records", 9), Rec::Source("Fam. Bible, Smith", 10),
            Rec::Source("FAM. BIBLE", 11),     Rec::Source("parish REGISTER", 12)};
}

// Entry name -> trimmed value, for every entry with a value that is set.
std::map<std::string, std::string> SetValues(const FormSetup& s) {
    // Walks the list and not the grid, so a value set by mistake in a hidden row shows up too.
    // Values are trimmed, and an entry whose value is empty after that is left out.
    std::map<std::string, std::string> m;
    for (int i = 0; i < s.form.SourceList.Count(); ++i) {
        const std::string v(TrimControls(s.form.SourceList.EntryValue(i)));
        if (!v.empty()) m[s.form.SourceList.EntryName(i)] = v;
    }
    return m;
}

// Column 1 holds the source texts, and row 0 is skipped as the headings.
std::vector<std::string> ShownNames(const TfrmMain& f) {
    std::vector<std::string> v;
    for (int r = 1; r <= f.RowsShown; ++r)
        v.push_back(f.grdGrid.Cells(1, r));
    return v;
}

// Setting the text alone filters nothing. The click on the button puts the search in force.
void Search(FormSetup& s, const std::string& expression) {
    s.form.edtSearchFor.SetText(expression);
    s.form.btnSearch.Click();
}

// Returns a command to run later on whichever form is passed in. Only the pointers to the texts
// are captured, so find and with must outlive the returned function, as string literals do.
std::function<void(FormSetup&)> Replace(const char* find, const char* with, bool matchCase = false,
                                        bool whole = false) {
    return [=](FormSetup& s) {
        // The script is queued first and runs when the click below opens the dialog. It sets all
        // four fields because the model keeps what it held at the last opening.
        s.modal.replaceScripts.push_back([=](TReplaceModel& m) {
            m.FindWhat = find;
            m.ReplaceWith = with;
            m.MatchCase = matchCase;
            m.WholeWords = whole;
            m.ReplaceAll();
        });
        s.form.mniEditReplace.Click();
    };
}

// Takes a pointer to a member and not to an item, because the case tables are built before the
// form of each case exists.
std::function<void(FormSetup&)> Menu(TMenuItem TfrmMain::*item) {
    return [item](FormSetup& s) { (s.form.*item).Click(); };
}

using ValueMap = std::map<std::string, std::string>;

} // namespace

// Each case searches for "fam", runs one command on the three rows found, and then checks the
// values with the search in force, with it cleared, and after one undo.
TEST(BulkCommands, ChangeOnlyTheShownRowsAndUndoAsOneStep) {
    // The expected map names only entries that really change. "Fam. Bible, Smith" is in title case
    // already and so is missing from the title case, and "family  notes" has no "fam." to replace.
    // The size of the map is also the number of changes one undo must report.
    const struct {
        const char* what;
        std::function<void(FormSetup&)> run;
        ValueMap expected;
        const char* status;
    } cases[] = {
        {"replace",
         Replace("Fam.", "Family"),
         {{"FAM. BIBLE", "Family BIBLE"}, {"Fam. Bible, Smith", "Family Bible, Smith"}},
         "2 New Values Changed."},
        {"trim",
         Menu(&TfrmMain::mniEditTrim),
         {{"family  notes", "family notes"}},
         "1 New Values Changed."},
        {"upper",
         Menu(&TfrmMain::mniEditUpper),
         {{"Fam. Bible, Smith", "FAM. BIBLE, SMITH"}, {"family  notes", "FAMILY  NOTES"}},
         "2 New Values Changed."},
        {"lower",
         Menu(&TfrmMain::mniEditLower),
         {{"FAM. BIBLE", "fam. bible"}, {"Fam. Bible, Smith", "fam. bible, smith"}},
         "2 New Values Changed."},
        {"title",
         Menu(&TfrmMain::mniEditTitle),
         {{"FAM. BIBLE", "Fam. Bible"}, {"family  notes", "Family  Notes"}},
         "2 New Values Changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(Fixture());
        Search(s, "fam");
        // The expected values hold only for these three rows: "FAM. BIBLE", "Fam. Bible, Smith"
        // and "family  notes".
        ASSERT_EQ(s.form.RowsShown, 3);
        c.run(s);
        EXPECT_EQ(s.Status(), c.status);
        EXPECT_EQ(SetValues(s), c.expected);
        // The rows show the new values at once.
        for (int r = 1; r <= s.form.RowsShown; ++r) {
            const int i = s.form.GridEntries[static_cast<std::size_t>(r) - 1];
            EXPECT_EQ(s.form.grdGrid.Cells(3, r), s.form.SourceList.EntryValue(i)) << r;
        }
        // The rows not shown keep no value even when the command would change them.
        s.form.btnClearResults.Click();
        // For example, "Baptism  register " has a double blank that Trim would collapse, but the
        // search hid it, so it must still have no value.
        EXPECT_EQ(SetValues(s), c.expected);
        s.form.mniEditUndo.Click();
        // No entry had a value before the command, so each entry in the map stands for one change
        // to take back.
        EXPECT_EQ(s.Status(), std::to_string(c.expected.size()) + " Changes Undone.");
        EXPECT_EQ(SetValues(s), ValueMap{});
        // A single undo has emptied the history, so the command made one step however many rows it
        // changed.
        EXPECT_FALSE(s.form.mniEditUndo.Enabled);
        EXPECT_TRUE(s.modal.messages.empty());
    }
}

TEST(BulkCommands, WhatEachRowBecomes) {
    // 57 + 2 = 59 characters. Replacing "XY" by "XYZ" makes 60, which just fits.
    const std::string len59 = std::string(57, 'a') + "XY";
    // 58 + 2 = 60 characters. The same replacement would make 61, so this row is left alone and
    // counted as too long.
    const std::string len60 = std::string(58, 'b') + "XY";
    // Each case opens its own records, types into some rows, and runs one command with no search
    // in force.
    const struct {
        const char* what;
        std::vector<std::string> names;
        // Row numbers follow the sorted list and not the order of names: with "Smith" and "Jones",
        // row 1 is "Jones" and row 2 is "Smith".
        std::vector<std::pair<int, std::string>> typed; // row, text typed before
        // Matches are taken from left to right without overlap: "aaaa" holds "aa" twice and
        // becomes "bb", while "aaa" becomes "ba".
        std::function<void(FormSetup&)> run;
        // A result equal to the source text leaves no value: "Smyth" typed for "Smith" turns back
        // into "Smith" and drops out of the map.
        ValueMap expected;
        // Clearing a value still counts as a change, so the case with "Smyth" reports 2 although
        // only "Jones" keeps a value.
        const char* status;
    } cases[] = {
        {"cp1252 letters, case ignored",
         {"Caf\xE9 records", "CAF\xC9 BOOKS", "Cafe notes"},
         {},
         Replace("caf\xE9", "Cafe"),
         {{"Caf\xE9 records", "Cafe records"}, {"CAF\xC9 BOOKS", "Cafe BOOKS"}},
         "2 New Values Changed."},
        {"match case",
         {"Caf\xE9 records", "CAF\xC9 BOOKS"},
         {},
         Replace("CAF\xC9", "Cafe", true),
         {{"CAF\xC9 BOOKS", "Cafe BOOKS"}},
         "1 New Values Changed."},
        {"whole words",
         {"Bible", "Bibles", "Family bible"},
         {},
         Replace("bible", "Book", false, true),
         {{"Bible", "Book"}, {"Family bible", "Family Book"}},
         "2 New Values Changed."},
        {"overlapping occurrences",
         {"aaaa x", "aaa y"},
         {},
         Replace("aa", "b"),
         {{"aaaa x", "bb x"}, {"aaa y", "ba y"}},
         "2 New Values Changed."},
        {"from the typed value; back to the source text clears it",
         {"Smith", "Jones"},
         {{1, "Jonys"}, {2, "Smyth"}},
         Replace("y", "i"),
         {{"Jones", "Jonis"}},
         "2 New Values Changed."},
        {"60 and 61 characters",
         {len59, len60},
         {},
         Replace("XY", "XYZ"),
         {{len59, len59 + "Z"}},
         "1 New Values Changed, 1 Too Long."},
        {"case change of typed values",
         {"Smith", "Jones"},
         {{1, "jones family"}},
         Menu(&TfrmMain::mniEditTitle),
         {{"Jones", "Jones Family"}},
         "1 New Values Changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        std::vector<Rec> recs;
        for (const std::string& n : c.names)
            recs.push_back(Rec::Source(n));
        s.OpenFixture(recs);
        // The texts are typed before the command, which then starts from them: "Jonys" becomes
        // "Jonis". A row without a typed value starts from its source text.
        for (const auto& [row, text] : c.typed)
            s.TypeInRow(row, text);
        c.run(s);
        EXPECT_EQ(SetValues(s), c.expected);
        EXPECT_EQ(s.Status(), c.status);
    }
}

// Follows one form through two openings of the dialog, so the second shows what the model kept
// from the first.
TEST_F(FormTest, ReplaceDialogKeepsItsTextsRunsSeveralAndWantsSomethingToFind) {
    OpenFixture(Fixture());
    // Ctrl+H opens it; two Replace All in one opening are two steps.
    modal.replaceScripts.push_back([](TReplaceModel& m) {
        // These checks run inside the dialog, before anything has been entered.
        EXPECT_FALSE(m.CanReplaceAll());
        m.ReplaceAll(); // nothing to find: nothing happens
        m.FindWhat = "register";
        m.ReplaceWith = "Reg.";
        // Case is ignored here, so "REGISTER" is found as well as "register".
        m.ReplaceAll();
        // The second run works on the values the first one stored, since "Reg." occurs in no
        // source text.
        m.FindWhat = "Reg.";
        m.ReplaceWith = "Records";
        m.MatchCase = true;
        m.ReplaceAll();
    });
    form.DispatchKey('H', {false, true, false});
    // Each opening is recorded as the find and replace texts joined by "|", so a lone "|" means
    // that both were empty.
    EXPECT_EQ(modal.replaceOpened, (std::vector<std::string>{"|"}));
    EXPECT_EQ(SetValues(*this), (ValueMap{{"Baptism  register ", "Baptism  Records"},
                                          {"parish REGISTER", "parish Records"}}));
    EXPECT_EQ(Status(), "2 New Values Changed.");
    // No script is queued for this opening, so nothing is replaced and no step is added.
    form.mniEditReplace.Click(); // opens with what it last held
    EXPECT_EQ(modal.replaceOpened.back(), "Reg.|Records");
    EXPECT_TRUE(form.ReplaceModel.MatchCase);
    // Takes back only the second Replace All, so the values of the first are left standing.
    form.mniEditUndo.Click();
    EXPECT_EQ(SetValues(*this), (ValueMap{{"Baptism  register ", "Baptism  Reg."},
                                          {"parish REGISTER", "parish Reg."}}));
}

TEST_F(FormTest, BulkCommandsCommitAnOpenEditorFirst) {
    // The typed text has three blanks inside. Replace and upper case keep them and only Trim makes
    // them one. The blanks at the ends do not matter here, because SetValues trims them.
    const struct {
        const char* what;
        std::function<void(FormSetup&)> run;
        const char* expected;
    } cases[] = {
        {"replace", Replace("typed", "done"), "done   Value"},
        {"trim", Menu(&TfrmMain::mniEditTrim), "typed Value"},
        {"upper", Menu(&TfrmMain::mniEditUpper), "TYPED   VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(Fixture());
        // Row 2 is "Caf\xE9 records". The false keeps the editor open, so the text is not in the
        // list when the command starts.
        s.TypeInRow(2, "  typed   Value ", false);
        ASSERT_TRUE(s.form.grdGrid.EditorShowing());
        c.run(s);
        EXPECT_FALSE(s.form.grdGrid.EditorShowing());
        // Only this entry is checked, as upper case changes other rows too. If it had no value,
        // at() would throw and fail the test.
        EXPECT_EQ(SetValues(s).at("Caf\xE9 records"), c.expected);
        EXPECT_TRUE(s.modal.messages.empty());
        // The typed text and the command are two steps.
        s.form.mniEditUndo.Click();
        // One undo must take back the command and leave the typed text. If both were one step, the
        // entry would have no value here.
        EXPECT_EQ(SetValues(s).at("Caf\xE9 records"), "typed   Value");
    }
}

namespace {
// Separators are items too and appear with the caption "-", so the expected lists pin their places
// as well.
std::vector<std::string> Captions(const std::vector<TMenuItem*>& items) {
    std::vector<std::string> v;
    for (const TMenuItem* m : items)
        v.push_back(m->Caption);
    return v;
}
} // namespace

TEST_F(FormTest, EditAndViewMenusAndNothingWithoutData) {
    EXPECT_EQ(Captions(form.mnuEdit.Items),
              (std::vector<std::string>{"&Undo", "&Redo", "-", "Re&place...",
                                        "Trim and Collapse &Blanks", "Change &Case"}));
    EXPECT_EQ(Captions(form.mnuEditCase.Items),
              (std::vector<std::string>{"&UPPER CASE", "&lower case", "&Title Case"}));
    EXPECT_EQ(Captions(form.mnuView.Items),
              (std::vector<std::string>{"Sort by &Source Text", "Sort by &Count"}));
    EXPECT_EQ(form.mniEditReplace.ShortCut.Key, 'H');
    EXPECT_TRUE(form.mniEditReplace.ShortCut.Ctrl);
    for (const TMenuItem* m : {&form.mniEditTrim, &form.mniEditUpper, &form.mniEditLower,
                               &form.mniEditTitle, &form.mniViewSortSource, &form.mniViewSortCount})
        EXPECT_TRUE(m->ShortCut.IsNone()) << m->Caption;
    EXPECT_TRUE(form.mniViewSortSource.RadioItem && form.mniViewSortCount.RadioItem);

    // The length of the log is kept so that the clicks below can be shown to add nothing to it.
    const std::size_t from = log.size();
    for (TMenuItem* m : {&form.mniEditReplace, &form.mniEditTrim, &form.mniEditUpper,
                         &form.mniEditLower, &form.mniEditTitle})
        m->Click();
    EXPECT_EQ(log.size(), from); // no status, no dialog
    ExpectNoData();
    // After Apply the grid takes no values, and neither do these commands.
    OpenFixture(Fixture());
    form.btnSave.Click();
    const std::string saved = Status();
    // The script would change values if the dialog opened. It must still be in the queue
    // afterwards, which shows that the dialog never did.
    modal.replaceScripts.push_back([](TReplaceModel& m) {
        m.FindWhat = "a";
        m.ReplaceAll();
    });
    form.mniEditReplace.Click();
    form.mniEditUpper.Click();
    EXPECT_EQ(Status(), saved);
    EXPECT_EQ(modal.replaceScripts.size(), 1u);
    EXPECT_EQ(SetValues(*this), ValueMap{});
}

TEST_F(FormTest, SortMovesOnlyTheRowsKeepsTheFilterAndRow1TakesTyping) {
    OpenFixture(Fixture());
    // Taken before any sorting, while the rows still follow the list.
    const std::vector<std::string> listOrder = ShownNames(form);
    EXPECT_TRUE(form.mniViewSortSource.Checked);
    EXPECT_FALSE(form.mniViewSortCount.Checked);

    // The highest counts come first and equal counts keep the order of the list: "FAM. BIBLE" and
    // "parish REGISTER" both have 3 and stay in that order.
    form.mniViewSortCount.Click();
    EXPECT_EQ(ShownNames(form), (std::vector<std::string>{"FAM. BIBLE", "parish REGISTER",
                                                          "Caf\xE9 records", "Fam. Bible, Smith",
                                                          "Baptism  register ", "family  notes"}));
    EXPECT_EQ(form.grdGrid.Cells(2, 1), "3");
    // Column 0 numbers the rows as they stand, so the last row is 6 whichever entry it shows.
    EXPECT_EQ(form.grdGrid.Cells(0, 6), "6");
    EXPECT_TRUE(form.mniViewSortCount.Checked);
    EXPECT_FALSE(form.mniViewSortSource.Checked);
    EXPECT_EQ(Status(), "6 Sources Displayed.");
    // The list keeps its order.
    for (int i = 0; i < form.SourceList.Count(); ++i)
        EXPECT_EQ(form.SourceList.EntryName(i), listOrder[static_cast<std::size_t>(i)]);

    // With a search in force; the Count heading twice gives fewest first.
    Search(*this, "fam");
    EXPECT_EQ(ShownNames(form),
              (std::vector<std::string>{"FAM. BIBLE", "Fam. Bible, Smith", "family  notes"}));
    // Count order is already in force from the menu. Going back to source order first makes the
    // next click on Count a first one, which gives most first, and the click after it turns the
    // order round.
    form.grdGrid.MouseDown(1, 0);
    form.grdGrid.MouseDown(2, 0);
    EXPECT_EQ(ShownNames(form).front(), "FAM. BIBLE");
    form.grdGrid.MouseDown(2, 0);
    EXPECT_EQ(ShownNames(form),
              (std::vector<std::string>{"family  notes", "Fam. Bible, Smith", "FAM. BIBLE"}));
    EXPECT_TRUE(form.mniViewSortCount.Checked);
    EXPECT_EQ(form.grdGrid.Row(), 1);
    EXPECT_EQ(form.grdGrid.Col(), 3);
    // Row 1 now shows the fifth entry of the list. The text must reach that entry and not the
    // list's first.
    TypeInRow(1, "Family notes");
    EXPECT_EQ(SetValues(*this), (ValueMap{{"family  notes", "Family notes"}}));

    // Other headings do nothing; Source Text gives the list's order back.
    form.grdGrid.MouseDown(3, 0);
    // Row 0 is the heading row. Columns 3 and 0 offer no order, so the rows stay as they were.
    form.grdGrid.MouseDown(0, 0);
    EXPECT_EQ(ShownNames(form).front(), "family  notes");
    form.grdGrid.MouseDown(1, 0);
    EXPECT_EQ(ShownNames(form),
              (std::vector<std::string>{"FAM. BIBLE", "Fam. Bible, Smith", "family  notes"}));
    EXPECT_TRUE(form.mniViewSortSource.Checked);
    EXPECT_FALSE(form.mniViewSortCount.Checked);
}

TEST_F(FormTest, HeadingClickCommitsTheOpenEditorAndOpenKeepsTheOrder) {
    OpenFixture(Fixture());
    TypeInRow(2, "Cafe", false); // "Caf\xE9 records"
    // The text has to be stored before the rows move. After sorting by count, row 2 shows "parish
    // REGISTER", and a later commit could give "Cafe" to the wrong entry.
    form.grdGrid.MouseDown(2, 0);
    EXPECT_FALSE(form.grdGrid.EditorShowing());
    EXPECT_EQ(SetValues(*this), (ValueMap{{"Caf\xE9 records", "Cafe"}}));
    EXPECT_EQ(form.grdGrid.Cells(1, 1), "FAM. BIBLE");
    // Apply writes by the list, whatever the rows show.
    form.btnSave.Click();
    // The expected file is built from the records in their file order. Byte 8 holds the length of
    // the source text and the text starts at byte 9, so "Caf\xE9 records" has 12 in byte 8. The
    // cast keeps a length over 127 from turning negative.
    std::vector<Rec> expected = Fixture();
    for (Rec& r : expected)
        if (r.bytes.substr(9, static_cast<unsigned char>(r.bytes[8])) == "Caf\xE9 records")
            r = r.Replaced("Cafe");
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));

    // The order belongs to the window and not to the data, so opening again shows the rows by
    // count at once.
    Open(dir.DataPath());
    EXPECT_TRUE(form.mniViewSortCount.Checked);
    EXPECT_EQ(ShownNames(form).front(), "FAM. BIBLE");
    EXPECT_EQ(ShownNames(form).back(), "family  notes");
    // Without data the sorts are greyed: a click changes neither the status nor the order, which
    // the next Open keeps.
    form.mniFileClose.Click();
    const std::string closed = Status();
    EXPECT_FALSE(form.mniViewSortSource.Enabled);
    // The item is greyed, so the click must leave both the status and the chosen order alone.
    form.mniViewSortSource.Click();
    EXPECT_EQ(Status(), closed);
    EXPECT_TRUE(form.mniViewSortCount.Checked);
    Open(dir.DataPath());
    EXPECT_EQ(ShownNames(form).front(), "FAM. BIBLE");
    // With data open again the same click works and brings the first entry of the list to the top.
    form.mniViewSortSource.Click();
    EXPECT_EQ(ShownNames(form).front(), "Baptism  register ");
}
