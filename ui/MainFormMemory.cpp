// The one way the window changes new values: all of a command's values stored as one undo step,
// or none when memory runs out.
#include "system/Memory.h"
#include "ui/MainForm.h"

namespace knv {

bool TfrmMain::StoreChanges(const TValueChanges& changes, const std::string& failure,
                            bool showValues) {
    const std::vector<TValueChange>* step = nullptr;
    if (!WithinMemory([&] { step = &History.Store(SourceList, changes); })) {
        // The cells may show what was typed: they show the values as they are.
        ShowValues(changes);
        modal_.ShowMessage(failure.empty() ? "Cannot store the new values: " + NotEnoughMemoryText()
                                           : failure);
        return false;
    }
    JournalStep(*step, false);
    if (showValues) ShowValues(changes);
    UpdateEditMenu();
    return true;
}

} // namespace knv
