// File / Preview Changes in the window: where it sits in the menu, the rows and the line above
// them, Apply Changes from the dialog doing what the window's button does, Close leaving all as
// it was, and the conditions it runs in.
#include "UiFixture.h"

#include <algorithm>
#include <iterator>

using namespace knv;
using namespace knvtest;

namespace {

// Sorted: "Alpha" (2 records), "Beta" (1), "Gamma" (1), "Omega" (1).
std::vector<Rec> Fixture() {
    return {Rec::Source("Beta", 1),  Rec::Source("Alpha", 2), Rec::Source("Gamma", 3),
            Rec::NoSource(4),        Rec::Source("Alpha", 5), Rec::Source("Omega", 6),
            Rec::Deleted("Alpha", 7)};
}

// Alpha's records become Beta in its pass, then Delta in Beta's; Gamma changes only its case;
// Omega keeps its text.
void TypeValues(FormSetup& s) {
    s.form.StoreNewValue("Alpha", "Beta");
    s.form.StoreNewValue("Beta", "Delta");
    s.form.StoreNewValue("Gamma", "GAMMA");
}

using Row = std::vector<std::string>;

std::vector<Row> Rows(const TPreviewModel& m) {
    std::vector<Row> rows;
    for (int r = 0; r < m.RowCount(); ++r) {
        Row row;
        for (int c = 0; c < TPreviewModel::ColumnCount; ++c)
            row.push_back(m.CellText(r, c));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Captions(const std::vector<TMenuItem*>& items) {
    std::vector<std::string> v;
    for (const TMenuItem* m : items)
        v.push_back(m->Caption);
    return v;
}

} // namespace

TEST_F(FormTest, PreviewSitsAboveExportInTheFileMenu) {
    EXPECT_EQ(Captions(form.mnuFile.Items),
              (std::vector<std::string>{"&Open...", "&Close", "-", "&Import Changes...",
                                        "Pre&view Changes...", "&Export Changes...",
                                        "&Replace DEATHS.DTA...", "-", "E&xit"}));
    EXPECT_TRUE(form.mniFilePreview.ShortCut.IsNone());
    const char* const titles[] = {"Source Text", "Records", "Written As", "Note"};
    ASSERT_EQ(std::size(titles), static_cast<std::size_t>(TPreviewModel::ColumnCount));
    for (int c = 0; c < TPreviewModel::ColumnCount; ++c)
        EXPECT_STREQ(TPreviewModel::ColumnTitle(c), titles[c]);
}

TEST_F(FormTest, PreviewShowsEveryEntryWhoseRecordsApplyWouldChange) {
    OpenFixture(Fixture());
    TypeValues(*this);
    std::vector<Row> rows;
    std::string summary;
    bool canApply = false;
    modal.onPreview = [&](TPreviewModel& m) {
        rows = Rows(m);
        summary = m.Summary();
        canApply = m.CanApply();
        // Outside the rows and columns there is no text.
        EXPECT_EQ(m.CellText(-1, 0), "");
        EXPECT_EQ(m.CellText(m.RowCount(), 0), "");
        EXPECT_EQ(m.CellText(0, TPreviewModel::ColumnCount), "");
    };
    const std::string status = Status();
    form.mniFilePreview.Click();
    ASSERT_EQ(modal.previewShown, 1);
    EXPECT_EQ(rows, (std::vector<Row>{{"Alpha", "2", "Delta", "through Beta"},
                                      {"Beta", "1", "Delta", ""},
                                      {"Gamma", "1", "GAMMA", "letter case only"}}));
    EXPECT_EQ(summary, "4 Records in 3 Sources Will Change.");
    EXPECT_TRUE(canApply);
    // The hourglass while the preview is made, gone before the dialog shows.
    EXPECT_EQ(modal.previewCursors, std::vector<TCursor>{TCursor::crDefault});
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), TCursor::crHourGlass), cursors.end());
    // Looking changes nothing.
    EXPECT_EQ(Status(), status);
    EXPECT_FALSE(dir.ReadFile("DEATHS.DTA.NEW").has_value());
}

// The list view takes each text up to its first byte 0: a source text that holds one shows whole,
// that byte as a blank, the rest as it is.
TEST_F(FormTest, PreviewShowsATextHoldingByte0Whole) {
    const std::string held("Ob\0it. 1900", 11);
    OpenFixture({Rec::Source(held, 1), Rec::Source("Other", 2)});
    ASSERT_EQ(form.SourceList.EntryName(0), held);
    form.StoreNewValue(held, "Obituary 1900");
    std::vector<Row> rows;
    modal.onPreview = [&](TPreviewModel& m) { rows = Rows(m); };
    form.mniFilePreview.Click();
    EXPECT_EQ(rows, (std::vector<Row>{{"Ob it. 1900", "1", "Obituary 1900", ""}}));
}

