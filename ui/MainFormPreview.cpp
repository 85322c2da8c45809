// File / Preview Changes: what Apply Changes would write, entry by entry, shown before it runs;
// the dialog's Apply Changes is the window's own.
#include "data/SourceEdits.h"
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"
#include "ui/PreviewModel.h"

namespace knv {

void TfrmMain::mniFilePreviewClick(TMenuItem*) {
    // Only the editing condition has an Apply to preview.
    if (NoData() || !grdGrid.Enabled()) return;
    CommitEditor();
    ShowPreview();
}

void TfrmMain::ShowPreview() {
    TApplyPreview preview;
    bool computed;
    {
        TBusyCursor busy;
        computed = WithinMemory([&] { preview = PreviewChanges(SourceList, DeathList); });
    }
    if (!computed) {
        modal_.ShowMessage("Cannot preview the changes: " + NotEnoughMemoryText());
        return;
    }
    std::function<void()> apply;
    if (btnSave.Enabled())
        apply = [this] {
            if (btnSave.Enabled()) btnSaveClick(&btnSave);
        };
    TPreviewModel model(SourceList, std::move(preview), std::move(apply));
    modal_.PreviewDialog(*this, model);
}

} // namespace knv
