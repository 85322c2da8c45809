// Grouping and ordering texts by locale sort key. Threads take chunks of the texts and make their
// keys, one of them while the texts are still being found; the keys are then shared out by their
// first bytes into ranges, each sorted on its own. Keys are a pure function of the text and the
// order is a total one (key, then index), so the result does not depend on the threads.
#include "data/LocaleGroups.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "toolkit/Collation.h"
#include "toolkit/Memory.h"
#include "toolkit/TouchedMemory.h"

namespace knv {

namespace {

// A text's sort key, by its place in its part's key buffer, with the eight key bytes that the sort
// compares at the current depth.
struct TKeyed {
    std::uint64_t chunk;
    const char* key;    // set once every key is made and the key buffers stay where they are
    std::uint32_t tail; // key bytes left from the depth: 0 to 8, or 9 for more than 8
    std::uint32_t text;
    std::uint32_t at; // where the key is in its part's key buffer
    std::uint16_t size;
    std::uint16_t same; // 1: the key equals the one before it in sorted order
};

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Eight bytes at a time, each of 'A' to 'Z' made lower case; bytes from 0x80 on stay as they
// are. Texts that FoldedEqual calls equal hash alike.
std::uint64_t FoldedWord(std::uint64_t w) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    const std::uint64_t low = w & (0x7F * Ones);
    const std::uint64_t atLeastA = low + (0x80 - 'A') * Ones;
    const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * Ones;
    const std::uint64_t upper = atLeastA & ~pastZ & ~w & (0x80 * Ones);
    return w | (upper >> 2);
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

// Orders [from, to) by key bytes from depth on, ties by text index, and marks each key that
// equals the one before it. Sort keys of similar texts share long prefixes; comparing eight bytes
// at a time, held next to the index, keeps each comparison one integer compare instead of a walk
// through both keys.
void SortByKey(std::span<TKeyed> keyed, std::size_t from, std::size_t to, std::size_t depth) {
    if (to - from < 2) {
        if (to > from) keyed[from].same = 0;
        return;
    }
    for (std::size_t i = from; i < to; ++i) {
        TKeyed& k = keyed[i];
        std::size_t left = k.size > depth ? k.size - depth : 0;
        k.chunk = ChunkAt(k.key, k.size, depth);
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
        if (keyed[run].tail == 9) {
            SortByKey(keyed, run, end, depth + 8);
        } else {
            // Equal chunks that end the key are equal keys, already in text order.
            for (std::size_t i = run; i < end; ++i)
                keyed[i].same = i > run ? 1 : 0;
        }
        run = end;
    }
}

// What one thread made: the keys of the texts it took that need one, and the texts it found
// equal to the first of their folded spelling (text, that first).
struct TPart {
    std::string arena;
    std::vector<TKeyed> keyed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> joined;
    std::exception_ptr failure;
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

unsigned PartsFor(std::size_t n) {
    // Starting a thread costs about as much as a few dozen keys.
    constexpr std::size_t TextsPerPart = 4096;
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(n / TextsPerPart, 1, std::min(cpus, 8u)));
}

} // namespace

std::string_view TextOfSpan(const void* texts, std::size_t k) {
    return (*static_cast<const std::span<const std::string_view>*>(texts))[k];
}

struct TLocaleGrouper::TState {
    TTextAt textAt;
    const void* source;
    bool matchCase;
    std::string suffix;
    // Written before finished is set, read by those that saw it set.
    std::span<const std::int32_t> counts;
    std::span<const std::uint32_t> first;

