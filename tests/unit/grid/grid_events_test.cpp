// The order of the grid's events for every way the user or the program moves the current cell or
// opens and ends the editor, recorded around the main window's own handlers and compared as whole
// sequences.
#include "grid_harness.h"

#include <gtest/gtest.h>

using knv::test::GridHarness;

namespace {

// Drives a real main window through short text scripts and checks two strings per case: the events
// raised and the state left behind. Each row of the table holds a setup script, an act script and
// both expected strings. The parameterised test builds a new GridHarness per row, runs the setup,
// empties the log, runs the act and then compares. The harness has wrapped the window's handlers,
// so an entry also tells what the handler stored, showed or refused. Both strings are compared
// exactly, so a change to the harness's text format affects the whole table.
struct EventCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits that GoogleTest accepts in a name.
    const char* name;
    // Commands are split at ';' and blank ones are skipped, so an empty setup is valid. Two cases
    // use that to record the events of the first File/Open itself.
    const char* setup; // not recorded
    // The log does not mark where one command ends and the next begins: "char q; char r" gives two
    // entries, while "fkey Esc; key Esc" gives an empty log because neither key raises an event.
    const char* act;   // recorded
    // Entries are joined by " | ", and coordinates are column, then row. After "set", on or off is
    // the grid's editor mode read before the window's handler runs; after "sel", ok or no is the
    // answer the handler left. store(1,'abc') means the entry whose name is shown in row 1
    // received the text of that row's column 3. Texts longer than 20 characters appear as their
    // length, so 61 letters read #61.
    const char* events;
    // The editor part reads text@caret start+selection length: 'abc'@3+0 is a caret behind the
    // third character, 'Src000001'@0+9 has all nine characters selected. "mode" and "editor" are
    // separate facts, since a click on a heading leaves mode=on with editor=closed. "pending" is
    // the window's LastCol and LastRow, not the grid's own cell. A range is printed just when the
    // selection covers more than one cell.
    const char* state;
};

// Most cases start with 5 rows shown and the editor open on row 1 holding "abc".
#define EDITING "open 5; grid; key Enter; edit abc"
// Opening the file already leaves the current and the pending cell at 3,1 with the editor closed.
// The "grid" command then focuses the grid, which matters for fkey, because the window passes a
// key on to the focused control.
#define IDLE "open 5; grid"
// Record points the modal seam at the entry being built, so a box shown inside a handler is
// appended to that entry as msg; outside a handler it would be an entry of its own starting with
// "message". The macro has no blank around it: the literals next to it must supply them, as in "on
// " MSG60 " | ".
#define MSG60 "msg \"Source text is restricted to 60 characters.\""

