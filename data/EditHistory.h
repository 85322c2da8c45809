// New values change in one way only: a command works out every value it gives (TValueChanges),
// and TEditHistory::Store puts them all in place or none. The history keeps, per
// step, what each changed entry held before and after (as stored), for Undo and Redo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DeathRecord.h"
#include "data/StringListEx.h"

namespace knv {

// A new value is what a record's source text can hold.
constexpr std::size_t NewValueLength = SourceCapacity;

// What a new value may hold: at most NewValueLength characters and no control character (codes
// 0 to 31). Empty when text is one; otherwise why not, as a change list's error tells it.
std::string NewValueFault(std::string_view text);

// The typed text padded with blanks or cut to exactly NewValueLength characters, each control
// character made a blank: no value ever holds one.
std::string MakeNewValue(std::string_view typed);

struct TValueChange {
    int Entry = -1;
    std::string Before, After;
};

// The values one command gives, by entry, each as it is to be stored (MakeNewValue's 60
// characters, or empty). Nothing is stored until they are handed to
// TEditHistory::Store. The values lie side by side in one block, so a command of many values
// allocates next to nothing.
class TValueChanges {
  public:
    // Room for this many values, made at once.
    void Reserve(std::size_t values);
    // Entry i is to hold value; a later Set of the same entry replaces the earlier one.
    void Set(int entry, std::string_view value);
    // Set of MakeNewValue(typed), made in place.
    void SetTyped(int entry, std::string_view typed);
    // The value given to the entry, or none.
    std::optional<std::string_view> Find(int entry) const;
    bool Empty() const { return values_.empty(); }
    std::size_t Size() const { return values_.size(); }
    // The k-th entry given (in the order first given) and its value.
    int Entry(std::size_t k) const { return values_[k].entry; }
    std::string_view Value(std::size_t k) const {
        return std::string_view(bytes_).substr(values_[k].at, values_[k].length);
    }

  private:
    struct TValue {
        int entry;
        std::uint32_t length;
        std::size_t at; // in bytes_
    };
    // Where entry's value of `length` bytes goes, its place taken or made.
    char* Place(int entry, std::size_t length);
    // Whether text lies in bytes_.
    bool Holds(std::string_view text) const;

    std::vector<TValue> values_;
    std::string bytes_;
    std::vector<int> at_; // by entry: its place in values_, or -1
};

class TEditHistory {
  public:
    // The one way a command changes values: every value of changes stored, or none (every
    // entry's new text is made first, then each is put in place, which allocates nothing;
    // entries outside the list are passed over), and the entries whose value changed in
    // what it means kept as one step (a value that only differs in blanks at its ends writes the
    // same records, so it is no change to undo; a step of none is not kept, and a kept step
    // drops whatever could be redone). When memory runs out nothing is stored, the history is as
    // it was, and the exception goes to the caller. Returns the step kept, or an empty one.
    const std::vector<TValueChange>& Store(TStringListEx& list, const TValueChanges& changes);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Puts back the values of the last step (redo: sets them again) and returns the step, so
    // the window can show its entries; empty when there was nothing to undo or redo. All or
    // nothing as Store: when memory runs out the values and both stacks stay as they were.
    const std::vector<TValueChange>& Undo(TStringListEx& list);
    const std::vector<TValueChange>& Redo(TStringListEx& list);
    void Clear();

  private:
    const std::vector<TValueChange>& Move(TStringListEx& list, bool undo);

    std::vector<std::vector<TValueChange>> undo_, redo_;
    std::vector<TValueChange> none_;
};

} // namespace knv
