// The search filter: flags over the whole entry text, Search, Clear Results and the button roles
// that follow the search text.
#include "UiFixture.h"

using namespace knv;
using namespace knvtest;

namespace {
// The order matters: the expected lists below name the rows in this order, and entry 0 is "Bible,
// family".
std::vector<Rec> Texts() {
    return {Rec::Source("Bible, family"), Rec::Source("Census 1900"), Rec::Source("Census 1910"),
            Rec::Source("Parish register")};
}
// Row 0 is the heading, so the rows run from 1 to RowsShown inclusive; a search that finds nothing
// gives an empty vector.
std::vector<std::string> Shown(const TfrmMain& f) {
    std::vector<std::string> v;
    for (int r = 1; r <= f.RowsShown; ++r)
        v.push_back(f.grdGrid.Cells(1, r));
    return v;
}
} // namespace

TEST_F(FormTest, SearchShowsTheMatchingEntries) {
    OpenFixture(Texts());
    // Stored once for all the cases. Column 1 keeps showing the source text, so a match on "Church
    // book" is still listed as "Parish register".
    form.StoreNewValue("Parish register", "Church book");
    struct Case {
        std::string expr;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"census", {"Census 1900", "Census 1910"}},
        {"census & ^1910", {"Census 1900"}},
        {"bible | 1910", {"Bible, family", "Census 1910"}},
        {"church", {"Parish register"}},                            // found through its new value
        {"^book", {"Bible, family", "Census 1900", "Census 1910"}}, // hidden through it
        {"census | ^1900", {}},                                     // not a valid expression
        {"   ", {}},
        {"zzz", {}},
    };
    // The cases share one window, so each search must start from all entries and not from the rows
    // left by the last: "church" leaves one row, then "^book" has to show three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        form.edtSearchFor.SetText(c.expr);
        // Taken just before the click, so the status lines read below come from this search and
        // not from an earlier case.
        const std::size_t from = log.size();
        // Opening data and Clear Results enable Search whatever the box holds.
        form.btnSearch.SetEnabled(true);
        form.btnSearch.Click();
        EXPECT_EQ(Shown(form), c.shown);
        // Must be an ASSERT, because front() on an empty result is undefined.
        ASSERT_FALSE(StatusSince(from).empty());
        EXPECT_EQ(StatusSince(from).front(), "Searching...");
        EXPECT_EQ(Status(), std::to_string(c.shown.size()) + " Sources Displayed.");
        EXPECT_TRUE(form.SearchActive);
        EXPECT_TRUE(form.btnClearResults.Enabled());
        // Row numbers run from 1 without gaps.
        for (int r = 1; r <= form.RowsShown; ++r)
            EXPECT_EQ(form.grdGrid.Cells(0, r), std::to_string(r));
    }
}

TEST_F(FormTest, ClearResultsShowsEverythingAndReturnsToTheSearchBox) {
    OpenFixture(Texts());
    form.edtSearchFor.SetText("census");
    form.btnSearch.Click();
    // Shows that the filter hid two rows; without this, the 4 rows after Clear Results would prove
    // nothing.
    ASSERT_EQ(form.RowsShown, 2);
    form.btnClearResults.Click();
    EXPECT_EQ(form.RowsShown, 4);
    EXPECT_EQ(Status(), "4 Sources Displayed.");
    EXPECT_FALSE(form.SearchActive);
    EXPECT_FALSE(form.btnClearResults.Enabled());
    EXPECT_TRUE(form.btnSearch.Enabled());
    EXPECT_EQ(form.ActiveControl(), &form.edtSearchFor);
    // The whole of "census" is selected, 6 characters from position 0, so typing replaces it.
    EXPECT_EQ(form.edtSearchFor.SelStart, 0);
    EXPECT_EQ(form.edtSearchFor.SelLength, 6);
}

TEST_F(FormTest, ACommitDoesNotRefreshTheFilter) {
    OpenFixture(Texts());
    // No entry holds "zzz" yet, so the filter is active while all four rows stay visible.
    form.edtSearchFor.SetText("^zzz");
    form.btnSearch.Click();
    ASSERT_EQ(form.RowsShown, 4);
    form.grdGrid.SetFocus();
    form.grdGrid.KeyChar('z'); // row 1 now holds a term the filter excludes
    form.grdGrid.EditorTextChanged("zzz");
    // Key 13 is Enter, which commits the open cell editor.
    form.DispatchKey(13, {});
    EXPECT_EQ(form.SourceList.EntryValue(0), Pad60("zzz"));
    EXPECT_EQ(form.RowsShown, 4);
    // The same expression now runs over the stored value, so entry 0 drops out and three rows
    // remain.
    form.btnSearch.Click();
    EXPECT_EQ(Shown(form),
              (std::vector<std::string>{"Census 1900", "Census 1910", "Parish register"}));
}

TEST_F(FormTest, SearchButtonRolesFollowTheText) {
    OpenFixture(Texts());
    struct Case {
        std::string text;
        bool searchOn;
    };
    // The expected state flips from case to case, so a button that failed to follow the text would
    // be caught.
    const Case cases[] = {{"a", true}, {"  ", false}, {"\t b ", true}, {"", false}, {"x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        form.edtSearchFor.UserChangedText(c.text);
        EXPECT_EQ(form.btnSearch.Enabled(), c.searchOn);
        EXPECT_EQ(form.btnSearch.Default(), c.searchOn);
        EXPECT_EQ(form.btnClearResults.Cancel(), c.searchOn);
        EXPECT_EQ(form.DefaultButton(), c.searchOn ? &form.btnSearch : nullptr);
        EXPECT_EQ(form.CancelButton(), c.searchOn ? &form.btnClearResults : nullptr);
    }
    EXPECT_EQ(form.RowsShown, 4); // typing never searches
}

TEST_F(FormTest, FileWithoutSourcesSearchesWithoutError) {
    OpenFixture({Rec::NoSource(), Rec::Deleted("x"), Rec::Cemetery("y")});
    EXPECT_TRUE(form.MatchFlags.empty());
    // The term equals the deleted record's text, so the zero count also shows that such a record
    // is not searched.
    form.edtSearchFor.SetText("x");
    form.btnSearch.Click();
    EXPECT_EQ(Status(), "0 Sources Displayed.");
    EXPECT_TRUE(modal.messages.empty());
}
