// The Tools menu: Similar Sources shows the entries that share a fingerprint, group after
// group; Fill Suggestions gives every unset entry of a group its group's suggestion.
#include "data/SimilarSources.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

namespace knv {

bool TfrmMain::NoData() const {
    return !edtSearchFor.Enabled();
}

void TfrmMain::ShowSimilarSources() {
    TBusyCursor busy;
    const std::vector<TSimilarGroup> groups = FindSimilarSources(SourceList);
    SimilarRows = SimilarEntries(groups);
    SimilarView = true;
    // Clear Results is the way back to the whole list.
    btnClearResults.SetEnabled(true);
    FillGrid();
    StatusBar1.SetSimpleText(std::to_string(SimilarRows.size()) + " Similar Sources in " +
                             std::to_string(groups.size()) + " Groups.");
}

void TfrmMain::mniToolsSimilarClick(TMenuItem*) {
    if (NoData()) return;
    CommitEditor();
    ShowSimilarSources();
}

void TfrmMain::mniToolsFillClick(TMenuItem*) {
    // Values are stored only in the editing condition, where the grid takes edits.
    if (NoData() || !grdGrid.Enabled()) return;
    CommitEditor();
    int filled = 0;
    {
        TBusyCursor busy;
        TEditStep step(SourceList);
        filled = FillSuggestions(SourceList, FindSimilarSources(SourceList), &step);
        AddStep(step);
    }
    ShowSimilarSources();
    StatusBar1.SetSimpleText(std::to_string(filled) + " New Values Filled.");
}

} // namespace knv
