// The counted list of distinct source texts.
#include "data/StringListEx.h"

#include <algorithm>
#include <cstring>

#include "toolkit/Collation.h"

namespace knv {

TStringListEx::TStringListEx() {
    SetNameValueSeparator(ValueSeparator);
}

int TStringListEx::AddCounted(std::string text) {
    if (!Sorted()) {
        InsertItem(Count(), std::move(text), 1);
        return Count() - 1;
    }
    int index = 0;
    if (Find(text, index)) {
        if (Duplicates() == TDuplicates::dupIgnore) {
            ++items_[static_cast<std::size_t>(index)].object;
            return index;
        }
        if (Duplicates() == TDuplicates::dupError) Error("String list does not allow duplicates");
    }
    InsertItem(index, std::move(text), 1);
    return index;
}

void TStringListEx::AddCountedMany(std::span<const std::string> texts,
                                   std::span<const std::int32_t> counts) {
    if (!(Sorted() && Duplicates() == TDuplicates::dupIgnore && Count() == 0)) {
        for (std::size_t k = 0; k < texts.size(); ++k)
            for (std::int32_t c = 0; c < counts[k]; ++c)
                AddCounted(texts[k]);
        return;
    }
    // Texts with equal keys compare equal, so they share one entry named by the first of them;
    // the entries then stand in key order, which is the comparison's order.
    struct TGroup {
        std::string key;
        std::size_t first;
        std::int64_t count;
    };
    std::vector<TGroup> groups;
    std::unordered_map<std::string_view, std::size_t> byKey;
    groups.reserve(texts.size());
    byKey.reserve(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (counts[k] <= 0) continue;
        std::string key = LocaleSortKey(texts[k], CaseSensitive());
        auto it = byKey.find(key);
        if (it != byKey.end()) {
            groups[it->second].count += counts[k];
            continue;
        }
        groups.push_back(TGroup{std::move(key), k, counts[k]});
        byKey.emplace(groups.back().key, groups.size() - 1);
    }
    byKey.clear();
    // Order by the first eight key bytes first: most comparisons are then one integer compare.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    order.reserve(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        unsigned char head[8] = {};
        std::memcpy(head, groups[g].key.data(), std::min<std::size_t>(8, groups[g].key.size()));
        std::uint64_t prefix = 0;
        for (unsigned char b : head)
            prefix = (prefix << 8) | b;
        order.emplace_back(prefix, static_cast<std::uint32_t>(g));
    }
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return groups[a.second].key < groups[b.second].key;
    });
    items_.reserve(groups.size());
    for (const auto& o : order) {
        const TGroup& g = groups[o.second];
        items_.push_back(TEntry{texts[g.first], static_cast<std::intptr_t>(g.count)});
    }
    EntriesChanged();
}

std::string TStringListEx::EntryName(int i) const {
    const std::string& text = Strings(i);
    std::size_t sep = text.find(NameValueSeparator());
    return sep == std::string::npos ? std::string() : text.substr(0, sep);
}

std::string TStringListEx::EntryValue(int i) const {
    const std::string& text = Strings(i);
    std::size_t skip = EntryName(i).size() + 1;
    return text.size() <= skip ? std::string() : text.substr(skip);
}

std::string TStringListEx::NameKey(std::string_view name) const {
    return LocaleSortKey(name, CaseSensitive());
}

void TStringListEx::BuildNameIndex() const {
    nameIndex_.clear();
    for (int i = 0; i < Count(); ++i) {
        const std::string& text = items_[static_cast<std::size_t>(i)].text;
        std::size_t sep = text.find(NameValueSeparator());
        if (sep == std::string::npos) continue;
        nameIndex_[NameKey(std::string_view(text).substr(0, sep))].push_back(i);
    }
    nameIndexValid_ = true;
}

int TStringListEx::FindName(std::string_view name) const {
    if (!nameIndexValid_) BuildNameIndex();
    auto it = nameIndex_.find(NameKey(name));
    return it == nameIndex_.end() || it->second.empty() ? -1 : it->second.front();
}

void TStringListEx::EntriesChanged() {
    nameIndexValid_ = false;
    nameIndex_.clear();
}

void TStringListEx::EntryTextChanged(int i, const std::string& oldText) {
    if (!nameIndexValid_) return;
    const std::string& text = items_[static_cast<std::size_t>(i)].text;
    std::size_t oldSep = oldText.find(NameValueSeparator());
    if (oldSep != std::string::npos) {
        auto it = nameIndex_.find(NameKey(std::string_view(oldText).substr(0, oldSep)));
        if (it != nameIndex_.end()) std::erase(it->second, i);
    }
    std::size_t sep = text.find(NameValueSeparator());
    if (sep != std::string::npos) {
        auto& entries = nameIndex_[NameKey(std::string_view(text).substr(0, sep))];
        entries.insert(std::lower_bound(entries.begin(), entries.end(), i), i);
    }
}

void TStringListEx::SetEntryText(int i, std::string text) {
    SetStrings(i, std::move(text));
}

void TStringListEx::StoreValue(std::string_view name, std::string_view value) {
    // Refused before anything changes, so that a refused call leaves the list as it was.
    if (Sorted()) Error("Operation not allowed on sorted list");
    int i = FindName(name);
    if (value.empty()) {
        if (i != -1) Delete(i);
        return;
    }
    if (i == -1) {
        InsertItem(Count(), std::string(), 0);
        i = Count() - 1;
    }
    std::string text;
    text.reserve(name.size() + 1 + value.size());
    text.append(name).push_back(NameValueSeparator());
    text.append(value);
    SetEntryText(i, std::move(text));
}

} // namespace knv
