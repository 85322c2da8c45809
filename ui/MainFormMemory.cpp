// Commands that store many new values at once, all or nothing: when memory runs out part-way the
// values stored so far are taken back.
#include "toolkit/Memory.h"
#include "ui/MainForm.h"

namespace knv {

bool TfrmMain::StoreAllOrNothing(const std::function<void()>& work,
                                 const std::function<void()>& undoView) {
    std::vector<TStringList::TSavedText> saved;
    if (!WithinMemory([&] { saved = SourceList.SaveTexts(); })) return false;
    if (WithinMemory(work)) return true;
    SourceList.RestoreTexts(saved);
    if (undoView) undoView();
    // The grid may show values that are gone now, or be half filled.
    if (!WithinMemory([this] { FillGrid(); })) ResetGrid();
    return false;
}

} // namespace knv
