// The Tools menu in the window: Similar Sources as a view of the grid, Fill Suggestions, and
// the menu layout with the change-list items.
#include "UiFixture.h"

using namespace knv;
using namespace knvtest;

namespace {

// Sorted at load: "1900 Census" (1), "Bible, family" (1), "Census 1900" (3), "Family Bible"
// (2), "Parish register" (1). Groups: the census texts, then the bible texts.
std::vector<Rec> Similar() {
    return {Rec::Source("Census 1900", 1),   Rec::Source("Family Bible", 2),
            Rec::Source("1900 Census", 3),   Rec::Source("Census 1900", 4),
            Rec::Source("Bible, family", 5), Rec::Source("Parish register", 6),
            Rec::Source("Family Bible", 7),  Rec::Source("census 1900", 8)};
}

std::vector<std::string> Column(const TfrmMain& f, int col) {
    std::vector<std::string> v;
    for (int r = 1; r <= f.RowsShown; ++r)
        v.push_back(f.grdGrid.Cells(col, r));
    return v;
}

std::vector<std::string> Captions(const std::vector<TMenuItem*>& items) {
    std::vector<std::string> v;
    for (const TMenuItem* m : items)
        v.push_back(m->Caption);
    return v;
}

} // namespace

TEST_F(FormTest, MenusHoldToolsAndTheChangeListItems) {
    EXPECT_EQ(Captions(form.MainMenu1.Items),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(Captions(form.mnuFile.Items),
              (std::vector<std::string>{"&Open...", "&Close", "-", "&Import Changes...",
                                        "&Export Changes...", "-", "E&xit"}));
    EXPECT_EQ(Captions(form.mnuTools.Items),
              (std::vector<std::string>{"&Similar Sources", "&Fill Suggestions"}));
    for (const TMenuItem* m : {&form.mniFileImport, &form.mniFileExport, &form.mniToolsSimilar,
                               &form.mniToolsFill, &form.mnuTools}) {
        EXPECT_TRUE(m->Enabled) << m->Caption;
        EXPECT_TRUE(m->ShortCut.IsNone()) << m->Caption;
    }
}

TEST_F(FormTest, ToolsAndChangeListsDoNothingWithoutData) {
    const std::size_t from = log.size();
    for (TMenuItem* m :
         {&form.mniToolsSimilar, &form.mniToolsFill, &form.mniFileImport, &form.mniFileExport})
        m->Click();
    EXPECT_EQ(log.size(), from); // no status, no box, no dialog
    EXPECT_EQ(Status(), "Open a KNV Data Folder.");
    EXPECT_FALSE(form.SimilarView);
    ExpectNoData();
}

TEST_F(FormTest, SimilarSourcesShowsTheGroupsOneAfterTheOther) {
    OpenFixture(Similar());
    form.mniToolsSimilar.Click();
    EXPECT_EQ(Status(), "4 Similar Sources in 2 Groups.");
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"1900 Census", "Census 1900",
                                                         "Bible, family", "Family Bible"}));
    EXPECT_EQ(Column(form, 2), (std::vector<std::string>{"1", "3", "1", "2"}));
    EXPECT_EQ(form.grdGrid.RowCount(), 22);
    EXPECT_TRUE(form.btnClearResults.Enabled());
    ExpectEditing();

    // An edit in the view is an ordinary new value of the row's entry.
    form.grdGrid.SetFocus();
    form.grdGrid.MouseDown(3, 3);
    form.grdGrid.KeyChar('B');
    form.grdGrid.EditorTextChanged("Bible");
    form.DispatchKey(13, {});
    EXPECT_EQ(form.SourceList.EntryValue(1), Pad60("Bible"));

    // Clear Results returns to the whole list.
    form.btnClearResults.Click();
    EXPECT_FALSE(form.SimilarView);
    EXPECT_EQ(form.RowsShown, 5);
    EXPECT_EQ(Status(), "5 Sources Displayed.");

    // A Search replaces the view.
    form.mniToolsSimilar.Click();
    form.edtSearchFor.SetText("parish");
    form.btnSearch.Click();
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"Parish register"}));
    EXPECT_EQ(Status(), "1 Sources Displayed.");
}

