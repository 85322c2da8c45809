// Commands on the values with text still open in the cell editor: each commits it first, as a
// move to another cell would, and only then runs.
#include "UiFixture.h"
#include "system/Trim.h"

#include <functional>

using namespace knv;
using namespace knvtest;

namespace {

// Row 1 ("1900 Census") typed into and left open.
void TypeIntoRow1(FormSetup& s, const std::string& text) {
    // The false leaves the cell editor open, so the text is not yet stored in the list. That
    // uncommitted state is what both tests below start from.
    s.TypeInRow(1, text, false);
    // A failed ASSERT here returns from this helper only, and the calling test runs on. The
    // failure is still recorded.
    ASSERT_TRUE(s.form.grdGrid.EditorShowing());
}

// One command run against a freshly opened form. The list entry checked is always entry 0, which
// row 1 shows as long as no search or sort has changed the rows.
struct CommandCase {
    const char* name;
    std::function<void(FormSetup&)> run;
    // The value of "1900 Census" after the command (Pad60 of it; empty: no value).
    const char* expected;
};

} // namespace

// Each case types "Typed" into row 1, runs its command with the editor still open, and then looks
// at entry 0, so a command that ran on the old values would show up there.
TEST(OpenEditor, EachCommandCommitsItFirst) {
    const auto importFile = [](FormSetup& s) {
        // The file names only "Parish register", so whatever entry 0 holds afterwards comes from
        // the commit and not from the import.
        s.dir.WriteFile("in.csv", "Source Text,New Value\r\nParish register,P\r\n");
        // The file dialog takes its answer from this queue, so the path has to be pushed before
        // the click.
        s.modal.openFiles.push_back(s.dir.DataPath() + "in.csv");
        s.form.mniFileImport.Click();
    };
    const auto exportFile = [](FormSetup& s) {
        s.modal.saveFiles.push_back(s.dir.DataPath() + "out.csv");
        s.form.mniFileExport.Click();
    };
    const std::vector<CommandCase> cases = {
        {"Similar Sources", [](FormSetup& s) { s.form.mniToolsSimilar.Click(); }, "Typed"},
        // The dialog's target starts from the committed value and the merge writes it.
        {"Similar Sources, Merge",
         [](FormSetup& s) {
             // The hook works on the dialog's model while the dialog is up, so it must be set
             // before the click below. Merging gives "1900 Census" the group's target "Census
             // 1900", which replaces the "Typed" that was committed on the way in.
             s.modal.onSimilar = [](TSimilarModel& m) {
                 m.SelectAll();
                 m.MergeSelected();
             };
             s.form.mniToolsSimilar.Click();
         },
         "Census 1900"},
        {"Import Changes", importFile, "Typed"},
        {"Export Changes", exportFile, "Typed"},
        // The commit is the last step, so Undo takes it back and Redo brings it again.
        {"Undo", [](FormSetup& s) { s.form.mniEditUndo.Click(); }, ""},
        {"Undo, Redo",
         [](FormSetup& s) {
             // The click first commits "Typed" as a new step and then undoes that same step, which
             // is why entry 0 ends with no value.
             s.form.mniEditUndo.Click();
             s.form.mniEditRedo.Click();
         },
         "Typed"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case keeps history, queued dialog answers and files from reaching
        // the next one.
        FormSetup s;
        s.OpenFixture(SimilarRecs());
        TypeIntoRow1(s, "Typed");
        c.run(s);
        EXPECT_FALSE(s.form.grdGrid.EditorShowing());
        // An empty expected text is compared with "" itself and not with its padded form, because
        // an entry without a value holds an empty string. "Typed" is compared as Pad60("Typed"),
        // the form in which the list stores it.
        EXPECT_EQ(s.form.SourceList.EntryValue(0), *c.expected ? Pad60(c.expected) : "");
        EXPECT_TRUE(s.modal.messages.empty());
        // The name is a const char*, so it is wrapped in a string to compare characters and not
        // addresses. The exported file must hold the typed row, which proves that the commit came
        // before the writing.
        if (std::string(c.name) == "Export Changes") {
            EXPECT_EQ(s.dir.ReadFile("out.csv"), "Source Text,New Value\r\n1900 Census,Typed\r\n");
        }
    }
}

// The first way, a plain move to another cell, is the reference. The commands must leave the same
// value and raise the same messages as it does.
TEST(OpenEditor, CommandCommitsTooLongTextAsAMoveDoes) {
    // One character over the limit of 60 that the message names.
    const std::string tooLong(61, 'L');
    const std::vector<std::pair<const char*, std::function<void(FormSetup&)>>> ways = {
        {"move", [](FormSetup& s) { s.form.grdGrid.MouseDown(3, 3); }},
        {"Similar Sources", [](FormSetup& s) { s.form.mniToolsSimilar.Click(); }},
        {"Export Changes",
         [](FormSetup& s) {
             s.modal.saveFiles.push_back(s.dir.DataPath() + "out.csv");
             s.form.mniFileExport.Click();
         }},
    };
    // Both vectors are filled in the order of the ways, so index k in each belongs to ways[k] and
    // index 0 to the move.
    std::vector<std::string> values, messages;
    for (const auto& [name, run] : ways) {
        SCOPED_TRACE(name);
        FormSetup s;
        s.OpenFixture(SimilarRecs());
        TypeIntoRow1(s, tooLong);
        // Only messages raised by leaving the cell count, so those from opening and typing are
        // dropped first.
        s.modal.messages.clear();
        run(s);
        EXPECT_FALSE(s.form.grdGrid.EditorShowing());
        values.push_back(s.form.SourceList.EntryValue(0));
        // Joining the messages with "|" lets one comparison check their number, order and text.
        // One message gives "text|", and the same message raised twice would give "text|text|" and
        // fail.
        std::string m;
        for (const std::string& t : s.modal.messages)
            m += t + "|";
        messages.push_back(m);
    }
    // The reference is checked against a fixed text as well, or the test would pass if every way
    // stayed silent.
    EXPECT_EQ(messages[0], "Source text is restricted to 60 characters.|");
    // Starts at 1 because entry 0 is the reference itself.
    for (std::size_t k = 1; k < ways.size(); ++k) {
        EXPECT_EQ(values[k], values[0]) << ways[k].first;
        EXPECT_EQ(messages[k], messages[0]) << ways[k].first;
    }
}

namespace {

// Takes the padding off, so that expected values can be written as plain text. The order is that
// of the list, hidden rows included.
std::vector<std::string> Trimmed(const FormSetup& s) {
    std::vector<std::string> v;
    for (const std::string& value : s.Values())
        v.emplace_back(TrimControls(value));
    return v;
}

// Reads the grid and not the list, so it sees only rows that pass the search. Row 0 holds the
// headings and column 3 the new values.
std::vector<std::string> ShownValues(const TfrmMain& f) {
    std::vector<std::string> v;
    for (int r = 1; r <= f.RowsShown; ++r)
        v.emplace_back(TrimControls(f.grdGrid.Cells(3, r)));
    return v;
}

} // namespace

// Builds three steps, one each from typing, import and merge, and then walks back and forth over
// them. The later parts depend on the state the earlier ones leave.
TEST_F(FormTest, UndoAndRedoGoStepByStepOverTypingImportAndMerge) {
    OpenFixture(SimilarRecs());
    EXPECT_FALSE(form.mniEditUndo.Enabled);
    EXPECT_FALSE(form.mniEditRedo.Enabled);
    using V = std::vector<std::string>;
    // The fixture gives five list entries, so this is the state with no value set.
    const V none(5, "");

    TypeInRow(4, "Bible");        // "Family Bible"
    TypeInRow(4, "Bible");        // the same value again is no step
    form.grdGrid.MouseDown(3, 2); // leaving an untouched row is no step either
    // The list is separated by semicolons here, which import accepts as well as commas. "Family
    // Bible" already holds the typed "Bible", so its row counts as one replaced typed value, while
    // "Parish register" had none.
    dir.WriteFile("in.csv",
                  "Source Text;New Value\r\nParish register;Parish\r\nFamily Bible;FB\r\n");
    modal.openFiles.push_back(dir.DataPath() + "in.csv");
    form.mniFileImport.Click();
    EXPECT_EQ(Status(), "2 Changes Imported, 0 Not Found, 1 Replaced Typed Values.");
    // Both groups merged: "1900 Census" and "Census 1900" (which counts "census 1900" too) get
    // "Census 1900", "Bible, family" the value "FB".
    modal.onSimilar = [](TSimilarModel& m) {
        m.SelectAll();
        m.MergeSelected();
    };
    form.mniToolsSimilar.Click();
    // Three entries had no value and get one: "1900 Census", "Bible, family" and "Census 1900".
    // "Family Bible" already holds "FB" and is not counted.
    EXPECT_EQ(Status(), "3 New Values Filled.");
    const V filled = {"Census 1900", "FB", "Census 1900", "FB", "Parish"};
    EXPECT_EQ(Trimmed(*this), filled);
    EXPECT_TRUE(form.mniEditUndo.Enabled);
    EXPECT_FALSE(form.mniEditRedo.Enabled);

    // The rows run in order on the same form, each starting where the one before stopped, so none
    // can be moved or removed alone.
    const struct {
        const char* what;
        TMenuItem* item;
        const char* status;
        V values;
    } steps[] = {
        {"undo merge", &form.mniEditUndo, "3 Changes Undone.", {"", "", "", "FB", "Parish"}},
        {"undo import", &form.mniEditUndo, "2 Changes Undone.", {"", "", "", "Bible", ""}},
        {"undo typing", &form.mniEditUndo, "1 Changes Undone.", none},
        {"nothing left to undo", &form.mniEditUndo, "1 Changes Undone.", none},
        {"redo typing", &form.mniEditRedo, "1 Changes Redone.", {"", "", "", "Bible", ""}},
        {"redo import", &form.mniEditRedo, "2 Changes Redone.", {"", "", "", "FB", "Parish"}},
        {"undo import again", &form.mniEditUndo, "2 Changes Undone.", {"", "", "", "Bible", ""}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        // When nothing is left to undo the click has no effect, so that row expects the status and
        // values of the row before it.
        st.item->Click();
        EXPECT_EQ(Status(), st.status);
        EXPECT_EQ(Trimmed(*this), st.values);
        // The grid shows the values at once (all rows are shown).
        for (int r = 1; r <= form.RowsShown; ++r) {
            // GridEntries is zero-based while grid rows start at 1 below the headings. It gives
            // the list index of the entry a row shows.
            const int i = form.GridEntries[static_cast<std::size_t>(r) - 1];
            EXPECT_EQ(form.grdGrid.Cells(3, r), form.SourceList.EntryValue(i)) << r;
        }
    }
    // The table ends with only the typing in force, so there is a step to undo, and the import and
    // the merge are still there to redo.
    EXPECT_TRUE(form.mniEditUndo.Enabled);
    EXPECT_TRUE(form.mniEditRedo.Enabled);
    // A new step drops what could be redone (the import and the merge).
    TypeInRow(1, "Census");
    EXPECT_FALSE(form.mniEditRedo.Enabled);
    // With the redo steps gone the click must leave "Census" in place.
    form.mniEditRedo.Click();
    EXPECT_EQ(Trimmed(*this)[0], "Census");

    // After undoing every step there is nothing to save: Close asks nothing.
    form.mniEditUndo.Click();
    // Two steps were left, "Census" in row 1 and "Bible" in row 4, so the second undo empties the
    // history.
    form.mniEditUndo.Click();
    EXPECT_EQ(Trimmed(*this), none);
    EXPECT_FALSE(form.mniEditUndo.Enabled);
    EXPECT_FALSE(form.HasUnsavedEdits());
    form.mniFileClose.Click();
    // No answer was queued, and no question may have been asked, since undoing everything leaves
    // no edits.
    EXPECT_TRUE(modal.questions.empty());
}

TEST_F(FormTest, UndoKeepsTheSearchFilterAndItsRows) {
    OpenFixture(SimilarRecs());
    form.edtSearchFor.SetText("bible");
    form.btnSearch.Click();
    // The search finds "Bible, family" and "Family Bible". The row numbers used below rely on
    // exactly these two.
    ASSERT_EQ(form.RowsShown, 2);
    TypeInRow(1, "Bible one");
    TypeInRow(2, "Bible two");
    form.grdGrid.MouseDown(3, 2);
    form.mniEditUndo.Click();
    EXPECT_EQ(form.RowsShown, 2);
    EXPECT_EQ(ShownValues(form), (std::vector<std::string>{"Bible one", ""}));
    EXPECT_EQ(form.grdGrid.Row(), 2); // the current cell stays where it was
    // A value whose row is not shown changes in the list all the same.
    form.btnClearResults.Click();
    // With the search cleared, row 5 is "Parish register", which the next search hides again, so
    // the undo has to reach an entry that no row shows.
    TypeInRow(5, "Parish");
    form.edtSearchFor.SetText("bible");
    form.btnSearch.Click();
    form.mniEditUndo.Click();
    EXPECT_EQ(ShownValues(form), (std::vector<std::string>{"Bible one", ""}));
    EXPECT_EQ(TrimControls(form.SourceList.EntryValue(4)), "");
}

// The cases run on their own FormSetup and not on the fixture's form, so each history starts
// empty.
TEST_F(FormTest, OpenCloseAndApplyEmptyTheHistory) {
    const std::vector<std::pair<const char*, std::function<void(FormSetup&)>>> cases = {
        {"close",
         [](FormSetup& s) {
             // "Two" is unsaved, so closing asks first. The queued No lets the form close without
             // saving.
             s.modal.answers.push_back(TModalResult::mrNo);
             s.form.mniFileClose.Click();
         }},
        {"open again",
         [](FormSetup& s) {
             s.modal.answers.push_back(TModalResult::mrNo);
             s.Open(s.dir.DataPath());
         }},
        {"apply", [](FormSetup& s) { s.form.btnSave.Click(); }},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        FormSetup s;
        s.OpenFixture(SimilarRecs());
        // Undoing "One" and then typing "Two" leaves a single step to undo, since a new step drops
        // what could be redone.
        s.TypeInRow(1, "One");
        s.form.mniEditUndo.Click();
        s.TypeInRow(2, "Two");
        ASSERT_TRUE(s.form.mniEditUndo.Enabled);
        run(s);
        EXPECT_FALSE(s.form.mniEditUndo.Enabled);
        EXPECT_FALSE(s.form.mniEditRedo.Enabled);
        // The status text differs from case to case, so it is taken after the run and must survive
        // a click on Undo with an empty history.
        const std::string status = s.Status();
        s.form.mniEditUndo.Click();
        EXPECT_EQ(s.Status(), status);
    }
}

TEST_F(FormTest, ImportRefusesWhatTypingRefusesAndStoresNothing) {
    const struct {
        const char* what;
        std::string file;
        const char* reason;
        int line;
    } cases[] = {
        {"61 characters", "Source Text,New Value\r\nJones,J\r\nSmith," + std::string(61, 's'),
         "the new value is longer than 60 characters", 3},
        {"a line break", "Source Text,New Value\r\nJones,\"J\r\nK\"\r\n",
         "the new value holds a control character (code 13)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture({Rec::Source("Jones"), Rec::Source("Smith")});
        s.dir.WriteFile("in.csv", c.file);
        const std::string path = s.dir.DataPath() + "in.csv";
        s.modal.openFiles.push_back(path);
        s.form.mniFileImport.Click();
        // An ASSERT, because the next check reads messages[0].
        ASSERT_EQ(s.modal.messages.size(), 1u);
        EXPECT_EQ(s.modal.messages[0], std::string("Cannot import the changes: ") + c.reason +
                                           ".\r\n" + path + ", line " + std::to_string(c.line));
        // "Jones" comes before the bad row in the first case and is valid, yet it gets no value
        // either: a refused file is refused as a whole.
        EXPECT_EQ(s.Values(), (std::vector<std::string>{"", ""}));
        EXPECT_FALSE(s.form.mniEditUndo.Enabled);
    }
}

TEST_F(FormTest, CtrlZAndCtrlYBelongToTheFocusedTextBox) {
    OpenFixture(SimilarRecs());
    TypeInRow(1, "One");
    TypeInRow(2, "Two");
    // The middle flag is Ctrl.
    const TShiftState ctrl{false, true, false};
    // In the cell editor and in the search box the keys are the box's own.
    form.grdGrid.KeyChar('T');
    ASSERT_TRUE(form.grdGrid.EditorShowing());
    // The open "T" is not committed by this key, so entry 1 still holds "Two" from the step
    // before.
    form.DispatchKey('Z', ctrl);
    EXPECT_TRUE(form.grdGrid.EditorShowing());
    EXPECT_EQ(Trimmed(*this)[1], "Two");
    form.edtSearchFor.SetFocus();
    form.DispatchKey('Z', ctrl);
    form.DispatchKey('Y', ctrl);
    EXPECT_EQ(Trimmed(*this)[1], "T"); // the editor was committed when the focus left
    // On the grid they undo and redo steps; the menu items always do.
    form.grdGrid.SetFocus();
    // The history now holds "One", "Two" and "T", so the first Ctrl+Z takes back "T" and the
    // second takes back "Two".
    form.DispatchKey('Z', ctrl);
    EXPECT_EQ(Trimmed(*this)[1], "Two");
    form.DispatchKey('Z', ctrl);
    EXPECT_EQ(Status(), "1 Changes Undone.");
    EXPECT_EQ(Trimmed(*this)[1], "");
    form.DispatchKey('Y', ctrl);
    EXPECT_EQ(Trimmed(*this)[1], "Two");
    form.edtSearchFor.SetFocus();
    // The focus is in the search box, where Ctrl+Z would not reach the steps, but the menu item
    // does.
    form.mniEditUndo.Click();
    EXPECT_EQ(Trimmed(*this)[1], "");
}
