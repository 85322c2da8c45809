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
    return AddCountedEntry(std::move(text), -1);
}

int TStringListEx::AddCountedName(const std::string& name) {
    std::string text = name;
    text.push_back(NameValueSeparator());
    return AddCountedEntry(std::move(text), static_cast<std::int32_t>(name.size()));
}

int TStringListEx::AddCountedEntry(std::string text, std::int32_t nameLength) {
    if (!Sorted()) {
        InsertItem(Count(), std::move(text), 1, nameLength);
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
    InsertItem(index, std::move(text), 1, nameLength);
    return index;
}

namespace {

// A text's sort key, by its place in one shared buffer, with the eight key bytes that the sort
// compares at the current depth.
struct TKeyed {
    std::uint64_t chunk;
    std::uint32_t tail; // key bytes left from the depth: 0 to 8, or 9 for more than 8
    std::uint32_t text;
    std::size_t at;
    std::size_t size;
    std::int64_t count; // of the text and of those found equal to it before keys were made
};

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::uint64_t FoldedHash(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(FoldAscii(c))) * 0x100000001B3ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

bool FoldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool SameKey(const std::string& arena, const TKeyed& a, const TKeyed& b) {
    return a.size == b.size && std::memcmp(arena.data() + a.at, arena.data() + b.at, a.size) == 0;
}

// Orders [from, to) by key bytes from depth on, ties by text index. Sort keys of similar texts
// share long prefixes; comparing eight bytes at a time, held next to the index, keeps each
// comparison one integer compare instead of a walk through both keys.
void SortByKey(const std::string& arena, std::vector<TKeyed>& keyed, std::size_t from,
               std::size_t to, std::size_t depth) {
    if (to - from < 2) return;
    for (std::size_t i = from; i < to; ++i) {
        TKeyed& k = keyed[i];
        std::size_t left = k.size > depth ? k.size - depth : 0;
        unsigned char bytes[8] = {};
        std::memcpy(bytes, arena.data() + k.at + std::min(depth, k.size),
                    std::min<std::size_t>(left, 8));
        std::uint64_t chunk = 0;
        for (unsigned char b : bytes)
            chunk = (chunk << 8) | b;
        k.chunk = chunk;
        k.tail = static_cast<std::uint32_t>(std::min<std::size_t>(left, 9));
    }
    std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(from),
              keyed.begin() + static_cast<std::ptrdiff_t>(to),
              [](const TKeyed& a, const TKeyed& b) {
                  if (a.chunk != b.chunk) return a.chunk < b.chunk;
                  if (a.tail != b.tail) return a.tail < b.tail;
                  return a.text < b.text;
              });
    for (std::size_t run = from; run < to;) {
        std::size_t end = run + 1;
        while (end < to && keyed[end].chunk == keyed[run].chunk &&
               keyed[end].tail == keyed[run].tail)
            ++end;
        // Equal chunks that end the key are equal keys, already in text order.
        if (keyed[run].tail == 9) SortByKey(arena, keyed, run, end, depth + 8);
        run = end;
    }
}

} // namespace

void TStringListEx::AddCountedMany(std::span<const std::string> texts,
                                   std::span<const std::int32_t> counts) {
    AddCountedBulk(texts, counts, false);
}

void TStringListEx::AddCountedNames(std::span<const std::string> names,
                                    std::span<const std::int32_t> counts) {
    std::vector<std::string> texts;
    texts.reserve(names.size());
    for (const std::string& n : names) {
        std::string t;
        t.reserve(n.size() + 1);
        t.append(n).push_back(NameValueSeparator());
        texts.push_back(std::move(t));
    }
    AddCountedBulk(texts, counts, true);
}

