// The Tools menu: Similar Sources opens its dialog over the rows shown; a merge there stores the
// new values as one undo step, shows them in the grid and tells how many changed.
#include "data/similar/SimilarSources.h"
#include "ui/MainForm.h"
#include "ui/SimilarModel.h"

#include <algorithm>

namespace knv {

namespace {
// The code page's letters are asked of the system once.
const TTextFolder& Folder() {
    static const TTextFolder folder;
    return folder;
}
} // namespace

bool TfrmMain::NoData() const {
    return !edtSearchFor.Enabled();
}

void TfrmMain::ShowSimilarSources() {
    const std::vector<int> shown(
        GridEntries.begin(),
        GridEntries.begin() +
            std::min<std::size_t>(GridEntries.size(), static_cast<std::size_t>(RowsShown)));
    TSimilarModel model(
        SourceList, shown, grdGrid.Enabled(),
        [this](const TValueChanges& changes, int filled) { return SimilarMerged(changes, filled); },
        Folder(), similarChoice_);
    // The dialog groups once it shows, where the grouping's progress is seen and can be stopped.
    modal_.SimilarSources(*this, model);
    similarChoice_ = model.Choice();
}

bool TfrmMain::SimilarMerged(const TValueChanges& changes, int filled) {
    if (!StoreChanges(changes)) return false;
    StatusBar1.SetSimpleText(std::to_string(filled) + " New Values Filled.");
    return true;
}

void TfrmMain::mniToolsSimilarClick(TMenuItem*) {
    if (NoData()) return;
    CommitEditor();
    ShowSimilarSources();
}

} // namespace knv
