// The Replace dialog's state and rules without a window: the two texts, the two options, when
// Replace All may be pressed and what it does. The window keeps one model, so the dialog opens
// again with what was last entered; the real dialog (ReplaceDialog_win.h) and the tests drive it
// alike.
#pragma once

#include "data/BulkEdits.h"

#include <functional>
#include <string>

namespace knv {

class TReplaceModel {
  public:
    std::string FindWhat, ReplaceWith;
    bool MatchCase = false, WholeWords = false;

    // Replace All is enabled while there is something to find.
    bool CanReplaceAll() const { return !FindWhat.empty(); }
    TReplaceRequest Request() const { return {FindWhat, ReplaceWith, MatchCase, WholeWords}; }
    // Runs OnReplaceAll with the current request when it can; the dialog stays open either way.
    void ReplaceAll() {
        if (CanReplaceAll() && OnReplaceAll) OnReplaceAll(Request());
    }
    // Set by the window while the dialog is open.
    std::function<void(const TReplaceRequest&)> OnReplaceAll;
};

} // namespace knv