// With lastByteEndsName each text is a name followed by one separator, and the entry is named
// by all of the text before that last byte.
void TStringListEx::AddCountedBulk(std::span<const std::string> texts,
                                   std::span<const std::int32_t> counts, bool lastByteEndsName) {
    auto nameLength = [&](const std::string& t) {
        return lastByteEndsName ? static_cast<std::int32_t>(t.size()) - 1 : -1;
    };
    if (!(Sorted() && Duplicates() == TDuplicates::dupIgnore && Count() == 0)) {
        for (std::size_t k = 0; k < texts.size(); ++k)
            for (std::int32_t c = 0; c < counts[k]; ++c)
                AddCountedEntry(texts[k], nameLength(texts[k]));
        return;
    }
    // Texts with equal keys compare equal, so they share one entry named by the first of them;
    // the entries then stand in key order, which is the comparison's order. Texts that differ
    // only in the case of ASCII letters nearly always compare equal, and checking that against
    // the first of them costs far less than a key; one that does not (a locale may tell I from i)
    // gets a key of its own.
    std::string arena;
    arena.reserve(texts.size() * 48);
    std::vector<TKeyed> keyed;
    keyed.reserve(texts.size());
    const bool fold = !CaseSensitive();
    std::size_t capacity = 16;
    while (capacity < texts.size() * 2)
        capacity *= 2;
    // Index into keyed of the first text of each ASCII case-folded spelling, or -1.
    std::vector<std::int32_t> firstOfFold(fold ? capacity : 0, -1);
    // True when text k compared equal to the first text of its folded spelling and was counted
    // there; otherwise slot is where a new first text of that spelling goes, if any.
    auto countedWithFirst = [&](std::size_t k, std::int32_t*& slot) {
        std::size_t mask = capacity - 1;
        for (std::size_t at = static_cast<std::size_t>(FoldedHash(texts[k])) & mask;;
             at = (at + 1) & mask) {
            std::int32_t f = firstOfFold[at];
            if (f < 0) {
                slot = &firstOfFold[at];
                return false;
            }
            TKeyed& first = keyed[static_cast<std::size_t>(f)];
            if (!FoldedEqual(texts[first.text], texts[k])) continue;
            if (CompareLocale(texts[first.text], texts[k], CaseSensitive()) != 0) return false;
            first.count += counts[k];
            return true;
        }
    };
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (counts[k] <= 0) continue;
        std::int32_t* slot = nullptr;
        if (fold && countedWithFirst(k, slot)) continue;
        std::size_t at = arena.size();
        arena += LocaleSortKey(texts[k], CaseSensitive());
        if (slot) *slot = static_cast<std::int32_t>(keyed.size());
        keyed.push_back(
            TKeyed{0, 0, static_cast<std::uint32_t>(k), at, arena.size() - at, counts[k]});
    }
    SortByKey(arena, keyed, 0, keyed.size(), 0);
    items_.reserve(keyed.size());
    for (std::size_t g = 0; g < keyed.size();) {
        // A run of equal keys: the texts appear in it in their given order.
        std::size_t end = g + 1;
        std::int64_t count = keyed[g].count;
        while (end < keyed.size() && SameKey(arena, keyed[g], keyed[end]))
            count += keyed[end++].count;
        const std::string& text = texts[keyed[g].text];
        items_.push_back(TEntry{text, static_cast<std::intptr_t>(count), nameLength(text)});
        g = end;
    }
    EntriesChanged();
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
    value = std::string_view(e.text).substr(end + 1);
    return true;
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
        const TEntry& e = items_[static_cast<std::size_t>(i)];
        std::size_t end = NameEnd(e);
        if (end == std::string::npos) continue;
        nameIndex_[NameKey(std::string_view(e.text).substr(0, end))].push_back(i);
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

void TStringListEx::EntryTextChanged(int i, const TEntry& old) {
    if (!nameIndexValid_) return;
    const TEntry& e = items_[static_cast<std::size_t>(i)];
    std::size_t oldEnd = NameEnd(old);
    if (oldEnd != std::string::npos) {
        auto it = nameIndex_.find(NameKey(std::string_view(old.text).substr(0, oldEnd)));
        if (it != nameIndex_.end()) std::erase(it->second, i);
    }
    std::size_t end = NameEnd(e);
    if (end != std::string::npos) {
        auto& entries = nameIndex_[NameKey(std::string_view(e.text).substr(0, end))];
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
    // The name written is the name given, even where it holds the separator itself.
    ReplaceText(i, std::move(text), static_cast<std::int32_t>(name.size()));
}

} // namespace knv
