// The counted list of distinct source texts: a string list whose integer slot counts repeats
// and whose entry text is name, ValueSeparator, value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/LocaleGroups.h"
#include "toolkit/StringList.h"

namespace knv {

constexpr char ValueSeparator = '\x03';

class TStringListEx : public TStringList {
  public:
    TStringListEx();

    // Sorted: count a repeat or insert a new text in order; unsorted: append. Returns the index.
    int AddCounted(std::string text);
    // Same result as calling AddCounted counts[k] times for texts[k], k in order; on an empty
    // sorted counting list it groups the texts by sort key instead of searching for each.
    void AddCountedMany(std::span<const std::string> texts, std::span<const std::int32_t> counts);
    // AddCounted of name and ValueSeparator, the entry named by the whole of `name` even where
    // it holds the separator itself: a source text is its own entry's name, whatever its bytes.
    int AddCountedName(const std::string& name);
    // AddCountedMany of the names so, each followed by ValueSeparator.
    void AddCountedNames(std::span<const std::string> names, std::span<const std::int32_t> counts);
    void AddCountedNames(std::span<const std::string_view> names,
                         std::span<const std::int32_t> counts);
    // Into an empty sorted counting list: an entry for each group, named by name group.first,
    // read as nameAt(source, group.first), and counting group.count, as AddCountedNames gives for
    // the groups that GroupByLocale (or TLocaleGrouper) makes of the names with this list's case
    // rule and separator.
    void AddNameGroups(TLocaleGrouper::TTextAt nameAt, const void* source,
                       std::span<const TLocaleGroup> groups);
    // An empty sorted list that counts repeats: the list that texts are grouped for in bulk.
    bool TakesGroups() const;
    // The grouping of names for AddNameGroups, by this list's case rule, each name compared as
    // its entry's text, separator and all (TLocaleGrouper).
    std::unique_ptr<TLocaleGrouper> NameGrouper(TLocaleGrouper::TTextAt textAt, const void* source,
                                                bool background, std::size_t expected) const;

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

  protected:
    void EntriesChanged() override;
    void EntryTextChanged(int i, const TEntry& old) override;

  private:
    int AddCountedEntry(std::string text, std::int32_t nameLength);
    void AddCountedBulk(std::span<const std::string_view> texts,
                        std::span<const std::int32_t> counts, bool areNames);
    void AddGroups(TLocaleGrouper::TTextAt textAt, const void* source,
                   std::span<const TLocaleGroup> groups, bool areNames);
    // The entry text of t: with areNames the name followed by the separator.
    std::string EntryTextOf(std::string_view t, bool areNames) const;
    // Sort key of each entry's name -> the entries with that name, ascending. Built on the first
    // FindName and kept in step with text changes; dropped when entries move.
    mutable std::unordered_map<std::string, std::vector<int>> nameIndex_;
    mutable bool nameIndexValid_ = false;
    void BuildNameIndex() const;
    std::string NameKey(std::string_view name) const;
};

} // namespace knv
