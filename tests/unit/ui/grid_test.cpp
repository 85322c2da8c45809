// The source grid driven through its own inputs (keys, typing, clicks, focus): which cells are
// committed as new values, the row-count rule, the 60-character limit and Home/End.
#include "UiFixture.h"

using namespace knv;
using namespace knvtest;

namespace {

// Virtual key codes in the form DispatchKey and KeyDown take them. Letter keys need no constant
// here, since a capital letter such as 'W' is its own code.
constexpr TKey kDown = 40, kLeft = 37, kEnter = 13, kF2 = 113, kHome = 36, kEnd = 35;

// The blank after "Alpha" is deliberate: it makes the source text differ from the trimmed text the
// editor starts with, and it lets a lookup of "Alpha" miss. The list keeps this order, so entries
// 0, 1 and 2 stand in grid rows 1, 2 and 3.
std::vector<Rec> ThreeTexts() {
    return {Rec::Source("Alpha "), Rec::Source("Beta"), Rec::Source("Gamma")};
}

// One user input.
struct Input {
    // The kind decides which of the other fields count: Char reads the first character of text,
    // Typed the whole text, Key reads key, and Click reads col and row. The two focus kinds read
    // none of them.
    enum Kind { Char, Key, Typed, Click, FocusGrid, FocusSearchButton, Shortcut } kind;
    TKey key = 0;
    std::string text;
    int col = 0, row = 0;
};
Input Ch(char c) {
    return {Input::Char, 0, std::string(1, c)};
}
Input K(TKey k) {
    return {Input::Key, k, {}};
}
// Meant for the kinds that carry no data, so key and text stay empty.
Input Focus(Input::Kind k) {
    return {k, 0, {}};
}
Input Typed(std::string t) {
    return {Input::Typed, 0, std::move(t)};
}
Input Click(int c, int r) {
    return {Input::Click, 0, {}, c, r};
}

// Keys go through the form's DispatchKey, so the form can act on them before the grid does.
// Characters, editor text and clicks go straight to the grid.
void Apply(TfrmMain& f, const Input& in) {
    TKey k = in.key;
    switch (in.kind) {
    case Input::Char:
        f.grdGrid.KeyChar(in.text[0]);
        break;
    case Input::Key:
        f.DispatchKey(k, {});
        break;
    case Input::Typed:
        // This hands over the editor's complete new text, not an addition to it: after 'a', a
        // Typed of 61 letters leaves 61 in the editor, not 62.
        f.grdGrid.EditorTextChanged(in.text);
        break;
    case Input::Click:
        f.grdGrid.MouseDown(in.col, in.row);
        break;
    case Input::FocusGrid:
        f.grdGrid.SetFocus();
        break;
    case Input::FocusSearchButton:
        f.btnSearch.SetFocus();
        break;
    case Input::Shortcut:
        f.DispatchKey(k, {false, true, false});
        break;
    }
}

} // namespace

