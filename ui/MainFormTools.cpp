// The Tools menu: Similar Sources shows the entries that share a fingerprint, group after
// group; Fill Suggestions gives every unset entry of a group its group's suggestion.
#include "data/SimilarSources.h"
#include "toolkit/Memory.h"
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
    // Without the memory for the groups the grid goes back to the view it showed.
    TViewState view = TakeView();
    if (WithinMemory([this] { ShowSimilarSources(); })) return;
    PutBackView(view);
    if (!WithinMemory([this] { FillGrid(); })) ResetGrid();
    StatusBar1.SetSimpleText("Similar Sources Failed: " + NotEnoughMemoryText() + ".");
}

void TfrmMain::mniToolsFillClick(TMenuItem*) {
    // Values are stored only in the editing condition, where the grid takes edits.
    if (NoData() || !grdGrid.Enabled()) return;
    CommitEditor();
    int filled = 0;
    TViewState view = TakeView();
    const bool done = StoreAllOrNothing(
        [&] {
            TEditStep step(SourceList);
            {
                TBusyCursor busy;
                filled = FillSuggestions(SourceList, FindSimilarSources(SourceList), &step);
            }
            ShowSimilarSources();
            // Last: a step is kept only for values that stay stored.
            AddStep(step);
        },
        [&] { PutBackView(view); });
    StatusBar1.SetSimpleText(done ? std::to_string(filled) + " New Values Filled."
                                  : "Fill Suggestions Failed: " + NotEnoughMemoryText() + ".");
}

} // namespace knv
