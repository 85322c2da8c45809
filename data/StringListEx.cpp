// The counted list of distinct source texts.
#include "data/StringListEx.h"

#include <algorithm>
#include <cstring>

#include "data/LocaleGroups.h"
#include "system/Collation.h"
#include "system/Memory.h"

namespace knv {

// Keeps entries of name, separator and value whose integer slot counts repeats. Both counting
// adders meet in one routine that finds the entry and raises its count, or inserts a new one; bulk
// groups skip that search and rely on the caller's order. Spellings that compare equal but differ
// in bytes become notes in one shared byte block, and a spelling query splits an entry's count
// among them. Lookups by name use an index built on demand, which the two change hooks drop or
// patch. Storing a value under a name is refused while the list is sorted.
TStringListEx::TStringListEx() {
    SetNameValueSeparator(ValueSeparator);
}

int TStringListEx::AddCounted(std::string text) {
    return AddCountedEntry(std::move(text), -1);
}

int TStringListEx::AddCountedName(const std::string& name) {
    std::string text = name;
    text.push_back(NameValueSeparator());
    // The length marks where the name ends even if it holds the separator: for "a", separator, "b"
    // it is 3, where a search would stop at 1.
    return AddCountedEntry(std::move(text), static_cast<std::int32_t>(name.size()));
}

// A nameLength of -1 means the name ends at the first separator. An unsorted list is not searched,
// so a repeat there becomes another entry with count 1.
int TStringListEx::AddCountedEntry(std::string text, std::int32_t nameLength) {
    if (!Sorted()) {
        InsertItem(Count(), std::move(text), 1, nameLength);
        return Count() - 1;
    }
    int index = 0;
    if (Find(text, index)) {
        if (Duplicates() == TDuplicates::dupIgnore) {
            TEntry& e = items_[static_cast<std::size_t>(index)];
            const std::string_view name = std::string_view(e.text).substr(0, NameEnd(e));
            const std::size_t end = nameLength >= 0 ? static_cast<std::size_t>(nameLength)
                                                    : text.find(NameValueSeparator());
            const std::string_view counted = std::string_view(text).substr(0, end);
            // Find matches by the list's comparison, so the bytes may still differ. With "Anna"
            // counted three times and then "anna" twice, the entry's count is 5 and the note for
            // "anna" holds 2.
            if (counted != name) {
                // The size before the push is the index the new note will get. AddVariant surely
                // pushes one here, as its test for equal texts has already failed.
                const auto [note, added] =
                    variantTexts_.try_emplace(std::string(counted), variants_.size());
                if (added)
                    AddVariant(counted, name);
                else
                    ++variants_[note->second].records;
            }
            ++e.object;
            return index;
        }
        if (Duplicates() == TDuplicates::dupError) Error("String list does not allow duplicates");
    }
    // Find left index at the place that keeps the list in order.
    InsertItem(index, std::move(text), 1, nameLength);
    return index;
}

bool TStringListEx::TakesGroups() const {
    return Sorted() && Duplicates() == TDuplicates::dupIgnore && Count() == 0;
}

void TStringListEx::AddNameGroups(const TTextSource& names, std::span<const TLocaleGroup> groups,
                                  std::size_t expected) {
    // The first run needs an empty list; later runs pass through onlyNameGroups_, which other
    // changes to the entries clear.
    if (!TakesGroups() && !(onlyNameGroups_ && Sorted() && Duplicates() == TDuplicates::dupIgnore))
        Error("Operation needs an empty sorted list");
    if (items_.capacity() < items_.size() + groups.size()) {
        BeforeGrowth(TGrowth::SourceEntries);
        // With 1000 expected and runs of 200, the first run makes room for all five. The larger of
        // the two sizes is taken, so an expected of 0 or one too small still fits this run.
        items_.reserve(std::max(items_.size() + groups.size(), expected));
    }
    // The groups come in the comparison's order, their names from all over the source.
    constexpr std::size_t Ahead = 8;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i + Ahead < groups.size()) names.Prefetch(groups[i + Ahead].first);
        const TLocaleGroup& g = groups[i];
        const std::string_view name = names.TextAt(g.first);
        std::string text;
        text.reserve(name.size() + 1);
        text.append(name).push_back(NameValueSeparator());
        // Appended without a search, so the groups must already be in list order and follow the
        // entries of earlier runs.
        items_.push_back(TEntry{std::move(text), static_cast<std::intptr_t>(g.count),
                                static_cast<std::int32_t>(name.size())});
    }
    // This hook clears onlyNameGroups_, so the flag is set after it; the other way round the next
    // run would be refused. It also resets the group mark, so a mark has to be set after the last
    // run.
    EntriesChanged();
    onlyNameGroups_ = true;
}

