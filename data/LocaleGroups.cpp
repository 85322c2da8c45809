// Grouping and ordering texts by locale sort key. Threads take chunks of the texts, make their
// keys and sort what each has; the sorted parts are then merged. Keys are a pure function of the
// text and the order is a total one (key, then index), so the result does not depend on the parts.
#include "data/LocaleGroups.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "toolkit/Collation.h"

namespace knv {

namespace {

// A text's sort key, by its place in its part's key buffer, with the eight key bytes that the sort
// compares at the current depth.
struct TKeyed {
    std::uint64_t chunk;
    std::uint32_t tail; // key bytes left from the depth: 0 to 8, or 9 for more than 8
    std::uint32_t text;
    std::uint32_t at;
    std::uint32_t size;
};

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::uint64_t FoldedHash(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull ^ text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, 8);
        h = (h ^ FoldedWord(w)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
    }
    if (at < text.size()) {
        std::uint64_t w = 0;
        std::memcpy(&w, text.data() + at, text.size() - at);
        h = (h ^ FoldedWord(w)) * 0x9E3779B97F4A7C15ull;
    }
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

// The key bytes from `from` on, eight of them and zero past size, the first in the highest place:
// one integer compare orders them as memcmp would. A copy of a fixed size, or a short loop, needs
// no call to the C library, whose memcpy and memcmp under Wine cost a call each.
std::uint64_t ChunkAt(const char* key, std::size_t size, std::size_t from) {
    std::uint64_t chunk = 0;
    if (from + 8 <= size) {
        std::memcpy(&chunk, key + from, 8);
    } else {
        for (std::size_t i = from; i < size; ++i)
            chunk |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * (i - from));
    }
    if constexpr (std::endian::native == std::endian::little) chunk = __builtin_bswap64(chunk);
    return chunk;
}

// memcmp's order of two keys, the shorter first where one begins the other.
int CompareKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t at = 0; at < common; at += 8) {
        const std::uint64_t x = ChunkAt(a.data(), common, at);
        const std::uint64_t y = ChunkAt(b.data(), common, at);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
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
        k.chunk = ChunkAt(arena.data() + k.at, k.size, depth);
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

// What one thread made: the keys of the texts it took that need one, sorted.
struct TPart {
    std::string arena;
    std::vector<TKeyed> keyed;
    std::exception_ptr failure;

    std::string_view Key(const TKeyed& k) const {
        return std::string_view(arena).substr(k.at, k.size);
    }
};

// Texts that differ only in the case of ASCII letters nearly always compare equal, and checking
// that against the first of them costs far less than a key; one that does not (a locale may tell
// I from i) gets a key of its own. first[k] is the first text of k's folded spelling, or k.
// Slots hold the hash's high half beside the index, so that a probe past another spelling seldom
// reads that text; texts go in batches whose slots are fetched into the cache together.
std::vector<std::uint32_t> FirstOfFold(std::span<const std::string_view> texts,
                                       std::span<const std::int32_t> counts) {
    struct TSlot {
        std::uint32_t tag = 0;
        std::int32_t index = -1;
    };
    std::vector<std::uint32_t> first(texts.size());
    std::size_t capacity = 16;
    while (capacity < texts.size() * 2)
        capacity *= 2;
    std::vector<TSlot> slots(capacity);
    const std::size_t mask = capacity - 1;
    constexpr std::size_t Batch = 16;
    std::uint64_t hashes[Batch];
    for (std::size_t from = 0; from < texts.size(); from += Batch) {
        const std::size_t to = std::min(texts.size(), from + Batch);
        for (std::size_t k = from; k < to; ++k) {
            hashes[k - from] = FoldedHash(texts[k]);
            __builtin_prefetch(&slots[static_cast<std::size_t>(hashes[k - from]) & mask]);
        }
        for (std::size_t k = from; k < to; ++k) {
            first[k] = static_cast<std::uint32_t>(k);
            if (counts[k] <= 0) continue;
            const std::uint64_t h = hashes[k - from];
            const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
            for (std::size_t at = static_cast<std::size_t>(h) & mask;; at = (at + 1) & mask) {
                TSlot& slot = slots[at];
                if (slot.index < 0) {
                    slot = TSlot{tag, static_cast<std::int32_t>(k)};
                    break;
                }
                if (slot.tag == tag &&
                    FoldedEqual(texts[static_cast<std::size_t>(slot.index)], texts[k])) {
                    first[k] = static_cast<std::uint32_t>(slot.index);
                    break;
                }
            }
        }
    }
    return first;
}

// The texts each thread takes at a time: few enough that the threads finish together, enough
// that taking them costs nothing.
constexpr std::size_t TextsPerChunk = 1024;

// Takes chunks of the texts until none is left. A text that compares equal to the first of its
// folded spelling joins that text's group (merged stays k otherwise) and needs no key; the others
// get their keys into the part, which is then sorted.
void KeyAndSort(TPart& part, std::atomic<std::size_t>& nextChunk,
                std::span<const std::string_view> texts, std::span<const std::int32_t> counts,
                std::span<const std::uint32_t> first, std::span<std::uint32_t> merged,
                bool matchCase, std::string_view suffix) {
    std::string a, b;
    auto withSuffix = [&](std::string& buffer, std::string_view t) {
        if (suffix.empty()) return t;
        buffer.assign(t).append(suffix);
        return std::string_view(buffer);
    };
    try {
        for (;;) {
            const std::size_t from = nextChunk.fetch_add(TextsPerChunk);
            if (from >= texts.size()) break;
            const std::size_t to = std::min(texts.size(), from + TextsPerChunk);
            for (std::size_t k = from; k < to; ++k) {
                if (counts[k] <= 0) continue;
                const std::uint32_t f = first[k];
                if (f != k && CompareLocale(withSuffix(a, texts[f]), withSuffix(b, texts[k]),
                                            matchCase) == 0) {
                    merged[k] = f;
                    continue;
                }
                const std::size_t at = part.arena.size();
                AppendLocaleSortKey(withSuffix(a, texts[k]), matchCase, part.arena);
                part.keyed.push_back(TKeyed{0, 0, static_cast<std::uint32_t>(k),
                                            static_cast<std::uint32_t>(at),
                                            static_cast<std::uint32_t>(part.arena.size() - at)});
            }
        }
        SortByKey(part.arena, part.keyed, 0, part.keyed.size(), 0);
    } catch (...) {
        part.failure = std::current_exception();
        // The others stop at their next chunk.
        nextChunk = texts.size();
    }
}

unsigned PartsFor(std::size_t n) {
    // Starting a thread costs about as much as a few dozen keys.
    constexpr std::size_t TextsPerPart = 4096;
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(n / TextsPerPart, 1, std::min(cpus, 8u)));
}

} // namespace

