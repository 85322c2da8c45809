// Which menu commands can be chosen in each condition of the window (no data, data open, after
// Apply), a greyed command doing nothing when clicked, and the sort arrow of the grid's headings.
#include "UiFixture.h"

#include <functional>

using namespace knv;
using namespace knvtest;

namespace {

// Drives the window into a condition and reads back which menu commands are enabled there. Reach
// takes a fresh form through the steps of one condition, and Expected picks the column of
// kCommands that the condition must match, so the table is the one place to change when a
// command's rule changes. The later tests follow a failed open, the undo history and the heading
// arrows on the fixture's own form, where each step starts from the state the previous one left.
std::vector<Rec> Fixture() {
    // Beta has two records and Alpha one, so text order gives Alpha, Beta and falling count gives
    // Beta, Alpha.
    return {Rec::Source("Beta", 1), Rec::Source("Alpha", 2), Rec::Source("Beta", 3)};
}

// Closed and OpenCancelled are other routes into the state of NoData. They are kept apart to show
// that data once loaded leaves no command enabled behind it.
enum class Condition { NoData, Open, Applied, Closed, OpenCancelled };

const char* Name(Condition c) {
    switch (c) {
    case Condition::NoData:
        return "no data";
    case Condition::Open:
        return "data open";
    case Condition::Applied:
        return "after Apply";
    case Condition::Closed:
        return "after Close";
    // Stands for OpenCancelled. A new condition needs its own case, or its failures would be
    // printed under this label.
    default:
        return "open cancelled";
    }
}

// Expects a form just built: NoData has no step because the form starts there.
void Reach(FormSetup& s, Condition c) {
    switch (c) {
    case Condition::NoData:
        break;
    case Condition::Open:
        s.OpenFixture(Fixture());
        break;
    case Condition::Applied:
        s.OpenFixture(Fixture());
        s.form.StoreNewValue("Alpha", "Gamma");
        s.form.btnSave.Click();
        // Checks that Apply succeeded, so that the saved condition is what the caller goes on to
        // test.
        s.ExpectSaved();
        break;
    case Condition::Closed:
        s.OpenFixture(Fixture());
        s.form.mniFileClose.Click();
        break;
    case Condition::OpenCancelled:
        s.OpenFixture(Fixture());
        // No folder is the cancelled picker. Open closes the loaded data before it asks, so
        // cancelling ends with no data rather than with the old rows.
        s.Open(std::nullopt);
        break;
    }
}

struct Command {
    const char* name;
    // A function, not a pointer to an item, because the table outlives the forms and each
    // condition builds a new one.
    std::function<TMenuItem&(TfrmMain&)> item;
    // Enabled in: no data, data open, after Apply (after Close and a cancelled open are no data).
    bool noData, open, applied;
};

// The written return type matters: without it the lambda would return a copy of the item instead
// of the form's own.
#define ITEM(m) [](TfrmMain& f) -> TMenuItem& { return f.m; }

// The flags run in the order no data, data open, after Apply. Export Changes with false, true,
// true is greyed only without data, while Preview Changes with false, true, false is greyed again
// once Apply has run. Undo and Redo are left out because they follow the edit history, not the
// condition.
const Command kCommands[] = {
    {"Open", ITEM(mniFileOpen), true, true, true},
    {"Close", ITEM(mniFileClose), true, true, true},
    {"Import Changes", ITEM(mniFileImport), false, true, false},
    {"Preview Changes", ITEM(mniFilePreview), false, true, false},
    {"Export Changes", ITEM(mniFileExport), false, true, true},
    {"Replace DEATHS.DTA", ITEM(mniFileReplace), false, true, true},
    {"Exit", ITEM(mniFileExit), true, true, true},
    {"Replace", ITEM(mniEditReplace), false, true, false},
    {"Trim and Collapse Blanks", ITEM(mniEditTrim), false, true, false},
    {"Change Case", ITEM(mnuEditCase), false, true, false},
    {"UPPER CASE", ITEM(mniEditUpper), false, true, false},
    {"lower case", ITEM(mniEditLower), false, true, false},
    {"Title Case", ITEM(mniEditTitle), false, true, false},
    {"Sort by Source Text", ITEM(mniViewSortSource), false, true, true},
    {"Sort by Count", ITEM(mniViewSortCount), false, true, true},
    {"Similar Sources", ITEM(mniToolsSimilar), false, true, false},
    {"Help", ITEM(mniHelpHelp), true, true, true},
    {"About", ITEM(mniHelpAbout), true, true, true},
    {"File", ITEM(mnuFile), true, true, true},
    {"Edit", ITEM(mnuEdit), true, true, true},
    {"View", ITEM(mnuView), true, true, true},
    {"Tools", ITEM(mnuTools), true, true, true},
    {"Help menu", ITEM(mnuHelp), true, true, true},
};

#undef ITEM

bool Expected(const Command& c, Condition cond) {
    switch (cond) {
    case Condition::Open:
        return c.open;
    case Condition::Applied:
        return c.applied;
    // NoData, Closed and OpenCancelled share the first column.
    default:
        return c.noData;
    }
}

} // namespace

TEST(CommandStates, EachCommandIsEnabledOnlyWhereItCanAct) {
    for (Condition cond : {Condition::NoData, Condition::Open, Condition::Applied,
                           Condition::Closed, Condition::OpenCancelled}) {
        // A new form for each condition keeps the data and sort of one from reaching the next.
        FormSetup s;
        Reach(s, cond);
        for (const Command& c : kCommands)
            EXPECT_EQ(c.item(s.form).Enabled, Expected(c, cond)) << c.name << ", " << Name(cond);
    }
}

