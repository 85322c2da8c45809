// Groups texts that the locale-aware comparison finds equal and orders the groups by it: the
// bulk step of loading the counted list. The sort keys are made while the texts are still being
// found, on a thread beside the one that finds them, and then sorted on several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace knv {

struct TLocaleGroup {
    std::uint32_t first; // the lowest index of the texts in the group: the one that names it
    std::int64_t count;  // the sum of their counts
};

// A text of a group other than the one that names it: a text with records that the comparison
// finds equal to the group's name, in other bytes.
struct TLocaleVariant {
    std::uint32_t text;
    std::uint32_t first; // the text that names its group
};

// Texts that a grouping reads by number, from any of its threads.
class TTextSource {
  public:
    // Text k, which stays as it is, where it is, from its publication until Finish returns.
    virtual std::string_view TextAt(std::size_t k) const = 0;
    // A hint that text k is read soon: a source whose texts lie scattered fetches it ahead.
    virtual void Prefetch(std::size_t) const {}

  protected:
    ~TTextSource() = default;
};

// One thread (the owner's) publishes texts in order, another keys them as they come, and Finish
// keys what is left, sorts and groups on several threads.
class TLocaleGrouper {
  public:
    // Each text is compared as it stands followed by suffix. With background (and a processor to
    // spare), a thread keys the texts published while the rest are still being found; it makes
    // room for about expected texts up front.
    TLocaleGrouper(const TTextSource& texts, bool matchCase, std::string_view suffix,
                   bool background, std::size_t expected = 0);
    // Stops the keying thread, published texts keyed or not.
    ~TLocaleGrouper();
    TLocaleGrouper(const TLocaleGrouper&) = delete;
    TLocaleGrouper& operator=(const TLocaleGrouper&) = delete;

    // Texts 0 to n - 1 can be read; n never goes down. From the owner's thread only.
    void Publish(std::size_t n);

    // Once, after the last Publish: the groups of the texts k published with counts[k] > 0, in
    // ascending order of the comparison, handed to take a run at a time, on this thread: the
    // first runs while later ones are still being sorted. The groups are the same for every
    // number of parts (the threads that key what is left and sort, this one among them); 0
    // picks one per processor for a large input. With variants, every text with records that
    // does not name its group is added to it, with the text that does.
    void Finish(std::span<const std::int32_t> counts, unsigned parts,
                const std::function<void(std::span<const TLocaleGroup>)>& take,
                std::vector<TLocaleVariant>* variants = nullptr);

  private:
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace knv