std::vector<TLocaleGroup> GroupByLocale(std::span<const std::string_view> texts,
                                        std::span<const std::int32_t> counts, bool matchCase,
                                        std::string_view suffix, unsigned parts,
                                        std::span<const std::uint32_t> foldFirsts) {
    const std::size_t n = texts.size();
    if (parts == 0) parts = PartsFor(n);
    parts = static_cast<unsigned>(std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(n, 1)));

    // The separator that follows a name is a control character, which the comparison passes
    // over: a suffix that weighs nothing on its own adds nothing to any text's key, so the texts
    // are keyed without it (copying it onto each text cost time, and under Wine a key of a text
    // ending in one took several times as long).
    if (!suffix.empty() && CompareLocale(suffix, {}, matchCase) == 0) suffix = {};

    // A text that is likely equal to an earlier one is compared with it, unless a key costs less.
    std::vector<std::uint32_t> first;
    if (matchCase || CompareCostsMoreThanKey()) {
        first.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            first[k] = static_cast<std::uint32_t>(k);
    } else if (foldFirsts.size() == n) {
        first.assign(foldFirsts.begin(), foldFirsts.end());
    } else {
        first = FirstOfFold(texts, counts);
    }
    std::vector<std::uint32_t> merged(n);
    for (std::size_t k = 0; k < n; ++k)
        merged[k] = static_cast<std::uint32_t>(k);

    std::vector<TPart> part(parts);
    for (TPart& p : part) {
        p.arena.reserve(n / parts * 96); // ICU keys took 35 bytes a text here, Windows ones 77
        p.keyed.reserve(n / parts + TextsPerChunk);
    }
    std::atomic<std::size_t> nextChunk{0};
    {
        std::vector<std::thread> workers;
        for (unsigned p = 1; p < parts; ++p)
            workers.emplace_back(KeyAndSort, std::ref(part[p]), std::ref(nextChunk), texts, counts,
                                 std::span<const std::uint32_t>(first), std::span(merged),
                                 matchCase, suffix);
        KeyAndSort(part[0], nextChunk, texts, counts, first, merged, matchCase, suffix);
        for (std::thread& w : workers)
            w.join();
    }
    for (const TPart& p : part)
        if (p.failure) std::rethrow_exception(p.failure);

    // A merged text counts in the group of the text it joined, which has a lower index and so
    // was not merged itself.
    std::vector<std::int64_t> total(n, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (counts[k] > 0) total[merged[k]] += counts[k];

    // Merge the sorted parts by (key, index); runs of equal keys are the groups, in index order.
    std::vector<std::size_t> next(parts, 0);
    std::vector<TLocaleGroup> groups;
    std::size_t keys = 0;
    for (const TPart& p : part)
        keys += p.keyed.size();
    groups.reserve(keys);
    std::string_view groupKey;
    for (std::size_t done = 0; done < keys; ++done) {
        unsigned best = parts;
        std::string_view bestKey;
        std::uint32_t bestText = 0;
        for (unsigned p = 0; p < parts; ++p) {
            if (next[p] == part[p].keyed.size()) continue;
            const TKeyed& k = part[p].keyed[next[p]];
            const std::string_view key = part[p].Key(k);
            int order = 0;
            if (best == parts || (order = CompareKeys(key, bestKey)) < 0 ||
                (order == 0 && k.text < bestText)) {
                best = p;
                bestKey = key;
                bestText = k.text;
            }
        }
        ++next[best];
        if (groups.empty() || CompareKeys(bestKey, groupKey) != 0) {
            groups.push_back(TLocaleGroup{bestText, 0});
            groupKey = bestKey;
        }
        groups.back().count += total[bestText];
    }
    return groups;
}

} // namespace knv