TEST_F(FormTest, GridCommitsThroughItsInputs) {
    // An untouched cell that is committed stores 60 blanks, while an entry that was never
    // committed holds an empty string. The expected values below depend on that difference.
    const std::string blank60(60, ' ');
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        std::vector<std::string> values; // stored per entry afterwards
        // Row 0 is the heading, so the first entry is in row 1. Column 1 shows the source text and
        // column 3 takes the new value.
        int row, col;                    // current cell afterwards
        std::vector<std::string> messages;
    };
    // One character over the limit, the shortest text that is refused.
    const std::string long61(61, 'L');
    // The inputs start from row 1, column 3. The last two cases differ only by a final Down:
    // without it there are two messages and nothing stored; with it there are still two messages,
    // so Down adds none, stores the first 60 letters and moves to row 2.
    const Case cases[] = {
        {"typing then Down commits the cell left",
         {Ch('x'), K(kDown)},
         {Pad60("x"), "", ""},
         2,
         3,
         {}},
        {"Enter commits", {Ch('y'), K(kEnter)}, {Pad60("y"), "", ""}, 1, 3, {}},
        {"focus moving to a button commits",
         {Focus(Input::FocusGrid), Ch('z'), Focus(Input::FocusSearchButton)},
         {Pad60("z"), "", ""},
         1,
         3,
         {}},
        {"editor starts with the trimmed source text; F2 keeps it",
         {K(kF2), Typed("Alpha!"), K(kEnter)},
         {Pad60("Alpha!"), "", ""},
         1,
         3,
         {}},
        {"click on the source column is refused but commits the cell left",
         {Ch('w'), Click(1, 2)},
         {Pad60("w"), "", ""},
         1,
         3,
         {}},
        {"click on another editable cell commits and moves",
         {Ch('v'), Click(3, 3)},
         {Pad60("v"), "", ""},
         3,
         3,
         {}},
        {"Left is refused and commits the untouched cell as blanks",
         {K(kLeft)},
         {blank60, "", ""},
         1,
         3,
         {}},
        {"Down on the last data row is refused, the editor stays open",
         {K(kDown), K(kDown), Ch('e'), K(kDown)},
         {blank60, blank60, Pad60("e")},
         3,
         3,
         {}},
        {"more than 60 characters: message and no commit until the cell is left",
         {Ch('a'), Typed(long61), K(kEnter)},
         {"", "", ""},
         1,
         3,
         {"Source text is restricted to 60 characters.",
          "Source text is restricted to 60 characters."}},
        {"an over-long cell left later is stored cut to 60",
         {Ch('a'), Typed(long61), K(kEnter), K(kDown)},
         {long61.substr(0, 60), "", ""},
         2,
         3,
         {"Source text is restricted to 60 characters.",
          "Source text is restricted to 60 characters."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form and folder for each case, so stored values, messages and the current cell do
        // not carry over into the next one.
        FormSetup s;
        ScriptedModal& m = s.modal;
        TfrmMain& f = s.form;
        s.OpenFixture(ThreeTexts());
        ASSERT_EQ(f.RowsShown, 3);
        // The grid must have the focus before the inputs run, or moving to the search button would
        // not count as leaving it.
        f.grdGrid.SetFocus();
        for (const Input& in : c.inputs)
            Apply(f, in);
        std::vector<std::string> values;
        for (int i = 0; i < f.SourceList.Count(); ++i)
            values.push_back(f.SourceList.EntryValue(i));
        // Comparing the whole list also catches a commit that lands in a wrong entry, not just one
        // that is missing.
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(f.grdGrid.Row(), c.row);
        EXPECT_EQ(f.grdGrid.Col(), c.col);
        EXPECT_EQ(m.messages, c.messages);
    }
}

TEST_F(FormTest, EditingStatusCountsRemainingCharacters) {
    OpenFixture(ThreeTexts());
    form.grdGrid.SetFocus();
    // Marks the end of the log after loading, so that StatusSince sees only what the Enter key
    // adds.
    const std::size_t from = log.size();
    TKey enter = kEnter;
    form.grdGrid.KeyDown(enter, {}); // loading the editor writes no status
    EXPECT_TRUE(StatusSince(from).empty());
    EXPECT_EQ(form.grdGrid.EditorText(), "Alpha");
    // The count is 60 less the length and may go below zero: 62 characters give -2, and "abc"
    // gives 57. The editor itself does not cut the text.
    form.grdGrid.EditorTextChanged(std::string(62, 'q'));
    EXPECT_EQ(Status(), "-2 characters remaining.");
    form.grdGrid.EditorTextChanged("abc");
    EXPECT_EQ(Status(), "57 characters remaining.");
}

// File/Close by its shortcut keeps what the open editor holds, as a move would, and asks.
TEST_F(FormTest, TextInAnOpenEditorIsCountedByAMenuShortcut) {
    OpenFixture(ThreeTexts());
    form.grdGrid.SetFocus();
    // No Enter or move follows, so the "n" exists only in the editor when the shortcut arrives.
    form.grdGrid.KeyChar('n');
    modal.answers.push_back(TModalResult::mrNo);
    form.DispatchKey('W', {false, true, false}); // Ctrl+W, File/Close
    EXPECT_EQ(modal.questions.size(), 1u);
    EXPECT_TRUE(modal.messages.empty());
    ExpectNoData();
    EXPECT_FALSE(form.grdGrid.EditorShowing());
    EXPECT_FALSE(form.grdGrid.EditorMode());
}

// Closing or reopening the data counts what an open editor holds (the question comes; No drops
// it) and leaves no editor behind: the next Open shows none, the next move stores only what the
// cells hold, and Apply writes the records back unchanged.
TEST_F(FormTest, AnEditorOpenAtCloseOrOpenLeavesNothingBehind) {
    struct Case {
        const char* name;
        TKey key; // with Ctrl
        bool closeFirst;
    };
    // The blanks around " Alpha " and after "Beta" would be lost if a trimmed editor text were
    // stored and written, which the byte comparison at the end would show.
    const std::vector<Rec> recs = {Rec::Source(" Alpha "), Rec::Source("Beta ", 1),
                                   Rec::Source("Gamma", 2)};
    for (const Case& c : {Case{"Ctrl+W then Open", 'W', true}, Case{"Ctrl+O", 'O', false}}) {
        SCOPED_TRACE(c.name);
        FormSetup s;
        const TempDir& d = s.dir;
        ScriptedModal& m = s.modal;
        TfrmMain& f = s.form;
        s.OpenFixture(recs);
        ASSERT_EQ(f.RowsShown, 3);
        f.grdGrid.SetFocus();
        f.grdGrid.KeyChar('n'); // row 1's editor holds "n"
        ASSERT_TRUE(f.grdGrid.EditorShowing());
        // Queued before the shortcut because Ctrl+O asks for the folder at once. In the Ctrl+W
        // case it waits for the Open click further down.
        m.folders.push_back(d.DataPath());
        m.answers.push_back(TModalResult::mrNo);
        f.DispatchKey(c.key, {false, true, false});
        EXPECT_EQ(m.questions.size(), 1u);
        // After a close the editor has to be gone already, before a new load could hide that it
        // was left open.
        if (c.closeFirst) {
            EXPECT_FALSE(f.grdGrid.EditorShowing());
            f.mniFileOpen.Click();
        }
        ASSERT_EQ(f.RowsShown, 3);
        EXPECT_FALSE(f.grdGrid.EditorShowing());
        EXPECT_FALSE(f.grdGrid.EditorMode());
        EXPECT_FALSE(f.HasUnsavedEdits());
        f.grdGrid.SetFocus();
        TKey down = kDown;
        // The move commits row 1 untouched, which stores blanks. Blanks do not count as an edit,
        // so there is nothing unsaved and Apply keeps the original text.
        f.DispatchKey(down, {});
        EXPECT_FALSE(f.HasUnsavedEdits());
        f.btnSave.Click();
        EXPECT_EQ(d.ReadFile("DEATHS.DTA.NEW"), Concat(recs));
        // Still the one question from the shortcut: neither the reopening, the move nor the save
        // asked again.
        EXPECT_EQ(m.questions.size(), 1u);
        EXPECT_TRUE(m.messages.empty());
    }
}

// A grid locked by a successful save shows no editor: text still open in it when Apply Changes
// runs without taking the focus (its shortcut) can no longer be typed into or stored.
TEST_F(FormTest, ASavedGridKeepsNoOpenEditor) {
    const std::vector<Rec> recs = {Rec::Source("Alpha"), Rec::Source("Beta", 1)};
    OpenFixture(recs);
    form.grdGrid.SetFocus();
    form.grdGrid.KeyChar('n');
    ASSERT_TRUE(form.grdGrid.EditorShowing());
    form.btnSave.Click();
    ExpectSaved();
    EXPECT_FALSE(form.grdGrid.EditorShowing());
    EXPECT_FALSE(form.grdGrid.EditorMode());
    // Taken after the save, so the comparison shows whether typing and Enter on the locked grid
    // store anything.
    const std::vector<std::string> before = Values();
    form.grdGrid.KeyChar('x');
    TKey enter = kEnter;
    form.grdGrid.KeyDown(enter, {});
    EXPECT_EQ(Values(), before);
    // The "n" was never committed, so the file has the same bytes as the records that were loaded.
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(recs));
    EXPECT_TRUE(modal.messages.empty());
}

