#include "data/EditHistory.h"

#include <algorithm>
#include <cstring>

#include "data/SourceEdits.h"
#include "system/Memory.h"

namespace knv {

namespace {

// The typed text as a value is stored, written to out's NewValueLength bytes.
void PutNewValue(char* out, std::string_view typed) {
    const std::size_t n = typed.copy(out, NewValueLength);
    std::memset(out + n, ' ', NewValueLength - n);
    for (std::size_t k = 0; k < n; ++k)
        if (static_cast<unsigned char>(out[k]) < 32) out[k] = ' ';
}

// The entries' new texts, made whole; then put in place, which cannot fail. valueAt(k) gives
// the k-th of n entries and its value.
class TPreparedTexts {
  public:
    template <class ValueAt>
    TPreparedTexts(const TStringListEx& list, std::size_t n, ValueAt valueAt) {
        if (n == 0) return;
        BeforeGrowth(TGrowth::NewValue);
        texts_.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const auto [i, v] = valueAt(k);
            if (i >= 0 && i < list.Count()) texts_.emplace_back(i, list.ValueText(i, v));
        }
    }
    TPreparedTexts(const TStringListEx& list, const TValueChanges& changes)
        : TPreparedTexts(list, changes.Size(), [&](std::size_t k) {
              return std::pair<int, std::string_view>(changes.Entry(k), changes.Value(k));
          }) {}
    void PutInPlace(TStringListEx& list) noexcept {
        for (auto& [i, text] : texts_)
            list.PutValueText(i, text);
    }

  private:
    std::vector<std::pair<int, std::string>> texts_;
};

} // namespace

std::string NewValueFault(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32)
            return "the new value holds a control character (code " +
                   std::to_string(static_cast<unsigned char>(c)) + ")";
    if (text.size() > NewValueLength)
        return "the new value is longer than " + std::to_string(NewValueLength) + " characters";
    return {};
}

std::string MakeNewValue(std::string_view typed) {
    std::string v(NewValueLength, ' ');
    PutNewValue(v.data(), typed);
    return v;
}

void TValueChanges::Reserve(std::size_t values) {
    values_.reserve(values);
    bytes_.reserve(values * NewValueLength);
}

char* TValueChanges::Place(int entry, std::size_t length) {
    if (entry < 0) return nullptr;
    const auto e = static_cast<std::size_t>(entry);
    if (e >= at_.size()) at_.resize(std::max(e + 1, at_.size() * 2), -1);
    // The room is made first: when memory runs out, the changes stay as they were.
    if (bytes_.capacity() - bytes_.size() < length)
        bytes_.reserve(std::max(2 * bytes_.capacity(), bytes_.size() + length));
    if (at_[e] < 0) {
        values_.push_back({entry, 0, bytes_.size()});
        at_[e] = static_cast<int>(values_.size() - 1);
    }
    TValue& v = values_[static_cast<std::size_t>(at_[e])];
    // A value no longer than the one it replaces takes its place; a longer one goes at the end.
    if (length > v.length) v.at = bytes_.size();
    if (v.at + length > bytes_.size()) bytes_.resize(v.at + length);
    v.length = static_cast<std::uint32_t>(length);
    return bytes_.data() + v.at;
}

bool TValueChanges::Holds(std::string_view text) const {
    return !bytes_.empty() && text.data() >= bytes_.data() &&
           text.data() < bytes_.data() + bytes_.size();
}

void TValueChanges::Set(int entry, std::string_view value) {
    // A value read from these very changes is copied before its block may move.
    const std::string copy(Holds(value) ? value : std::string_view());
    if (!copy.empty()) value = copy;
    if (char* out = Place(entry, value.size())) value.copy(out, value.size());
}

void TValueChanges::SetTyped(int entry, std::string_view typed) {
    const std::string copy(Holds(typed) ? typed : std::string_view());
    if (!copy.empty()) typed = copy;
    if (char* out = Place(entry, NewValueLength)) PutNewValue(out, typed);
}

std::optional<std::string_view> TValueChanges::Find(int entry) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= at_.size() ||
        at_[static_cast<std::size_t>(entry)] < 0)
        return std::nullopt;
    return Value(static_cast<std::size_t>(at_[static_cast<std::size_t>(entry)]));
}

const std::vector<TValueChange>& TEditHistory::Store(TStringListEx& list,
                                                     const TValueChanges& changes) {
    std::vector<TValueChange> step;
    step.reserve(changes.Size());
    for (std::size_t k = 0; k < changes.Size(); ++k) {
        const int i = changes.Entry(k);
        if (i < 0 || i >= list.Count()) continue;
        const std::string_view value = changes.Value(k);
        std::string_view name, before;
        std::string copy;
        if (!list.EntryParts(i, name, before)) before = copy = list.EntryValue(i);
        // Values that Apply writes alike are no change to undo.
        if (AppliedText(before) != AppliedText(value))
            step.push_back({i, std::string(before), std::string(value)});
    }
    TPreparedTexts texts(list, changes);
    if (!step.empty()) undo_.reserve(undo_.size() + 1);
    // Nothing below allocates.
    texts.PutInPlace(list);
    if (step.empty()) return none_;
    undo_.push_back(std::move(step));
    redo_.clear();
    return undo_.back();
}

const std::vector<TValueChange>& TEditHistory::Move(TStringListEx& list, bool undo) {
    auto& from = undo ? undo_ : redo_;
    auto& to = undo ? redo_ : undo_;
    if (from.empty()) return none_;
    const std::vector<TValueChange>& step = from.back();
    // Backwards for Undo, so that an entry given twice would end as it was first.
    const std::size_t n = step.size();
    TPreparedTexts texts(list, n, [&](std::size_t k) {
        const TValueChange& c = undo ? step[n - 1 - k] : step[k];
        return std::pair<int, std::string_view>(c.Entry, undo ? c.Before : c.After);
    });
    to.reserve(to.size() + 1);
    // Nothing below allocates.
    texts.PutInPlace(list);
    to.push_back(std::move(from.back()));
    from.pop_back();
    return to.back();
}

const std::vector<TValueChange>& TEditHistory::Undo(TStringListEx& list) {
    return Move(list, true);
}

const std::vector<TValueChange>& TEditHistory::Redo(TStringListEx& list) {
    return Move(list, false);
}

void TEditHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

} // namespace knv