// A click on a greyed command does nothing: no dialog, no status, no change of the sort.
TEST(CommandStates, GreyedCommandsDoNothingWhenClicked) {
    // Open is not in this list because no command in the table is greyed while data is open.
    for (Condition cond : {Condition::NoData, Condition::Applied}) {
        FormSetup s;
        Reach(s, cond);
        s.modal.similarShown = 0;
        // Reach itself may have logged, so only growth after this point counts against the greyed
        // clicks.
        const std::size_t from = s.log.size();
        const std::vector<std::string> values = s.Values();
        for (const Command& c : kCommands) {
            TMenuItem& m = c.item(s.form);
            // Enabled commands are skipped, since Exit or Close would act and spoil the
            // comparison.
            if (!m.Enabled) m.Click();
        }
        EXPECT_EQ(s.log.size(), from) << Name(cond);
        EXPECT_EQ(s.Values(), values) << Name(cond);
        EXPECT_EQ(s.modal.previewShown, 0);
        EXPECT_EQ(s.modal.similarShown, 0);
        EXPECT_TRUE(s.modal.fileDialogs.empty());
        // Sort by Count is greyed without data; a click that got through would show here as a
        // moved check mark.
        EXPECT_TRUE(s.form.mniViewSortSource.Checked) << Name(cond);
    }
}

TEST_F(FormTest, AFailedOpenLeavesTheCommandsGreyed) {
    // Data is opened first so that the failing open has enabled commands to grey.
    OpenFixture(Fixture());
    // A folder without DEATHS.DTA: the open fails and closes the data.
    TempDir empty;
    Open(empty.DataPath());
    ASSERT_EQ(Status(), "Open Failed.");
    for (const Command& c : kCommands)
        EXPECT_EQ(c.item(form).Enabled, c.noData) << c.name;
}

TEST_F(FormTest, UndoAndRedoStillFollowTheHistory) {
    OpenFixture(Fixture());
    EXPECT_FALSE(form.mniEditUndo.Enabled);
    // One edit makes one undo step, so the single Undo below empties that side and fills Redo.
    form.mniEditUpper.Click();
    EXPECT_TRUE(form.mniEditUndo.Enabled);
    EXPECT_FALSE(form.mniEditRedo.Enabled);
    form.mniEditUndo.Click();
    EXPECT_FALSE(form.mniEditUndo.Enabled);
    EXPECT_TRUE(form.mniEditRedo.Enabled);
    // The commands on the values stay enabled through undo and redo.
    EXPECT_TRUE(form.mniEditUpper.Enabled);
    EXPECT_TRUE(form.mniFilePreview.Enabled);
}

// The sorted column's heading shows the order: Source Text rising (the list's order), Count
// falling (most first) or rising (fewest first); the other headings show none.
TEST_F(FormTest, TheSortedHeadingShowsTheOrdersArrow) {
    struct Step {
        const char* what;
        std::function<void(TfrmMain&)> act;
        int col;
        TSortMark mark;
    };
    // The order of the steps is part of the test: a click on the sorted heading turns its arrow, a
    // click on another sortable heading starts that column afresh. Count therefore goes falling,
    // rising, falling, and after Source Text it starts at falling again. The New Value heading
    // changes nothing.
    const Step steps[] = {
        {"at start", [](TfrmMain&) {}, 1, TSortMark::Ascending},
        {"opened", [this](TfrmMain&) { OpenFixture(Fixture()); }, 1, TSortMark::Ascending},
        {"Sort by Count", [](TfrmMain& f) { f.mniViewSortCount.Click(); }, 2,
         TSortMark::Descending},
        {"Count heading", [](TfrmMain& f) { f.grdGrid.MouseDown(2, 0); }, 2, TSortMark::Ascending},
        {"Count heading again", [](TfrmMain& f) { f.grdGrid.MouseDown(2, 0); }, 2,
         TSortMark::Descending},
        {"New Value heading", [](TfrmMain& f) { f.grdGrid.MouseDown(3, 0); }, 2,
         TSortMark::Descending},
        {"Source Text heading", [](TfrmMain& f) { f.grdGrid.MouseDown(1, 0); }, 1,
         TSortMark::Ascending},
        {"Count heading once more", [](TfrmMain& f) { f.grdGrid.MouseDown(2, 0); }, 2,
         TSortMark::Descending},
        {"Sort by Source Text", [](TfrmMain& f) { f.mniViewSortSource.Click(); }, 1,
         TSortMark::Ascending},
        {"Sort by Count, closed",
         [](TfrmMain& f) {
             // Sorts before closing, to show that the arrow survives the loss of the rows.
             f.mniViewSortCount.Click();
             f.mniFileClose.Click();
         },
         2, TSortMark::Descending},
    };
    for (const Step& s : steps) {
        s.act(form);
        EXPECT_EQ(form.grdGrid.SortCol(), s.col) << s.what;
        // Looks at the other columns too, so an arrow left behind on the previous heading fails.
        for (int c = 0; c < form.grdGrid.ColCount(); ++c)
            EXPECT_EQ(form.grdGrid.SortMark(c), c == s.col ? s.mark : TSortMark::None)
                << s.what << ", column " << c;
    }
    // The rows follow the arrow: fewest records first after the Count heading twice.
    OpenFixture(Fixture());
    // The last step left Count falling, so this one click makes it rising: Alpha with 1 record
    // comes before Beta with 2.
    form.grdGrid.MouseDown(2, 0);
    EXPECT_EQ(form.grdGrid.SortMark(2), TSortMark::Ascending);
    EXPECT_EQ(form.grdGrid.Cells(1, 1), "Alpha");
    EXPECT_EQ(form.grdGrid.Cells(2, 1), "1");
}