    std::atomic<std::size_t> published{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> next{0}; // the first text no thread has taken

    TPart backgroundPart;
    std::thread background;
    // Where the background thread sleeps while no whole chunk is there to take.
    std::mutex waitLock;
    std::condition_variable wake;

    void Wake() {
        { const std::lock_guard<std::mutex> hold(waitLock); }
        wake.notify_all();
    }

    // Takes chunks of the published texts until every text is taken. While texts are still
    // coming only whole chunks are taken, and the thread waits for one when none is there.
    void Work(TPart& part) {
        std::string a, b;
        unsigned idle = 0;
        try {
            for (;;) {
                if (stop.load(std::memory_order_relaxed)) break;
                const bool done = finished.load(std::memory_order_acquire);
                const std::size_t ready = published.load(std::memory_order_acquire);
                std::size_t from = next.load(std::memory_order_relaxed);
                if (from >= ready || (!done && ready - from < TextsPerChunk)) {
                    if (done) break;
                    // The next chunk is usually a fraction of a millisecond away: the thread
                    // stays awake for a while, and then sleeps until one is there.
                    if (++idle < 4096) {
                        std::this_thread::yield();
                        continue;
                    }
                    std::unique_lock<std::mutex> hold(waitLock);
                    wake.wait(hold, [&] {
                        return stop.load() || finished.load(std::memory_order_acquire) ||
                               published.load(std::memory_order_acquire) -
                                       next.load(std::memory_order_relaxed) >=
                                   TextsPerChunk;
                    });
                    continue;
                }
                const std::size_t to = std::min(ready, from + TextsPerChunk);
                if (!next.compare_exchange_weak(from, to, std::memory_order_relaxed)) continue;
                idle = 0;
                Key(part, from, to, done, a, b);
            }
        } catch (...) {
            part.failure = std::current_exception();
            // The others stop at their next chunk.
            stop = true;
            Wake();
        }
    }

    // Keys texts [from, to). Once every text is in (done), counts and first can be read: a text
    // without records needs nothing, and one that compares equal to the first of its folded
    // spelling joins that text's group instead of getting a key.
    void Key(TPart& part, std::size_t from, std::size_t to, bool done, std::string& a,
             std::string& b) {
        auto withSuffix = [&](std::string& buffer, std::string_view t) {
            if (suffix.empty()) return t;
            buffer.assign(t).append(suffix);
            return std::string_view(buffer);
        };
        BeforeGrowth(TGrowth::Keys);
        for (std::size_t k = from; k < to; ++k) {
            if (done && counts[k] <= 0) continue;
            const std::string_view text = textAt(source, k);
            if (done && !first.empty() && first[k] != k &&
                CompareLocale(withSuffix(a, textAt(source, first[k])), withSuffix(b, text),
                              matchCase) == 0) {
                part.joined.emplace_back(static_cast<std::uint32_t>(k), first[k]);
                continue;
            }
            const std::size_t at = part.arena.size();
            AppendLocaleSortKey(withSuffix(a, text), matchCase, part.arena);
            const std::size_t size = part.arena.size() - at;
            if (size > 0xFFFF) throw std::length_error("sort key too long");
            part.keyed.push_back(TKeyed{0, nullptr, 0, static_cast<std::uint32_t>(k),
                                        static_cast<std::uint32_t>(at),
                                        static_cast<std::uint16_t>(size), 0});
        }
    }
};

TLocaleGrouper::TLocaleGrouper(TTextAt textAt, const void* source, bool matchCase,
                               std::string_view suffix, bool background, std::size_t expected)
    : state_(std::make_unique<TState>()) {
    TState& st = *state_;
    st.textAt = textAt;
    st.source = source;
    st.matchCase = matchCase;
    // The separator that follows a name is a control character, which the comparison passes
    // over: a suffix that weighs nothing on its own adds nothing to any text's key, so the texts
    // are keyed without it (copying it onto each text cost time, and under Wine a key of a text
    // ending in one took several times as long).
    if (!suffix.empty() && CompareLocale(suffix, {}, matchCase) != 0) st.suffix = suffix;
    if (background && std::thread::hardware_concurrency() > 1) {
        // It keys most of the texts: room for them up front, which takes pages only as they are
        // written, spares copying the keys as they grow (ICU keys took 35 bytes a text here,
        // Windows ones 77).
        expected = std::clamp<std::size_t>(expected, TextsPerChunk, std::size_t{1} << 18);
        try {
            st.backgroundPart.arena.reserve(expected * 96);
            st.backgroundPart.keyed.reserve(expected);
        } catch (const std::bad_alloc&) {
            // No room in one piece (a 32-bit process): the keys grow as they come.
        }
        try {
            BeforeGrowth(TGrowth::Thread);
            st.background = std::thread([&st] { st.Work(st.backgroundPart); });
        } catch (const std::system_error&) {
            // No thread to spare: every text is keyed by Finish.
        } catch (const std::bad_alloc&) {
        }
    }
}

TLocaleGrouper::~TLocaleGrouper() {
    // Stopped, not finished: a grouper dropped before Finish (a load that failed) has no counts,
    // and a chunk taken as finished would read them.
    state_->stop = true;
    state_->Wake();
    if (state_->background.joinable()) state_->background.join();
}

void TLocaleGrouper::Publish(std::size_t n) {
    const std::size_t before = state_->published.load(std::memory_order_relaxed);
    state_->published.store(n, std::memory_order_release);
    // A waiting thread is woken once a chunk more is there, not for every text.
    if (n / TextsPerChunk != before / TextsPerChunk) state_->Wake();
}

std::vector<TLocaleGroup> TLocaleGrouper::Finish(std::span<const std::int32_t> counts,
                                                 unsigned parts,
                                                 std::span<const std::uint32_t> first) {
    TState& st = *state_;
    const std::size_t n = st.published.load(std::memory_order_relaxed);
    st.counts = counts;
    st.first = first.size() == n ? first : std::span<const std::uint32_t>();
    st.finished.store(true, std::memory_order_release);
    st.Wake();

    if (parts == 0) parts = PartsFor(n);
    parts = static_cast<unsigned>(std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(n, 1)));
    const bool hasBackground = st.background.joinable();
    // Each thread a part of its own: this one, the one keying already, the others started now.
    const unsigned started = parts - (hasBackground && parts > 1 ? 2 : 1);
    std::vector<TPart> part(1 + started);
    for (TPart& p : part) {
        // ICU keys took 35 bytes a text here, Windows ones 77: one growth at most.
        p.arena.reserve(n / parts * 48);
        p.keyed.reserve(n / parts + TextsPerChunk);
    }
    {
        std::vector<std::thread> workers;
        try {
            for (unsigned p = 1; p < part.size(); ++p) {
                BeforeGrowth(TGrowth::Thread);
                workers.emplace_back([&st, &part, p] { st.Work(part[p]); });
            }
        } catch (const std::system_error&) {
            // Fewer threads: the others take what is left.
        } catch (const std::bad_alloc&) {
        }
        st.Work(part[0]);
        for (std::thread& w : workers)
            w.join();
        if (hasBackground) st.background.join();
    }
    if (hasBackground) part.push_back(std::move(st.backgroundPart));
    for (const TPart& p : part)
        if (p.failure) std::rethrow_exception(p.failure);

