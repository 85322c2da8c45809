// The toolkit's string list.
#include "data/StringList.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "system/Collation.h"

namespace knv {

// Keeps entries of text and integer in one vector, appended in order while unsorted and placed by
// binary search while sorted. Sorting and searching both go through the virtual CompareStrings, so
// they agree on order as long as it reads the same settings. Index checks throw before anything is
// changed, and changes to texts or positions end in a virtual hook where a derived list can update
// what it computes from the entries.
void TStringList::Error(const char* fmt, int arg) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, arg);
    throw EStringListError(text);
}

void TStringList::CheckIndex(int i) const {
    if (i < 0 || i >= Count()) Error("List index out of bounds (%d)", i);
}

const std::string& TStringList::Strings(int i) const {
    CheckIndex(i);
    return items_[static_cast<std::size_t>(i)].text;
}

std::intptr_t TStringList::Objects(int i) const {
    CheckIndex(i);
    return items_[static_cast<std::size_t>(i)].object;
}

void TStringList::SetObject(int i, std::intptr_t value) {
    CheckIndex(i);
    items_[static_cast<std::size_t>(i)].object = value;
}

void TStringList::SetStrings(int i, std::string text) {
    ReplaceText(i, std::move(text), -1);
}

void TStringList::ReplaceText(int i, std::string text, std::int32_t nameLength) {
    if (sorted_) Error("Operation not allowed on sorted list");
    CheckIndex(i);
    TEntry& e = items_[static_cast<std::size_t>(i)];
    // The old text is moved out, not copied, so the hook can compare old and new once the entry
    // already holds the new value.
    const TEntry old{std::move(e.text), e.object, e.nameLength};
    e.text = std::move(text);
    e.nameLength = nameLength;
    EntryTextChanged(i, old);
}

std::size_t TStringList::NameEnd(const TEntry& e) const {
    // An explicit length wins over the separator: "a=b=c" with length 3 has the name "a=b", while
    // with -1 the name ends at 1.
    if (e.nameLength >= 0) return static_cast<std::size_t>(e.nameLength);
    return e.text.find(separator_);
}

int TStringList::AddObject(std::string text, std::intptr_t object) {
    int index = Count();
    if (sorted_) {
        if (Find(text, index)) {
            // The existing entry stays as it was; the object passed in is dropped.
            if (duplicates_ == TDuplicates::dupIgnore) return index;
            if (duplicates_ == TDuplicates::dupError)
                Error("String list does not allow duplicates");
        }
    }
    InsertItem(index, std::move(text), object);
    return index;
}

void TStringList::Insert(int i, std::string text, std::intptr_t object) {
    if (sorted_) Error("Operation not allowed on sorted list");
    // Count() itself is allowed here and appends, which CheckIndex would refuse.
    if (i < 0 || i > Count()) Error("List index out of bounds (%d)", i);
    InsertItem(i, std::move(text), object);
}

void TStringList::InsertItem(int i, std::string text, std::intptr_t object,
                             std::int32_t nameLength) {
    items_.insert(items_.begin() + i, TEntry{std::move(text), object, nameLength});
    EntriesChanged();
}

void TStringList::Delete(int i) {
    CheckIndex(i);
    items_.erase(items_.begin() + i);
    EntriesChanged();
}

void TStringList::Clear() {
    // The entries' room goes too: a list emptied after a load that ran out of memory holds none.
    decltype(items_)().swap(items_);
    EntriesChanged();
}

std::vector<TStringList::TSavedText> TStringList::SaveTexts() const {
    std::vector<TSavedText> saved;
    saved.reserve(items_.size());
    for (const TEntry& e : items_)
        saved.push_back(TSavedText{e.text, e.nameLength});
    return saved;
}

void TStringList::RestoreTexts(std::vector<TSavedText>& saved) noexcept {
    for (std::size_t i = 0; i < items_.size() && i < saved.size(); ++i) {
        // Swapping allocates nothing, and leaves the replaced texts in saved. Objects are not
        // restored.
        items_[i].text.swap(saved[i].text);
        items_[i].nameLength = saved[i].nameLength;
    }
    EntriesChanged();
}

void TStringList::SetSorted(bool on) {
    if (on == sorted_) return;
    // Sorting comes before the flag is set, so a sort that throws does not leave the list marked
    // as sorted.
    if (on) Sort();
    sorted_ = on;
}

void TStringList::SetCaseSensitive(bool on) {
    if (on == caseSensitive_) return;
    // Must be set before Sort, whose comparison reads it.
    caseSensitive_ = on;
    if (sorted_)
        Sort();
    else
        EntriesChanged();
}

void TStringList::Sort() {
    // Stable, so entries that compare equal keep their relative order; none are merged, whatever
    // the duplicates policy.
    std::stable_sort(items_.begin(), items_.end(), [this](const TEntry& a, const TEntry& b) {
        return CompareStrings(a.text, b.text) < 0;
    });
    EntriesChanged();
}

bool TStringList::Find(std::string_view text, int& index) const {
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, text);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // Setting low to mid ends the loop at this match. With dupAccept the search goes
                // on to the left, to the first equal entry: for "b" in a, b, b, c it matches at 1,
                // then tries 0 and ends with index 1. A new duplicate therefore goes in before its
                // equals.
                if (duplicates_ != TDuplicates::dupAccept) low = mid;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return CompareLocale(a, b, caseSensitive_);
}

} // namespace knv
