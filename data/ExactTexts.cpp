// The exact-text table of a load: the shared table's 8-byte slots naming 64-byte keys.
#include "data/ExactTexts.h"

#include "system/Memory.h"

#include <algorithm>
#include <stdexcept>

namespace knv {

static_assert(sizeof(THashSlots<>::TSlot) == TExactTexts::SlotBytes);

std::uint64_t TExactTexts::SlotsFor(std::uint64_t records) {
    std::uint64_t capacity = 1024;
    while (capacity < records / 4)
        capacity *= 2;
    return capacity;
}

TExactTexts::TExactTexts(std::size_t records, const TStringListEx& sources, bool background,
                         std::size_t expected) {
    BeforeGrowth(TGrowth::TextTable);
    slots_.Reset(static_cast<std::size_t>(SlotsFor(records)));
    // Never more lines than records.
    blockRoom_ = records / BlockLines + 1;
    blocks_ = std::make_unique<TLine*[]>(blockRoom_);
    counts_.reserve(std::min<std::size_t>(records / 8 + 16, std::size_t{1} << 20));
    const char separator = sources.NameValueSeparator();
    grouper_ = std::make_unique<TLocaleGrouper>(
        *this, sources.CaseSensitive(), std::string_view(&separator, 1), background, expected);
}

TExactTexts::~TExactTexts() {
    grouper_.reset();
    for (std::size_t b = 0; b < blockCount_; ++b)
        TBlockAllocator().deallocate(blocks_[b], BlockLines);
}

std::uint32_t TExactTexts::Add(const TSourceKey& key, std::uint64_t h) {
    std::size_t free = 0;
    const std::uint32_t found = slots_.Find(
        h, [&](const auto& slot) { return Line(slot.entry).key == key; }, &free);
    if (found != slots_.None) {
        ++counts_[found];
        return found;
    }
    if (lines_ % BlockLines == 0) {
        // More lines than the records the table was made for: a fault of the caller, refused
        // before any pointer past the array is written.
        if (blockCount_ == blockRoom_)
            throw std::logic_error("more texts than the records the table was made for");
        BeforeGrowth(TGrowth::TextLines);
        blocks_[blockCount_] = TBlockAllocator().allocate(BlockLines);
        ++blockCount_;
    }
    Line(lines_).key = key;
    slots_.Publish(free, h, static_cast<std::uint32_t>(lines_));
    ++lines_;
    counts_.push_back(1);
    // The line is written before it is published.
    if (grouper_) grouper_->Publish(lines_);
    if (lines_ * 2 > slots_.Size()) Grow();
    return static_cast<std::uint32_t>(lines_ - 1);
}

// In batches: hash the batch and prefetch its slots, then the lines they name, so that the probes
// overlap their cache misses instead of waiting for one after another.
void TExactTexts::AddRecords(const TKNVDeath* records, std::size_t n, std::uint32_t* numbers) {
    constexpr std::size_t Batch = 32;
    TSourceKey keys[Batch];
    std::uint64_t hashes[Batch];
    std::size_t of[Batch]; // the record of each key
    for (std::size_t k = 0; k < n;) {
        std::size_t m = 0;
        for (; k < n && m < Batch; ++k) {
            if (records[k].Kind != KindSource) {
                if (numbers) numbers[k] = TDeathList::NoGroup;
                continue;
            }
            of[m] = k;
            keys[m] = TSourceKey::OfRecord(records[k].Rec);
            hashes[m] = keys[m].Hash();
            slots_.Fetch(hashes[m]);
            ++m;
        }
        for (std::size_t j = 0; j < m; ++j) {
            const std::uint32_t line = slots_.Home(hashes[j]).entry;
            if (line < lines_) __builtin_prefetch(&Line(line));
        }
        for (std::size_t j = 0; j < m; ++j) {
            const std::uint32_t line = Add(keys[j], hashes[j]);
            if (numbers) numbers[of[j]] = line;
        }
    }
}

void TExactTexts::AddTo(TStringListEx& sources, std::vector<std::uint32_t>* groupOf) {
    if (groupOf) groupOf->assign(lines_, TDeathList::NoGroup);
    // The entries of the first groups are made while the later ones are still being sorted.
    // Every text counted may be a group of its own: room for that many entries.
    std::vector<TLocaleVariant> variants;
    std::uint32_t entry = 0;
    grouper_->Finish(
        counts_, 0,
        [&](std::span<const TLocaleGroup> groups) {
            sources.AddNameGroups(*this, groups, lines_);
            if (groupOf)
                for (const TLocaleGroup& g : groups)
                    (*groupOf)[g.first] = entry++;
        },
        &variants);
    if (groupOf)
        for (const TLocaleVariant& v : variants)
            (*groupOf)[v.text] = (*groupOf)[v.first];
    // The texts lie scattered over the lines: fetch a few ahead.
    constexpr std::size_t Ahead = 8;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (i + Ahead < variants.size()) {
            Prefetch(variants[i + Ahead].text);
            Prefetch(variants[i + Ahead].first);
        }
        sources.AddVariant(TextAt(variants[i].text), TextAt(variants[i].first),
                           counts_[variants[i].text]);
    }
}

// Walks the lines in order rather than the old slots: reading them is then sequential.
void TExactTexts::Grow() {
    slots_.Rehash(slots_.Size() * 2, lines_, [&](std::size_t i) { return Line(i).key.Hash(); });
}

} // namespace knv
