// The counted list of distinct source texts: a string list whose integer slot counts repeats
// and whose entry text is name, ValueSeparator, value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/LocaleGroups.h"
#include "data/StringList.h"

namespace knv {

constexpr char ValueSeparator = '\x03';

// One exact spelling of an entry and the records that carry it.
struct TSpelling {
    std::string Text;
    std::int64_t Records = 0;
};

class TStringListEx : public TStringList {
  public:
    TStringListEx();

    // Sorted: count a repeat or insert a new text in order; unsorted: append. Returns the index.
    int AddCounted(std::string text);
    // AddCounted of name and ValueSeparator, the entry named by the whole of `name` even where
    // it holds the separator itself: a source text is its own entry's name, whatever its bytes.
    int AddCountedName(const std::string& name);
    // An empty sorted list that counts repeats: the list that names are grouped for in bulk.
    bool TakesGroups() const;
    // Into the list that TakesGroups: an entry for each group, named by names.TextAt(group.first)
    // and counting group.count. For the groups a TLocaleGrouper makes of the names with this
    // list's case rule (CaseSensitive) and its separator as suffix, the list ends as calling
    // AddCountedName for each name, as many times as its count, leaves it. The groups may come
    // a run at a time, in order: the list takes more of them as long as no entry has been added,
    // removed or given another text by other means since the last run. `expected`, the number of
    // groups there may be in all, makes room for them at the first run.
    void AddNameGroups(const TTextSource& names, std::span<const TLocaleGroup> groups,
                       std::size_t expected = 0);
    // Notes that `text` was counted under the entry named `name`, which it equals by the list's
    // comparison in other bytes (letter case, say). The records that carry it are that entry's
    // as much as those that carry its name; the notes go when the list is emptied. A text is
    // noted once, with the records that carry it: the caller gives each text once (a load's
    // distinct texts do).
    void AddVariant(std::string_view text, std::string_view name, std::int64_t records = 1);
    std::size_t VariantCount() const { return variants_.size(); }
    // f(text, name) for every text noted, in the order noted.
    template <class F> void ForEachVariant(F&& f) const {
        for (const TVariant& v : variants_)
            f(std::string_view(variantBytes_).substr(v.text, v.textLength),
              std::string_view(variantBytes_).substr(v.name, v.nameLength));
    }
    // Every text noted -> its name.
    std::unordered_map<std::string, std::string> Variants() const;
    // The exact spellings of entry i with their records: its name (the records its count holds
    // beyond those of the others), then the texts noted under it, in the order noted.
    std::vector<TSpelling> Spellings(int i) const;

    // The mark of the load that filled the list with its groups, in the load's order and with
    // the load's names, or 0 once an entry was added, removed, moved or renamed since.
    std::uint64_t GroupMark() const { return groupMark_; }
    void MarkGroups(std::uint64_t mark) { groupMark_ = mark; }

    std::int32_t CountOf(int i) const { return static_cast<std::int32_t>(Objects(i)); }
    std::string EntryName(int i) const;
    std::string EntryValue(int i) const;
    // Entry i's name and value in place; false (and both empty) when it has no separator.
    bool EntryParts(int i, std::string_view& name, std::string_view& value) const;
    // The first entry, in list order, that holds a separator and whose name compares equal.
    int FindName(std::string_view name) const;
    void SetEntryText(int i, std::string text);
    void StoreValue(std::string_view name, std::string_view value);
    // Entry i's value replaced, its name kept exactly (an entry without a separator gets one).
    void SetEntryValue(int i, std::string_view value);
    // SetEntryValue in two halves: the entry's whole new text made (which may run out of
    // memory), then put in place, taking text over. The second allocates nothing for an entry
    // that holds a separator, as every entry a load makes does.
    std::string ValueText(int i, std::string_view value) const;
    void PutValueText(int i, std::string& text) noexcept;

  protected:
    void EntriesChanged() override;
    void EntryTextChanged(int i, const TEntry& old) override;

  private:
    int AddCountedEntry(std::string text, std::int32_t nameLength);
    // Sort key of each entry's name -> the entries with that name, ascending. Built on the first
    // FindName and kept in step with text changes; dropped when entries move.
    mutable std::unordered_map<std::string, std::vector<int>> nameIndex_;
    // The noted texts and names side by side in one block, so that a load's many notes take no
    // allocation each.
    struct TVariant {
        std::uint32_t text, textLength, name, nameLength;
        std::int64_t records;
    };
    std::string variantBytes_;
    std::vector<TVariant> variants_;
    // The texts noted by AddCounted, which meets each text as often as it is counted, and the
    // note of each.
    std::unordered_map<std::string, std::size_t> variantTexts_;
    // Each name with notes -> its notes, made on the first Spellings after a note was added.
    mutable std::unordered_map<std::string, std::vector<std::uint32_t>> variantsOfName_;
    mutable std::size_t variantsIndexed_ = 0;
    mutable bool nameIndexValid_ = false;
    std::uint64_t groupMark_ = 0;
    // Nothing but AddNameGroups has changed the list since it was empty.
    bool onlyNameGroups_ = false;
    void BuildNameIndex() const;
    std::string NameKey(std::string_view name) const;
};

// Entry i's name and value, the one way to take an entry apart. Entries normally hold a separator
// and are read in place (the views last while the entry is unchanged); for one without, the
// list's own EntryName and EntryValue decide.
class TEntryParts {
  public:
    TEntryParts(const TStringListEx& list, int i) {
        if (!list.EntryParts(i, name_, value_)) {
            ownName_ = list.EntryName(i);
            ownValue_ = list.EntryValue(i);
            name_ = ownName_;
            value_ = ownValue_;
        }
    }
    TEntryParts(const TEntryParts&) = delete;
    TEntryParts& operator=(const TEntryParts&) = delete;
    std::string_view Name() const { return name_; }
    std::string_view Value() const { return value_; }

  private:
    std::string ownName_, ownValue_;
    std::string_view name_, value_;
};

} // namespace knv
