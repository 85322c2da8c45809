#include "data/EditHistory.h"

#include "toolkit/Trim.h"

namespace knv {

void TEditStep::Note(int entry) {
    if (entry < 0 || entry >= list_.Count()) return;
    const auto at = static_cast<std::size_t>(entry);
    if (at >= noted_.size()) noted_.resize(static_cast<std::size_t>(list_.Count()));
    if (noted_[at]) return;
    changes_.push_back({entry, list_.EntryValue(entry), {}});
    noted_[at] = true;
}

std::vector<TValueChange> TEditStep::Take() {
    std::vector<TValueChange> kept;
    kept.reserve(changes_.size());
    for (TValueChange& c : changes_) {
        if (c.Entry >= list_.Count()) continue;
        c.After = list_.EntryValue(c.Entry);
        if (TrimControls(c.Before) != TrimControls(c.After)) kept.push_back(std::move(c));
    }
    changes_.clear();
    noted_.clear();
    return kept;
}

void TEditHistory::Add(std::vector<TValueChange> step) {
    if (step.empty()) return;
    undo_.push_back(std::move(step));
    redo_.clear();
}

const std::vector<TValueChange>& TEditHistory::Undo(TStringListEx& list) {
    if (undo_.empty()) return none_;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    // Backwards, so that an entry noted twice would end as it was first.
    const std::vector<TValueChange>& step = redo_.back();
    for (auto it = step.rbegin(); it != step.rend(); ++it)
        if (it->Entry < list.Count()) list.SetEntryValue(it->Entry, it->Before);
    return step;
}

const std::vector<TValueChange>& TEditHistory::Redo(TStringListEx& list) {
    if (redo_.empty()) return none_;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    const std::vector<TValueChange>& step = undo_.back();
    for (const TValueChange& c : step)
        if (c.Entry < list.Count()) list.SetEntryValue(c.Entry, c.After);
    return step;
}

void TEditHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

} // namespace knv