// The grid has a heading, one row per entry and a blank row, but at least 22 rows. So 20 entries
// just fit in 22, 21 are the first to need more (23), and 40 need 42.
TEST_F(FormTest, RowCountRule) {
    struct Case {
        int entries, rows;
    };
    for (const Case& c : {Case{0, 22}, Case{20, 22}, Case{21, 23}, Case{40, 42}}) {
        SCOPED_TRACE(c.entries);
        TempDir d;
        std::vector<Rec> recs;
        for (int i = 0; i < c.entries; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Text %03d", i);
            recs.push_back(Rec::Source(name, i));
        }
        // A record without a source adds no entry to the list, and it keeps the file from being
        // empty in the case with 0 entries.
        recs.push_back(Rec::NoSource());
        d.WriteDeaths(recs);
        // The same form loads each folder in turn, so the row count must also be right when it
        // follows an earlier load.
        Open(d.DataPath());
        EXPECT_EQ(form.grdGrid.RowCount(), c.rows);
        EXPECT_EQ(form.RowsShown, c.entries);
        EXPECT_EQ(Status(), std::to_string(c.entries) + " Sources Displayed.");
        EXPECT_EQ(form.grdGrid.Cells(1, c.entries + 1), ""); // a blank row follows the data
        if (c.entries == 0) {
            // No source texts: the current cell stays in column 1 and nothing is committed.
            EXPECT_EQ(form.grdGrid.Col(), 1);
            form.grdGrid.SetFocus();
            form.grdGrid.KeyChar('k');
            form.DispatchKey(kEnter, {});
            form.DispatchKey(kDown, {});
            EXPECT_EQ(form.SourceList.Count(), 0);
            EXPECT_TRUE(modal.messages.empty());
        }
    }
}