// The order tells which path ended the editor. Down asks first: "sel 3,2 store(1,'abc') ok" has
// the select handler store the pending row while the editor is open, then "set 3,1 'abc' off
// store(1,'abc')" closes it and stores again. A click closes first: its "set ... on" stores
// nothing, and the store comes with the following "sel". If that one is refused, "mask" and "get"
// show the editor reopening. Stored texts are padded to 60 characters, so the 'y' committed under
// a filter is shown as #60 when row 4 is left after Clear Results.
const EventCase kCases[] = {
    // Editor loads
    {"EnterOpensWithTrimmedSourceTextSelected", IDLE, "key Enter", "mask 3,1 | get 3,1 'Src000001'",
     "cur=3,1 top=1 mode=on editor='Src000001'@0+9 pending=3,1"},
    {"F2OpensWithCaretAtEnd", IDLE, "key F2", "mask 3,1 | get 3,1 'Src000001'",
     "cur=3,1 top=1 mode=on editor='Src000001'@9+0 pending=3,1"},
    {"PrintableCharReplacesLoadedText", IDLE, "char x",
     "mask 3,1 | get 3,1 'Src000001' | set 3,1 'x' on",
     "cur=3,1 top=1 mode=on editor='x'@1+0 pending=3,1"},
    {"BackspaceOnGridEmptiesLoadedText", IDLE, "key Back",
     "mask 3,1 | get 3,1 'Src000001' | set 3,1 '' on",
     "cur=3,1 top=1 mode=on editor=''@0+0 pending=3,1"},
    {"CellWithTextLoadsItsOwnText", "open 5; grid; cells 3 1 old", "key Enter",
     "mask 3,1 | get 3,1 'old'", "cur=3,1 top=1 mode=on editor='old'@0+3 pending=3,1"},
    {"ClickOnCurrentCellOpens", IDLE, "click 3 1", "mask 3,1 | get 3,1 'Src000001'",
     "cur=3,1 top=1 mode=on editor='Src000001'@0+9 pending=3,1"},
    {"ClickInsideOpenEditorDoesNothing", "open 5; grid; key Enter", "click 3 1", "",
     "cur=3,1 top=1 mode=on editor='Src000001'@0+9 pending=3,1"},
    {"TypingIntoOpenEditorReportsEachChange", "open 5; grid; key Enter", "char q; char r",
     "set 3,1 'q' on | set 3,1 'qr' on", "cur=3,1 top=1 mode=on editor='qr'@2+0 pending=3,1"},
    {"DeleteAndBackspaceInEditor", EDITING, "key Home; key Del; key Back", "set 3,1 'bc' on",
     "cur=3,1 top=1 mode=on editor='bc'@0+0 pending=3,1"},
    {"ProgramSetsEditedCellReloadsEditor", EDITING, "cells 3 1 new", "mask 3,1 | get 3,1 'new'",
     "cur=3,1 top=1 mode=on editor='new'@0+3 pending=3,1"},
    {"ProgramSetsOtherCellLeavesEditor", EDITING, "cells 3 2 new", "",
     "cur=3,1 top=1 mode=on editor='abc'@3+0 pending=3,1"},

    // Ending the editor: one case per way
    {"ClickAnotherEditableCell", EDITING, "click 3 2",
     "set 3,1 'abc' on | sel 3,2 store(1,'abc') ok",
     "cur=3,2 top=1 mode=off editor=closed pending=3,2"},
    {"ClickSourceTextColumnReopensEditor", EDITING, "click 1 2",
     "set 3,1 'abc' on | sel 1,2 store(1,'abc') no | mask 3,1 | get 3,1 'abc'",
     "cur=3,1 top=1 mode=on editor='abc'@0+3 pending=3,1"},
    {"ClickCountColumnReopensEditor", EDITING, "click 2 1",
     "set 3,1 'abc' on | sel 2,1 store(1,'abc') no | mask 3,1 | get 3,1 'abc'",
     "cur=3,1 top=1 mode=on editor='abc'@0+3 pending=3,1"},
    {"ClickBlankRowReopensEditor", EDITING, "click 3 6",
     "set 3,1 'abc' on | sel 3,6 store(1,'abc') no | mask 3,1 | get 3,1 'abc'",
     "cur=3,1 top=1 mode=on editor='abc'@0+3 pending=3,1"},
    {"DownToEditableCellCommitsTwice", EDITING, "key Down",
     "sel 3,2 store(1,'abc') ok | set 3,1 'abc' off store(1,'abc')",
     "cur=3,2 top=1 mode=off editor=closed pending=3,2"},
    {"UpToEditableCellCommitsTwice", "open 5; grid; click 3 2; key Enter; edit xyz", "key Up",
     "sel 3,1 store(2,'xyz') ok | set 3,2 'xyz' off store(2,'xyz')",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"PageDownMovesAndScrollsByAPage", "open 30; grid; fit 10; key Enter; edit p", "key PgDn",
     "sel 3,11 store(1,'p') ok | set 3,1 'p' off store(1,'p')",
     "cur=3,11 top=11 mode=off editor=closed pending=3,11"},
    {"PageUpMovesAndScrollsByAPage", "open 30; grid; fit 10; key PgDn; key Enter; edit q",
     "key PgUp", "sel 3,1 store(11,'q') ok | set 3,11 'q' off store(11,'q')",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"DownOnLastDataRowKeepsEditorOpen", "open 5; grid; click 3 5; key Enter; edit q", "key Down",
     "sel 3,6 store(5,'q') no", "cur=3,5 top=1 mode=on editor='q'@1+0 pending=3,5"},
    {"ClickHeadingClosesEditorModeStaysOn", EDITING, "click 3 0", "set 3,1 'abc' on",
     "cur=3,1 top=1 mode=on editor=closed pending=3,1"},
    {"ClickRowNumberClosesEditorModeStaysOn", EDITING, "click 0 2", "set 3,1 'abc' on",
     "cur=3,1 top=1 mode=on editor=closed pending=3,1"},
    {"AfterHeadingClickTypedCharReopens", EDITING, "click 3 0; char z",
     "set 3,1 'abc' on | mask 3,1 | get 3,1 'abc' | set 3,1 'z' on",
     "cur=3,1 top=1 mode=on editor='z'@1+0 pending=3,1"},
    {"AfterHeadingClickEnterEndsWithoutCommit", EDITING, "click 3 0; key Enter", "set 3,1 'abc' on",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"AfterHeadingClickMoveCommitsOnce", EDITING, "click 3 0; key Down",
     "set 3,1 'abc' on | sel 3,2 store(1,'abc') ok",
     "cur=3,2 top=1 mode=off editor=closed pending=3,2"},
    {"EnterCommits", EDITING, "key Enter", "set 3,1 'abc' off store(1,'abc')",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"FocusToAnotherControlCommits", EDITING, "focus", "set 3,1 'abc' off store(1,'abc')",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    // File/Close counts what the editor holds: committed as a move would, then the question.
    {"MenuShortcutCommitsEditorThenAsks", EDITING, "fkey ^W",
     "menu mniFileClose | set 3,1 'abc' off store(1,'abc') | question",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"MenuCommandCommitsEditorThenAsks", EDITING, "menu",
     "menu mniFileClose | set 3,1 'abc' off store(1,'abc') | question",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"EscapeDoesNothing", EDITING, "fkey Esc; key Esc", "",
     "cur=3,1 top=1 mode=on editor='abc'@3+0 pending=3,1"},
    {"PendingCellIsCommittedAgainByRefusedClick", EDITING "; key Enter", "click 1 1",
     "sel 1,1 store(1,'abc') no", "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"RefusedProgramMoveKeepsEditorOpen", EDITING, "col 2", "sel 2,1 store(1,'abc') no",
     "cur=3,1 top=1 mode=on editor='abc'@3+0 pending=3,1"},
    {"AcceptedProgramMoveClosesEditor", EDITING, "row 2",
     "sel 3,2 store(1,'abc') ok | set 3,1 'abc' off store(1,'abc')",
     "cur=3,2 top=1 mode=off editor=closed pending=3,2"},
    {"TextOver60IsNeverCommittedByEditorButByNextRequest", IDLE,
     "key Enter; edit a*61; key Enter; key Down",
     "mask 3,1 | get 3,1 'Src000001' | set 3,1 #61 on " MSG60 " | set 3,1 #61 off " MSG60 " | "
     "sel 3,2 store(1,#61) ok",
     "cur=3,2 top=1 mode=off editor=closed pending=3,2"},

    {"SixtyCharactersAreCommitted", IDLE, "key Enter; edit a*60; key Enter",
     "mask 3,1 | get 3,1 'Src000001' | set 3,1 #60 on | set 3,1 #60 off store(1,#60)",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},

    // Filtered grids: rows run from 1 and a commit finds its entry by the text shown
    {"FilteredRowOneShowsFirstMatch", "open 5; grid; search 000003; grid", "key Enter",
     "mask 3,1 | get 3,1 'Src000003'", "cur=3,1 top=1 mode=on editor='Src000003'@0+9 pending=3,1"},
    {"FilteredCommitStoresTheEntryShown", "open 5; grid; search 000004; grid; char x", "key Down",
     "sel 3,2 store(1,'x') no", "cur=3,1 top=1 mode=on editor='x'@1+0 pending=3,1"},
    {"SearchButtonCommitsThenRefills", EDITING, "search 000002", "set 3,1 'abc' off store(1,'abc')",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"SearchWithoutMatchesSelectsAndCommitsNothing", "open 5; grid; click 3 3; search zzz; grid",
     "click 3 2; key Down; click 3 1", "sel 3,2 no | sel 3,2 no | mask 3,1 | get 3,1 ''",
     "cur=3,1 top=1 mode=on editor=''@0+0 pending=3,1"},
    {"ClearResultsAfterFilteredEditShowsAll", "open 5; grid; search 000004; grid; char y",
     "clear; grid; key Down; key Down; key Down; key Down",
     "set 3,1 'y' off store(1,'y') | sel 3,2 store(1,'') ok | sel 3,3 store(2,'') ok | "
     "sel 3,4 store(3,'') ok | sel 3,5 store(4,#60) ok",
     "cur=3,5 top=1 mode=off editor=closed pending=3,5"},

    // The window's key handler sees keys first; the editor owns the caret keys
    {"HomeWhileEditingMovesCaretOnly", EDITING, "fkey Home", "",
     "cur=3,1 top=1 mode=on editor='abc'@0+0 pending=3,1"},
    {"LeftRightEndWhileEditingMoveCaretOnly", EDITING, "key Left; key Left; key Right; fkey End",
     "", "cur=3,1 top=1 mode=on editor='abc'@3+0 pending=3,1"},
    {"WindowHomeScrollsToTopThenGridHomeIsRefused", "open 30; grid; fit 10; key PgDn; key Down",
     "fkey Home", "sel 3,1 store(12,'') ok | sel 1,1 store(1,'') no",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"WindowEndShowsLastPage", "open 500; grid; fit 20", "fkey End", "sel 3,482 store(1,'') ok",
     "cur=3,482 top=482 mode=off editor=closed pending=3,482"},

    // Navigation keys with the editor closed
    {"HomeAsksForFirstNonFixedColumn", IDLE, "key Home", "sel 1,1 store(1,'') no",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"EndOnLastColumnAsksNothing", IDLE, "key End; key Right; key Up", "",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"CtrlHomeAsksForFirstCell", "open 5; grid; click 3 4", "key ^Home", "sel 1,1 store(4,'') no",
     "cur=3,4 top=1 mode=off editor=closed pending=3,4"},
    {"CtrlEndAsksForLastCell", IDLE, "key ^End", "sel 3,21 store(1,'') no",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"LeftAsksForCountColumn", IDLE, "key Left", "sel 2,1 store(1,'') no",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"DownPastViewScrolls", "open 30; grid; fit 10; click 3 10", "key Down",
     "sel 3,11 store(10,'') ok", "cur=3,11 top=2 mode=off editor=closed pending=3,11"},
    {"ShiftDownExtendsRange", IDLE, "key +Down; key +Down",
     "sel 3,2 store(1,'') ok | sel 3,3 store(2,'') ok",
     "cur=3,3 top=1 mode=off editor=closed pending=3,3 range=3,1-3,3"},
    {"ShiftClickExtendsRange", IDLE, "sclick 3 4", "sel 3,4 store(1,'') ok",
     "cur=3,4 top=1 mode=off editor=closed pending=3,4 range=3,1-3,4"},
    {"PlainMoveCollapsesRange", IDLE, "key +Down; key Down",
     "sel 3,2 store(1,'') ok | sel 3,3 store(2,'') ok",
     "cur=3,3 top=1 mode=off editor=closed pending=3,3"},
    {"DisabledGridIgnoresTheUser", "open 5; grid; disable",
     "key Down; click 3 2; char x; key Enter", "",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},

    // Program changes of the current cell and the row count
    {"SettingCurrentRowOrColumnAsksNothing", IDLE, "row 1; col 3", "",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"RowCountBelowCurrentRowAsksForNewLastRow", "open 30; grid; click 3 25; char k", "rowcount 22",
     "sel 3,21 store(25,'k') ok | set 3,25 'k' off store(25,'k')",
     "cur=3,21 top=1 mode=off editor=closed pending=3,21"},
    {"FirstOpenAcceptsColumn3OnlyAfterFill", "", "open 5",
     "menu mniFileOpen | sel 3,1 no | sel 3,1 no | sel 3,1 no | sel 3,1 no | sel 3,1 no | "
     "sel 3,1 ok",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
    {"OpenWithoutSourcesEditsColumn1WithoutCommits", "",
     "open 0; grid; key Enter; edit zz; key Enter",
     "menu mniFileOpen | sel 3,1 no | sel 3,1 no | sel 3,1 no | sel 3,1 no | sel 3,1 no | "
     "sel 3,1 no | mask 1,1 | get 1,1 '' | set 1,1 'zz' on | set 1,1 'zz' off",
     "cur=1,1 top=1 mode=off editor=closed pending=0,0"},
    // The scroll bar moves the view with the editor open: it closes as Enter closes it.
    {"ScrollBarCommitsOpenEditor", "open 30; fit 10; grid; key Enter; edit abc", "scroll 12",
     "set 3,1 'abc' off store(1,'abc')", "cur=3,1 top=12 mode=off editor=closed pending=3,1"},
    {"ScrollBarWithTooLongTextCommitsNothing", "open 30; fit 10; grid; key Enter; edit x*61",
     "scroll 5", "set 3,1 #61 off msg \"Source text is restricted to 60 characters.\"",
     "cur=3,1 top=5 mode=off editor=closed pending=3,1"},
    {"ScrollBarWithEditorClosedRaisesNothing", "open 30; fit 10; grid", "scroll 12", "",
     "cur=3,1 top=12 mode=off editor=closed pending=3,1"},
    {"RefillFromLowerRowMovesToRow1WithoutCommit", "open 5; grid; click 3 4", "fill", "sel 3,1 ok",
     "cur=3,1 top=1 mode=off editor=closed pending=3,1"},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of EventCase. Without it a failure would print the struct as raw bytes, which are just pointer
// values.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

// Empty on purpose of the parameter alone: the harness lives in the test body, so no window, log
// or temp folder is shared between two rows, and a failing row does not keep the others from
// running.
class GridEvents : public ::testing::TestWithParam<EventCase> {};

// Checks the log and the state separately because either can miss a change the other shows. "fkey
// Home" in the editor raises no event and is seen just by the caret going from @3+0 to @0+0, while
// a refused click may leave the state as it was and show up in the log alone.
TEST_P(GridEvents, RaisesEventsInOrder) {
    const EventCase& c = GetParam();
    // The constructor opens no data file; it creates the window and clears the log, so each script
    // has to begin with its own "open".
    GridHarness h;
    std::string error;
    // A misspelt command makes Run return false with the command in the error text. The assertion
    // ends the case there, since comparing after a half-run script would report misleading
    // differences.
    ASSERT_TRUE(h.Run(c.setup, &error)) << error;
    // Empties the recorded entries and nothing else: the current cell, the open editor, the
    // pending cell and the texts stored so far carry over into the act. In
    // PendingCellIsCommittedAgainByRefusedClick the store(1,'abc') of the act depends on the text
    // typed in the setup.
    h.log.clear();
    ASSERT_TRUE(h.Run(c.act, &error)) << error;
    // Log() returns a std::string, so the comparison with the table's char pointer is by content.
    // EXPECT lets the state check below run as well, and one failure then reports both.
    EXPECT_EQ(h.Log(), c.events) << "setup: " << c.setup << "\nact: " << c.act;
    EXPECT_EQ(h.State(), c.state) << "setup: " << c.setup << "\nact: " << c.act;
}

// ValuesIn copies the rows, and their pointers stay valid because they refer to string literals.
// The lambda replaces GoogleTest's default index with the row's name, so a single case can be
// picked by a filter and keeps its name when rows are inserted above it.
INSTANTIATE_TEST_SUITE_P(All, GridEvents, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
