// The source texts of a load counted by their exact bytes, so that each distinct text reaches
// the counted list once, with its number of records, and is grouped by the comparison while the
// rest are still being counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/DeathList.h"
#include "data/HashTable.h"
#include "data/LocaleGroups.h"
#include "data/SourceKey.h"
#include "data/StringListEx.h"
#include "system/TouchedMemory.h"

namespace knv {

// Each distinct text is kept as one 64-byte key, so a lookup compares two keys and never touches
// the records; slots are 8 bytes, which keeps the table small enough to stay mostly in cache.
// Keys stay where they are once added, in blocks. What the grouping's thread may read: the keys
// published (each written once, before it is published, and never after) and the pointers of
// their blocks (an array sized in the constructor); the slots and counts are the owner's alone.
class TExactTexts final : public TTextSource {
  public:
    // Room for the texts of about `records` records, grouped as they are found by the case rule
    // and as the entry names of sources; with background, their sort keys are made on another
    // thread while the records are still being counted. About `expected` distinct texts.
    TExactTexts(std::size_t records, const TStringListEx& sources, bool background,
                std::size_t expected);
    // The table's slots for a load of `records` records, and their size in bytes.
    static std::uint64_t SlotsFor(std::uint64_t records);
    static constexpr std::size_t SlotBytes = 8;
    ~TExactTexts();
    TExactTexts(const TExactTexts&) = delete;
    TExactTexts& operator=(const TExactTexts&) = delete;

    // Counts the texts of the records that have one. With numbers, numbers[k] becomes the
    // number of record k's text (texts are numbered 0, 1, 2, ... as they are first found), or
    // TDeathList::NoGroup for a record without one.
    void AddRecords(const TKNVDeath* records, std::size_t n, std::uint32_t* numbers = nullptr);
    // Each text once with its count, grouped by the comparison, into sources, which TakesGroups.
    // With groupOf, groupOf[k] becomes the entry of sources that counts text k.
    void AddTo(TStringListEx& sources, std::vector<std::uint32_t>* groupOf = nullptr);

    std::string_view TextAt(std::size_t k) const override { return Line(k).key.Text(); }
    void Prefetch(std::size_t k) const override { __builtin_prefetch(&Line(k)); }

  private:
    struct alignas(64) TLine {
        TSourceKey key;
    };
    // A megabyte a block.
    static constexpr std::size_t BlockLines = 16384;
    using TBlockAllocator = TTableAllocator<TLine>;

    TLine& Line(std::size_t i) { return blocks_[i / BlockLines][i % BlockLines]; }
    const TLine& Line(std::size_t i) const { return blocks_[i / BlockLines][i % BlockLines]; }
    std::uint32_t Add(const TSourceKey& key, std::uint64_t h);
    void Grow();

    THashSlots<void, TTableAllocator> slots_;
    // One pointer for each block that the lines of `records` records can fill, made in the
    // constructor and never resized: the grouping's thread reads the pointers of published lines
    // while this thread fills the next, so the array itself must never move.
    std::unique_ptr<TLine*[]> blocks_;
    std::size_t blockRoom_ = 0;  // pointers in blocks_
    std::size_t blockCount_ = 0; // of them, the blocks made
    std::size_t lines_ = 0;
    std::vector<std::int32_t, TTableAllocator<std::int32_t>> counts_;
    // Last, so that it is gone, its thread stopped, before the lines it reads.
    std::unique_ptr<TLocaleGrouper> grouper_;
};

} // namespace knv