TEST_F(FormTest, HomeAndEndThroughTheWindow) {
    std::vector<Rec> recs;
    for (int i = 0; i < 500; ++i) {
        char name[16];
        // The leading zeros make alphabetical order the same as numeric order, so text i stands in
        // row i + 1.
        std::snprintf(name, sizeof name, "Text %03d", i);
        recs.push_back(Rec::Source(name, i));
    }
    OpenFixture(recs);
    ASSERT_EQ(form.grdGrid.RowCount(), 502);
    const int perRow = form.grdGrid.RowHeightPx() + TStringGrid::GridLineWidth;
    // The extra half row must not count as visible: 21 whole rows less the heading leave 20.
    form.grdGrid.SetClientHeight(21 * perRow + perRow / 2); // heading and 20 whole rows
    ASSERT_EQ(form.grdGrid.VisibleRowCount(), 20);

    struct Case {
        const char* name;
        bool focusSearch, editorOpen;
        TKey key;
        int top, row, col;
    };
    // The furthest top row is 502 - 20 = 482, which shows rows 482 to 501, and End makes that row
    // current too. The order matters, as the form is shared: each End starts from row 1, where the
    // Home before it left the grid, so in the last case a wrongly handled End would be seen.
    const Case cases[] = {
        {"End on the grid", false, false, kEnd, 482, 482, 3},
        {"Home on the grid", false, false, kHome, 1, 1, 3},
        {"End in the search box", true, false, kEnd, 482, 482, 3},
        {"Home in the search box", true, false, kHome, 1, 1, 3},
        {"End while editing is left to the editor", false, true, kEnd, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focusSearch)
            form.edtSearchFor.SetFocus();
        else
            form.grdGrid.SetFocus();
        if (c.editorOpen) form.grdGrid.KeyChar('h');
        form.DispatchKey(c.key, {});
        EXPECT_EQ(form.grdGrid.TopRow(), c.top);
        EXPECT_EQ(form.grdGrid.Row(), c.row);
        EXPECT_EQ(form.grdGrid.Col(), c.col);
    }
    // Disabled grid (saved condition): the keys do nothing to it.
    form.DispatchKey(kEnter, {});
    // The Enter above committed the "h" from the last case. The save then disables the grid while
    // its top row is 1, so a top row of 1 afterwards means End did not scroll it.
    form.btnSave.Click();
    form.edtSearchFor.SetFocus();
    form.DispatchKey(kEnd, {});
    EXPECT_EQ(form.grdGrid.TopRow(), 1);
}

TEST_F(FormTest, StoreNewValueTellsOnlyWhenNoEntryIsNamed) {
    // "Alpha " keeps its trailing blank.
    struct Case {
        std::string name;
        std::vector<std::string> values;
        bool message;
    };
    const Case cases[] = {
        {"Alpha ", {Pad60("new"), "", ""}, false},
        {"alpha ", {Pad60("new"), "", ""}, false}, // the list ignores letter case
        {"Beta ", {"", "", ""}, false}, // only the trimmed text names an entry: nothing stored
        {"Alpha", {"", "", ""}, true},  // "Alpha " is another text
        {"Delta", {"", "", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        d.WriteDeaths(ThreeTexts());
        // Opening over unsaved edits asks a question, so No is queued only when there are some.
        // The first two cases store a value, so the second and third passes need the answer, while
        // the fourth and fifth do not.
        if (form.grdGrid.Enabled() && form.HasUnsavedEdits())
            modal.answers.push_back(TModalResult::mrNo);
        Open(d.DataPath());
        // The messages outlive a pass, since the form is shared. Without this the last case would
        // count two, its own and the one before.
        modal.messages.clear();
        form.StoreNewValue(c.name, "new");
        EXPECT_EQ(Values(), c.values);
        EXPECT_EQ(modal.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(modal.messages[0], "The Impossible has happened. Cant find Original Text to "
                                         "save off New Text! What did you do?");
        }
    }
}