    // Sorting: the keys shared out by their first eight bytes into ranges of about equal size,
    // one range after another in key order, and each range sorted on its own, as many at a time
    // as there are threads. Equal keys have equal first bytes and so share a range.
    std::size_t keys = 0;
    for (TPart& p : part) {
        keys += p.keyed.size();
        for (TKeyed& k : p.keyed) {
            k.key = p.arena.data() + k.at;
            k.chunk = ChunkAt(k.key, k.size, 0);
        }
    }
    std::vector<std::uint64_t> bounds; // a range holds the chunks above one bound up to the next
    if (parts > 1 && keys > 1) {
        std::vector<std::uint64_t> sample;
        const std::size_t step = std::max<std::size_t>(keys / 1024, 1);
        std::size_t i = 0;
        for (const TPart& p : part)
            for (const TKeyed& k : p.keyed)
                if (i++ % step == 0) sample.push_back(k.chunk);
        std::sort(sample.begin(), sample.end());
        for (unsigned b = 1; b < parts; ++b)
            bounds.push_back(sample[sample.size() * b / parts]);
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    }
    auto rangeOf = [&](std::uint64_t chunk) {
        return static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), chunk) -
                                        bounds.begin());
    };
    const std::size_t ranges = bounds.size() + 1;
    // Counted at start[r + 2], summed, then advanced by placing: start[r] where range r begins.
    std::vector<std::size_t> start(ranges + 2, 0);
    for (const TPart& p : part)
        for (const TKeyed& k : p.keyed)
            ++start[rangeOf(k.chunk) + 2];
    for (std::size_t r = 2; r < start.size(); ++r)
        start[r] += start[r - 1];
    // Its pages brought in together: under Wine a fault each cost as much as the placing.
    BeforeGrowth(TGrowth::Groups);
    std::vector<TKeyed, TTouchedAllocator<TKeyed>> sorted(keys);
    for (const TPart& p : part)
        for (const TKeyed& k : p.keyed)
            sorted[start[rangeOf(k.chunk) + 1]++] = k;
    {
        std::atomic<std::size_t> nextRange{0};
        auto sortRanges = [&] {
            for (std::size_t r; (r = nextRange.fetch_add(1)) < ranges;)
                SortByKey(sorted, start[r], start[r + 1], 0);
        };
        std::vector<std::thread> sorters;
        try {
            for (std::size_t t = 1; t < ranges; ++t) {
                BeforeGrowth(TGrowth::Thread);
                sorters.emplace_back(sortRanges);
            }
        } catch (const std::system_error&) {
            // Fewer threads: the others sort what is left.
        } catch (const std::bad_alloc&) {
        }
        sortRanges();
        for (std::thread& t : sorters)
            t.join();
    }

    // A joined text counts in the group of the text it joined, the first of its folded
    // spelling, which was not joined to another itself.
    std::vector<std::int64_t> total(n, 0);
    for (const TPart& p : part) {
        for (const TKeyed& k : p.keyed)
            if (counts[k.text] > 0) total[k.text] += counts[k.text];
        for (const auto& [text, to] : p.joined)
            if (counts[text] > 0) total[to] += counts[text];
    }

    // Runs of equal keys are the groups, each named by its lowest text index, which comes first.
    // A text keyed before its count was known may have no records: it names no group.
    std::vector<TLocaleGroup> groups;
    groups.reserve(keys);
    bool newKey = true;
    for (const TKeyed& k : sorted) {
        if (!k.same) newKey = true;
        if (counts[k.text] <= 0) continue;
        if (newKey) groups.push_back(TLocaleGroup{k.text, 0});
        newKey = false;
        groups.back().count += total[k.text];
    }
    return groups;
}

std::vector<TLocaleGroup> GroupByLocale(std::span<const std::string_view> texts,
                                        std::span<const std::int32_t> counts, bool matchCase,
                                        std::string_view suffix, unsigned parts) {
    // A text that is likely equal to an earlier one is compared with it, unless a key costs less.
    std::vector<std::uint32_t> first;
    if (!matchCase && !CompareCostsMoreThanKey()) first = FirstOfFold(texts, counts);
    TLocaleGrouper grouper(TextOfSpan, &texts, matchCase, suffix, false);
    grouper.Publish(texts.size());
    return grouper.Finish(counts, parts, first);
}

} // namespace knv
