// The string list of the class library: entries of a text and an integer slot, kept in insertion order or
// sorted by the locale-aware comparison, with the repeat policies of a classic TStringList.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "system/TouchedMemory.h"

namespace knv {

class EStringListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a sorted list does with a text that is already present: dupIgnore keeps the one entry
// (the counted list counts it), dupAccept inserts another, dupError refuses.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
  public:
    TStringList() = default;
    virtual ~TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int i) const;
    std::intptr_t Objects(int i) const;
    void SetObject(int i, std::intptr_t value);
    // Refused while sorted: the entry could end up out of order.
    void SetStrings(int i, std::string text);

    int Add(std::string text) { return AddObject(std::move(text), 0); }
    int AddObject(std::string text, std::intptr_t object);
    void Insert(int i, std::string text, std::intptr_t object = 0);
    void Delete(int i);
    void Clear();

    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates policy) { duplicates_ = policy; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool on);
    char NameValueSeparator() const { return separator_; }
    void SetNameValueSeparator(char c) { separator_ = c; }

    // Binary search over a sorted list. True when an equal entry exists; index is then its
    // position (unless duplicates are accepted), otherwise the insertion point.
    bool Find(std::string_view text, int& index) const;

    // <0, 0, >0 by the locale-aware comparison, honouring CaseSensitive().
    virtual int CompareStrings(std::string_view a, std::string_view b) const;

    // Every entry's text, kept so that a change of texts that could not be finished can be taken
    // back whole with RestoreTexts, which allocates nothing and so cannot fail. Between the two,
    // entries may only have their texts changed (not be added, removed or moved).
    struct TSavedText {
        std::string text;
        std::int32_t nameLength;
    };
    std::vector<TSavedText> SaveTexts() const;
    void RestoreTexts(std::vector<TSavedText>& saved) noexcept;

  protected:
    struct TEntry {
        std::string text;
        std::intptr_t object = 0;
        // Length of the entry's name when the entry was given one explicitly; otherwise -1, and
        // the name is the text before the first NameValueSeparator.
        std::int32_t nameLength = -1;
    };
    // Where entry e's name ends: the separator after it, or npos when there is none.
    std::size_t NameEnd(const TEntry& e) const;
    void CheckIndex(int i) const;
    [[noreturn]] static void Error(const char* fmt, int arg = 0);
    // Lets a derived list keep derived data in step; called after every change.
    virtual void EntriesChanged() {}
    virtual void EntryTextChanged(int /*i*/, const TEntry& /*old*/) { EntriesChanged(); }
    void InsertItem(int i, std::string text, std::intptr_t object, std::int32_t nameLength = -1);
    // Replaces entry i's text, with the length of its name or -1 (see TEntry).
    void ReplaceText(int i, std::string text, std::int32_t nameLength);
    void Sort();

    // A list of many entries gets the pages of its block together (system/TouchedMemory.h).
    std::vector<TEntry, TTouchedAllocator<TEntry>> items_;

  private:
    bool sorted_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    bool caseSensitive_ = false;
    char separator_ = '=';
};

} // namespace knv