// The entry's count is not touched here: records must already be part of it, because Spellings
// subtracts them from it.
void TStringListEx::AddVariant(std::string_view text, std::string_view name, std::int64_t records) {
    if (text == name) return;
    BeforeGrowth(TGrowth::SourceEntries);
    // Bytes appended without their note (when the note finds no room) are never read.
    const auto at = static_cast<std::uint32_t>(variantBytes_.size());
    // The text goes first and its name right behind. With 10 bytes in the block, "anna" under
    // "Anna" puts the text at 10 and the name at 14.
    variantBytes_.append(text).append(name);
    variants_.push_back({at, static_cast<std::uint32_t>(text.size()),
                         at + static_cast<std::uint32_t>(text.size()),
                         static_cast<std::uint32_t>(name.size()), records});
}

std::vector<TSpelling> TStringListEx::Spellings(int i) const {
    const TEntryParts entry(*this, i);
    // Notes are only appended or all cleared, so comparing sizes is enough to see a stale index. A
    // raised record count needs no rebuild, as the index holds note numbers and not counts.
    if (variantsIndexed_ != variants_.size()) {
        variantsOfName_.clear();
        for (std::uint32_t k = 0; k < variants_.size(); ++k) {
            const TVariant& v = variants_[k];
            variantsOfName_[variantBytes_.substr(v.name, v.nameLength)].push_back(k);
        }
        variantsIndexed_ = variants_.size();
    }
    // The name starts with the entry's whole count, and each note's records are taken off it
    // below: 5 with a note of 2 leaves 3.
    std::vector<TSpelling> out(1, TSpelling{std::string(entry.Name()), CountOf(i)});
    const auto it = variantsOfName_.find(std::string(entry.Name()));
    if (it == variantsOfName_.end()) return out;
    for (std::uint32_t k : it->second) {
        const TVariant& v = variants_[k];
        out.push_back({variantBytes_.substr(v.text, v.textLength), v.records});
        out.front().Records -= v.records;
    }
    // A name counted by none of its own records (a list filled by other means) is no spelling.
    if (out.front().Records <= 0) out.erase(out.begin());
    return out;
}

std::unordered_map<std::string, std::string> TStringListEx::Variants() const {
    std::unordered_map<std::string, std::string> all;
    ForEachVariant([&](std::string_view text, std::string_view name) {
        // If a text was noted twice, the first name stays.
        all.try_emplace(std::string(text), name);
    });
    return all;
}

std::string TStringListEx::EntryName(int i) const {
    CheckIndex(i);
    const TEntry& e = items_[static_cast<std::size_t>(i)];
    std::size_t end = NameEnd(e);
    return end == std::string::npos ? std::string() : e.text.substr(0, end);
}

bool TStringListEx::EntryParts(int i, std::string_view& name, std::string_view& value) const {
    CheckIndex(i);
    const TEntry& e = items_[static_cast<std::size_t>(i)];
    const std::size_t end = NameEnd(e);
    if (end == std::string::npos) {
        name = value = {};
        return false;
    }
    name = std::string_view(e.text).substr(0, end);
    // For an entry that ends in its separator, end + 1 equals the text's size, which substr
    // accepts and answers with an empty view.
    value = std::string_view(e.text).substr(end + 1);
    return true;
}

std::string TStringListEx::EntryValue(int i) const {
    const std::string& text = Strings(i);
    std::size_t skip = EntryName(i).size() + 1;
    return text.size() <= skip ? std::string() : text.substr(skip);
}

// Building, searching and patching the index all take their keys from here, so that they agree on
// which names are equal.
std::string TStringListEx::NameKey(std::string_view name) const {
    return LocaleSortKey(name, CaseSensitive());
}

void TStringListEx::BuildNameIndex() const {
    nameIndex_.clear();
    // Going upwards leaves each key's positions ascending, which lets FindName take the front one
    // as the first entry.
    for (int i = 0; i < Count(); ++i) {
        const TEntry& e = items_[static_cast<std::size_t>(i)];
        std::size_t end = NameEnd(e);
        if (end == std::string::npos) continue;
        nameIndex_[NameKey(std::string_view(e.text).substr(0, end))].push_back(i);
    }
    // Set last, so that a build cut short by an exception is made again on the next lookup.
    nameIndexValid_ = true;
}

