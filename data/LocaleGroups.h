// Groups texts that the locale-aware comparison finds equal and orders the groups by it, with the
// sort keys made and sorted on several threads: the bulk step of loading the counted list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace knv {

struct TLocaleGroup {
    std::uint32_t first; // the lowest index of the texts in the group: the one that names it
    std::int64_t count;  // the sum of their counts
};

// The groups of texts[k] with counts[k] > 0, each text compared as it stands followed by suffix,
// in ascending order of the comparison. The result is the same for every number of parts; parts
// 0 picks one per processor for a large input. foldFirsts, when given, holds for each text the
// index of the first text that equals it once ASCII letters are made lower case (its own index
// if none comes before it), as a caller that has them at hand can pass instead of having them
// found again.
std::vector<TLocaleGroup> GroupByLocale(std::span<const std::string_view> texts,
                                        std::span<const std::int32_t> counts, bool matchCase,
                                        std::string_view suffix = {}, unsigned parts = 0,
                                        std::span<const std::uint32_t> foldFirsts = {});

// Eight bytes at a time, each of 'A' to 'Z' made lower case; bytes from 0x80 on stay as they
// are.
constexpr std::uint64_t FoldedWord(std::uint64_t w) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    const std::uint64_t low = w & (0x7F * Ones);
    const std::uint64_t atLeastA = low + (0x80 - 'A') * Ones;
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * Ones;
    const std::uint64_t upper = atLeastA & ~pastZ & ~w & (0x80 * Ones);
    return w | (upper >> 2);
}

} // namespace knv