TEST_F(FormTest, PreviewOfNothingToChangeSaysSo) {
    OpenFixture(Fixture());
    form.StoreNewValue("Omega", "Omega"); // the entry's own text: no record changes
    std::string summary;
    int count = -1;
    modal.onPreview = [&](TPreviewModel& m) {
        summary = m.Summary();
        count = m.RowCount();
    };
    form.mniFilePreview.Click();
    EXPECT_EQ(summary, "0 Records in 0 Sources Will Change.");
    EXPECT_EQ(count, 0);
}

TEST_F(FormTest, PreviewCommitsAnOpenEditorFirst) {
    OpenFixture(Fixture());
    // Row 4 is Omega; the text stays in the open editor.
    TypeInRow(4, "Omega Book", false);
    ASSERT_TRUE(form.grdGrid.EditorShowing());
    std::vector<Row> rows;
    modal.onPreview = [&](TPreviewModel& m) { rows = Rows(m); };
    form.mniFilePreview.Click();
    EXPECT_FALSE(form.grdGrid.EditorShowing());
    EXPECT_EQ(rows, (std::vector<Row>{{"Omega", "1", "Omega Book", ""}}));
}

// Apply Changes from the dialog and the window's button, each on its own window over the same
// data: the same file, the same statuses and messages, the same locked window.
TEST(PreviewApply, ApplyFromTheDialogDoesWhatTheButtonDoes) {
    FormSetup button, dialog;
    for (FormSetup* s : {&button, &dialog}) {
        s->OpenFixture(Fixture());
        TypeValues(*s);
    }
    const std::size_t buttonFrom = button.log.size(), dialogFrom = dialog.log.size();
    button.form.btnSave.Click();
    bool applied = false;
    dialog.modal.onPreview = [&](TPreviewModel& m) { applied = m.Apply(); };
    dialog.form.mniFilePreview.Click();
    EXPECT_TRUE(applied);

    const std::optional<std::string> written = dialog.dir.ReadFile("DEATHS.DTA.NEW");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written, button.dir.ReadFile("DEATHS.DTA.NEW"));
    const std::vector<Rec> in = Fixture();
    EXPECT_EQ(*written,
              Concat({in[0].Replaced("Delta"), in[1].Replaced("Delta"), in[2].Replaced("GAMMA"),
                      in[3], in[4].Replaced("Delta"), in[5], in[6]}));
    EXPECT_EQ(dialog.StatusSince(dialogFrom), button.StatusSince(buttonFrom));
    EXPECT_EQ(dialog.modal.messages, button.modal.messages);
    dialog.ExpectSaved();
    EXPECT_FALSE(dialog.form.mniEditUndo.Enabled);
    // Locked: nothing more to preview.
    EXPECT_FALSE(dialog.form.mniFilePreview.Enabled);
    dialog.form.mniFilePreviewClick(&dialog.form.mniFilePreview);
    EXPECT_EQ(dialog.modal.previewShown, 1);
}

TEST_F(FormTest, CloseLeavesEverythingAsItWas) {
    OpenFixture(Fixture());
    TypeValues(*this);
    const std::vector<std::string> values = Values();
    const std::string status = Status();
    form.mniFilePreview.Click(); // onPreview unset: the user closes the dialog
    EXPECT_EQ(modal.previewShown, 1);
    EXPECT_EQ(Values(), values);
    EXPECT_EQ(Status(), status);
    EXPECT_TRUE(modal.messages.empty());
    EXPECT_FALSE(dir.ReadFile("DEATHS.DTA.NEW").has_value());
    ExpectEditing();
    EXPECT_TRUE(form.mniEditUndo.Enabled);
    EXPECT_TRUE(form.mniFilePreview.Enabled);
}

TEST_F(FormTest, PreviewDoesNothingWithoutData) {
    for (int round = 0; round < 2; ++round) {
        // Before any open, then after Close.
        EXPECT_FALSE(form.mniFilePreview.Enabled);
        const std::size_t from = log.size();
        form.mniFilePreviewClick(&form.mniFilePreview); // even were it reached
        EXPECT_EQ(log.size(), from);
        EXPECT_EQ(modal.previewShown, 0);
        ExpectNoData();
        OpenFixture(Fixture());
        form.mniFileClose.Click();
    }
}