int TStringListEx::FindName(std::string_view name) const {
    if (!nameIndexValid_) BuildNameIndex();
    auto it = nameIndex_.find(NameKey(name));
    // A key can be left with no positions after EntryTextChanged has moved its last entry away,
    // hence the test for empty.
    return it == nameIndex_.end() || it->second.empty() ? -1 : it->second.front();
}

void TStringListEx::EntriesChanged() {
    // Notes outlive single removals and go only with the last entry.
    if (items_.empty()) {
        variants_.clear();
        variantBytes_.clear();
        variantTexts_.clear();
        variantsOfName_.clear();
        variantsIndexed_ = 0;
    }
    // Positions may have shifted, so the index is dropped whole rather than patched.
    nameIndexValid_ = false;
    nameIndex_.clear();
    onlyNameGroups_ = false;
    groupMark_ = 0;
}

void TStringListEx::EntryTextChanged(int i, const TEntry& old) {
    onlyNameGroups_ = false;
    const TEntry& e = items_[static_cast<std::size_t>(i)];
    std::size_t oldEnd = NameEnd(old);
    // A new value under the same name (the common change) leaves the index as it is.
    if (oldEnd != std::string::npos && NameEnd(e) == oldEnd &&
        std::string_view(old.text).substr(0, oldEnd) == std::string_view(e.text).substr(0, oldEnd))
        return;
    // Reached only when the name changed or a separator is missing, so a mere new value keeps the
    // group mark.
    groupMark_ = 0;
    if (!nameIndexValid_) return;
    // A new name moves the entry in the index; without the memory for it, the index is made
    // again on the next lookup, so that a text put in place never fails.
    try {
        if (oldEnd != std::string::npos) {
            auto it = nameIndex_.find(NameKey(std::string_view(old.text).substr(0, oldEnd)));
            if (it != nameIndex_.end()) std::erase(it->second, i);
        }
        std::size_t end = NameEnd(e);
        if (end != std::string::npos) {
            auto& entries = nameIndex_[NameKey(std::string_view(e.text).substr(0, end))];
            // Inserted in place to keep the positions ascending: 5 put into 2, 7 gives 2, 5, 7.
            entries.insert(std::lower_bound(entries.begin(), entries.end(), i), i);
        }
    } catch (...) {
        nameIndexValid_ = false;
        nameIndex_.clear();
    }
}

void TStringListEx::SetEntryText(int i, std::string text) {
    SetStrings(i, std::move(text));
}

void TStringListEx::StoreValue(std::string_view name, std::string_view value) {
    // Refused before anything changes, so that a refused call leaves the list as it was.
    if (Sorted()) Error("Operation not allowed on sorted list");
    int i = FindName(name);
    // An empty value removes the first entry of that name, or does nothing if there is none.
    if (value.empty()) {
        if (i != -1) Delete(i);
        return;
    }
    if (i == -1) {
        // A new entry starts empty with count 0, as storing a value counts no record; the text is
        // then put in by the same replacement as for an existing entry.
        InsertItem(Count(), std::string(), 0);
        i = Count() - 1;
    }
    std::string text;
    text.reserve(name.size() + 1 + value.size());
    text.append(name).push_back(NameValueSeparator());
    text.append(value);
    // The name written is the name given, even where it holds the separator itself.
    ReplaceText(i, std::move(text), static_cast<std::int32_t>(name.size()));
}

void TStringListEx::SetEntryValue(int i, std::string_view value) {
    std::string text = ValueText(i, value);
    PutValueText(i, text);
}

std::string TStringListEx::ValueText(int i, std::string_view value) const {
    if (Sorted()) Error("Operation not allowed on sorted list");
    CheckIndex(i);
    const TEntry& e = items_[static_cast<std::size_t>(i)];
    std::size_t end = NameEnd(e);
    // Without a separator the whole text becomes the name: "abc" given "x" turns into "abc",
    // separator, "x".
    if (end == std::string::npos) end = e.text.size();
    std::string text;
    text.reserve(end + 1 + value.size());
    text.append(e.text, 0, end).push_back(NameValueSeparator());
    text.append(value);
    return text;
}

// The index is not checked here, so i must be the entry that ValueText made the text for,
// unchanged since.
void TStringListEx::PutValueText(int i, std::string& text) noexcept {
    const TEntry& e = items_[static_cast<std::size_t>(i)];
    // A stored name length is passed on, so a name that holds the separator stays whole under its
    // new value.
    ReplaceText(i, std::move(text), e.nameLength >= 0 ? e.nameLength : -1);
}

} // namespace knv