TEST_F(FormTest, SimilarSourcesWithoutGroupsAndAfterClosing) {
    OpenFixture({Rec::Source("Alpha"), Rec::Source("Beta"), Rec::Source("...")});
    form.mniToolsSimilar.Click();
    EXPECT_EQ(Status(), "0 Similar Sources in 0 Groups.");
    EXPECT_EQ(form.RowsShown, 0);
    // Closing ends the view: the next open shows the whole list.
    form.mniFileClose.Click();
    EXPECT_FALSE(form.SimilarView);
    OpenFixture(Similar());
    EXPECT_EQ(form.RowsShown, 5);
}

TEST_F(FormTest, SimilarSourcesWorksInTheSavedConditionFillDoesNot) {
    OpenFixture(Similar());
    form.btnSave.Click();
    ExpectSaved();
    form.mniToolsFill.Click();
    EXPECT_EQ(Status(), "Changes Applied and Saved.  No further changes permitted.");
    EXPECT_EQ(Values(), std::vector<std::string>(5, ""));
    form.mniToolsSimilar.Click();
    EXPECT_EQ(Status(), "4 Similar Sources in 2 Groups.");
    EXPECT_EQ(form.RowsShown, 4);
    EXPECT_FALSE(form.grdGrid.Enabled());
}

TEST_F(FormTest, FillSuggestionsStoresVisibleValuesThatApplyWrites) {
    const std::vector<Rec> recs = Similar();
    OpenFixture(recs);
    form.StoreNewValue("Bible, family", "Bible (family)"); // a set value is kept
    form.mniToolsFill.Click();
    EXPECT_EQ(Status(), "1 New Values Filled.");
    EXPECT_TRUE(form.SimilarView);
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"1900 Census", "Census 1900",
                                                         "Bible, family", "Family Bible"}));
    EXPECT_EQ(Column(form, 3),
              (std::vector<std::string>{Pad60("Census 1900"), "", Pad60("Bible (family)"), ""}));
    EXPECT_TRUE(form.HasUnsavedEdits());
    // A filled value can be cleared before applying: row 1 left blank stores blanks.
    form.grdGrid.SetFocus();
    form.grdGrid.MouseDown(3, 1);
    form.grdGrid.KeyChar('x');
    form.grdGrid.EditorTextChanged("");
    form.DispatchKey(13, {});
    EXPECT_EQ(form.SourceList.EntryValue(0), std::string(60, ' '));
    form.mniToolsFill.Click(); // blanks are not a value: filled again
    EXPECT_EQ(Status(), "1 New Values Filled.");
    form.btnSave.Click();
    ExpectSaved();
    std::vector<Rec> expected = recs;
    expected[2] = recs[2].Replaced("Census 1900");
    expected[4] = recs[4].Replaced("Bible (family)");
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));
}

TEST_F(FormTest, ImportKeepsTheSimilarView) {
    OpenFixture(Similar());
    form.mniToolsSimilar.Click();
    dir.WriteFile("in.csv", "Source Text,New Value\r\nFamily Bible,Bible\r\nParish register,P\r\n");
    modal.openFiles.push_back(dir.DataPath() + "in.csv");
    form.mniFileImport.Click();
    EXPECT_EQ(Status(), "2 Changes Imported, 0 Not Found.");
    EXPECT_TRUE(form.SimilarView);
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"1900 Census", "Census 1900",
                                                         "Bible, family", "Family Bible"}));
    EXPECT_EQ(Column(form, 3), (std::vector<std::string>{"", "", "", Pad60("Bible")}));
    EXPECT_EQ(form.SourceList.EntryValue(4), Pad60("P"));
}
