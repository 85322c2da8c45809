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
// 0 picks one per processor for a large input.
std::vector<TLocaleGroup> GroupByLocale(std::span<const std::string_view> texts,
                                        std::span<const std::int32_t> counts, bool matchCase,
                                        std::string_view suffix = {}, unsigned parts = 0);

} // namespace knv
