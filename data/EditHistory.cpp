#include "data/EditHistory.h"

#include <algorithm>

#include "system/Memory.h"
#include "system/Trim.h"

namespace knv {

namespace {

// The entries' new texts, made whole; then put in place, which cannot fail.
class TPreparedTexts {
  public:
    TPreparedTexts(const TStringListEx& list,
                   const std::vector<std::pair<int, std::string_view>>& values) {
        if (values.empty()) return;
        BeforeGrowth(TGrowth::NewValue);
        texts_.reserve(values.size());
        for (const auto& [i, v] : values)
            if (i >= 0 && i < list.Count()) texts_.emplace_back(i, list.ValueText(i, v));
    }
    void PutInPlace(TStringListEx& list) noexcept {
        for (auto& [i, text] : texts_)
            list.PutValueText(i, text);
    }

  private:
    std::vector<std::pair<int, std::string>> texts_;
};

std::vector<std::pair<int, std::string_view>> Views(const TValueChanges& changes) {
    std::vector<std::pair<int, std::string_view>> v;
    v.reserve(changes.Size());
    for (const auto& [i, value] : changes.Values())
        v.emplace_back(i, value);
    return v;
}

} // namespace

void TValueChanges::Set(int entry, std::string value) {
    if (entry < 0) return;
    const auto e = static_cast<std::size_t>(entry);
    if (e >= at_.size()) at_.resize(std::max(e + 1, at_.size() * 2), -1);
    if (at_[e] >= 0) {
        values_[static_cast<std::size_t>(at_[e])].second = std::move(value);
        return;
    }
    values_.emplace_back(entry, std::move(value));
    at_[e] = static_cast<int>(values_.size() - 1);
}

const std::string* TValueChanges::Find(int entry) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= at_.size() ||
        at_[static_cast<std::size_t>(entry)] < 0)
        return nullptr;
    return &values_[static_cast<std::size_t>(at_[static_cast<std::size_t>(entry)])].second;
}

void StoreValues(TStringListEx& list, const TValueChanges& changes) {
    TPreparedTexts texts(list, Views(changes));
    texts.PutInPlace(list);
}

const std::vector<TValueChange>& TEditHistory::Store(TStringListEx& list,
                                                     const TValueChanges& changes) {
    std::vector<TValueChange> step;
    step.reserve(changes.Size());
    for (const auto& [i, value] : changes.Values()) {
        if (i < 0 || i >= list.Count()) continue;
        std::string before = list.EntryValue(i);
        if (TrimControls(before) != TrimControls(value)) step.push_back({i, std::move(before), value});
    }
    TPreparedTexts texts(list, Views(changes));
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
    std::vector<std::pair<int, std::string_view>> values;
    values.reserve(step.size());
    if (undo)
        for (auto it = step.rbegin(); it != step.rend(); ++it)
            values.emplace_back(it->Entry, it->Before);
    else
        for (const TValueChange& c : step)
            values.emplace_back(c.Entry, c.After);
    TPreparedTexts texts(list, values);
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
