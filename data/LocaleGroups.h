// Groups texts that the locale-aware comparison finds equal and orders the groups by it, with the
// sort keys made and sorted on several threads: the bulk step of loading the counted list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A TTextAt over texts given as a span: source points to a std::span<const std::string_view>.
std::string_view TextOfSpan(const void* texts, std::size_t k);

// The grouping of texts that are still being found, so that their sort keys are made while the
// rest are looked for: one thread publishes texts in order, another keys them as they come, and
// Finish keys what is left, sorts and groups on several threads. The groups are those that
// GroupByLocale gives for the same texts and counts.
class TLocaleGrouper {
  public:
    // Text k, which stays as it is, where it is, from its publication until Finish returns.
    using TTextAt = std::string_view (*)(const void* source, std::size_t k);

    // With background (and a processor to spare), a thread keys the texts published while the
    // rest are still being found; it makes room for about expected texts up front.
    TLocaleGrouper(TTextAt textAt, const void* source, bool matchCase, std::string_view suffix,
                   bool background, std::size_t expected = 0);
    ~TLocaleGrouper();
    TLocaleGrouper(const TLocaleGrouper&) = delete;
    TLocaleGrouper& operator=(const TLocaleGrouper&) = delete;

    // Texts 0 to n - 1 can be read; n never goes down. From one thread only.
    void Publish(std::size_t n);

    // Every text published: the groups of the texts k with counts[k] > 0, as GroupByLocale
    // gives them. first, when given, is foldFirsts of GroupByLocale, for the texts not keyed yet.
    std::vector<TLocaleGroup> Finish(std::span<const std::int32_t> counts, unsigned parts = 0,
                                     std::span<const std::uint32_t> first = {});

  private:
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace knv
