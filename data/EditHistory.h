// Undo and redo of new values. A step is what one command did to the values: for each entry it
// changed, the value before and after (as stored). Memory follows what the steps changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "data/StringListEx.h"

namespace knv {

struct TValueChange {
    int Entry = -1;
    std::string Before, After;
};

// Collects one step while a command runs: every change of a value goes through Note(i) first,
// which keeps the value entry i had before the step. Take() then reads the values the entries
// have now and keeps the entries whose value changed in what it means: a value that only
// differs in blanks at its ends writes the same records, so it is no change to undo.
class TEditStep {
  public:
    explicit TEditStep(const TStringListEx& list) : list_(list) {}
    void Note(int entry);
    // Room for n more entries noted, for a command that knows how many it changes.
    void Expect(std::size_t n) { changes_.reserve(changes_.size() + n); }
    std::vector<TValueChange> Take();

  private:
    const TStringListEx& list_;
    std::vector<bool> noted_; // by entry: in changes_ already
    std::vector<TValueChange> changes_;
};

class TEditHistory {
  public:
    // A new step; an empty one is not kept. Whatever could be redone is dropped.
    void Add(std::vector<TValueChange> step);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Puts back the values of the last step (redo: sets them again) and returns the step, so
    // the window can show its entries; empty when there was nothing to undo or redo.
    const std::vector<TValueChange>& Undo(TStringListEx& list);
    const std::vector<TValueChange>& Redo(TStringListEx& list);
    void Clear();

  private:
    std::vector<std::vector<TValueChange>> undo_, redo_;
    std::vector<TValueChange> none_;
};

} // namespace knv
