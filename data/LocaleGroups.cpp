// Grouping and ordering texts by locale sort key. Threads take chunks of the texts and make their
// keys, one of them while the texts are still being found; the keys are then shared out by their
// first bytes into ranges, each sorted on its own. Keys are a pure function of the text and the
// order is a total one (key, then index), so the result does not depend on the threads.
//
// What each thread may touch: a thread keying writes only its own TPart, and reads the texts
// published (published, release/acquire) and, once finished is seen set (release/acquire), the
// counts. next hands each chunk of texts to one thread only. The owner reads the parts after
// every keying thread is joined.
#include "data/LocaleGroups.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>

#include "system/Collation.h"
#include "system/Memory.h"
#include "system/TouchedMemory.h"
#include "system/WorkThreads.h"

namespace knv {

namespace {

// The key bytes from `from` on, eight of them and zero past size, the first in the highest place:
// one integer compare orders them as memcmp would. A copy of a fixed size, or a short loop, needs
// no call to the C library.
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

// A text's sort key, by its place in its part's key buffer, with the sixteen key bytes that the
// sort compares at the current depth.
struct TKeyed {
    std::uint64_t high, low; // key bytes depth to depth + 7, and the eight after them
    const char* key;         // set once every key is made and the key buffers stay where they are
    std::uint32_t text;
    std::uint32_t at; // where the key is in its part's key buffer
    std::uint16_t size;
    std::uint8_t tail; // key bytes left from the depth: 0 to 16, or 17 for more than 16
    std::uint8_t same; // 1: the key equals the one before it in sorted order

    bool SameBytes(const TKeyed& o) const {
        return high == o.high && low == o.low && tail == o.tail;
    }
    // Reads the sixteen bytes from depth on.
    void Load(std::size_t depth) {
        high = ChunkAt(key, size, depth);
        low = ChunkAt(key, size, depth + 8);
        const std::size_t left = size > depth ? size - depth : 0;
        tail = static_cast<std::uint8_t>(std::min<std::size_t>(left, 17));
    }
};
constexpr std::uint8_t MoreThanSixteen = 17;

// Where keys a and b first differ at or past from, neither past n bytes (n within both): eight
// bytes at a time while they agree.
std::size_t FirstDifference(const char* a, const char* b, std::size_t from, std::size_t n) {
    std::size_t i = from;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Orders [from, to) by key bytes from depth on, ties by text index, and marks each key that
// equals the one before it. Sort keys of similar texts share long prefixes; comparing sixteen
// bytes at a time, held next to the index, keeps each comparison two integer compares instead of
// a walk through both keys. A range already in text order (inTextOrder) first skips the bytes all
// of its keys share, reading each key once instead of sixteen bytes a pass, and is left as it
// is when its keys are all alike there.
void SortByKey(std::span<TKeyed> keyed, std::size_t from, std::size_t to, std::size_t depth,
               bool inTextOrder) {
    if (to - from < 2) {
        if (to > from) keyed[from].same = 0;
        return;
    }
    const TKeyed& lead = keyed[from];
    if (inTextOrder) {
        std::size_t shared = lead.size;
        for (std::size_t i = from + 1; i < to && shared > depth; ++i) {
            if (i + 8 < to) __builtin_prefetch(keyed[i + 8].key + depth);
            const TKeyed& k = keyed[i];
            shared = FirstDifference(lead.key, k.key, depth, std::min<std::size_t>(shared, k.size));
        }
        depth = std::max(depth, shared);
    }
    bool alike = true;
    for (std::size_t i = from; i < to; ++i) {
        // Past the first sort the keys are read out of their buffers' order: fetch ahead.
        if (i + 8 < to) __builtin_prefetch(keyed[i + 8].key + depth);
        keyed[i].Load(depth);
        alike = alike && keyed[i].SameBytes(lead);
    }
    if (!inTextOrder || !alike) {
        std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(from),
                  keyed.begin() + static_cast<std::ptrdiff_t>(to),
                  [](const TKeyed& a, const TKeyed& b) {
                      if (a.high != b.high) return a.high < b.high;
                      if (a.low != b.low) return a.low < b.low;
                      if (a.tail != b.tail) return a.tail < b.tail;
                      return a.text < b.text;
                  });
    }
    for (std::size_t run = from; run < to;) {
        std::size_t end = run + 1;
        while (end < to && keyed[end].SameBytes(keyed[run]))
            ++end;
        if (keyed[run].tail == MoreThanSixteen) {
            SortByKey(keyed, run, end, depth + 16, true);
        } else {
            // Equal bytes that end the key are equal keys, already in text order.
            for (std::size_t i = run; i < end; ++i)
                keyed[i].same = i > run ? 1 : 0;
        }
        run = end;
    }
}

// What one thread made: the keys of the texts it took that need one.
struct TPart {
    std::string arena;
    std::vector<TKeyed> keyed;
    std::exception_ptr failure;
};

// The texts each thread takes at a time: few enough that the threads finish together, enough
// that taking them costs nothing.
constexpr std::size_t TextsPerChunk = 1024;

unsigned PartsFor(std::size_t n) {
    // A thread is worth starting only for many keys: each part has at least this many.
    constexpr std::size_t TextsPerPart = 4096;
    return static_cast<unsigned>(std::clamp<std::size_t>(n / TextsPerPart, 1, WorkThreadLimit()));
}

// The keys of every part in one table, shared out by their first eight bytes into ranges of about
// equal size, one range after another in key order: range r is keys[start[r], start[r + 1]).
// Equal keys have equal first bytes and so share a range. There are a few ranges a thread, so
// that the groups of the first ones can be handed over while the later ones are still sorted.
struct TRanges {
    std::vector<TKeyed, TTableAllocator<TKeyed>> keys;
    std::vector<std::size_t> start; // one more than the ranges, and one spare at the end
};

TRanges ShareIntoRanges(std::vector<TPart>& part, unsigned parts) {
    constexpr unsigned RangesPerPart = 4;
    std::size_t keys = 0;
    for (TPart& p : part) {
        keys += p.keyed.size();
        for (TKeyed& k : p.keyed) {
            k.key = p.arena.data() + k.at;
            k.high = ChunkAt(k.key, k.size, 0);
        }
    }
    std::vector<std::uint64_t> bounds; // a range holds the chunks above one bound up to the next
    if (parts > 1 && keys > 1) {
        std::vector<std::uint64_t> sample;
        const std::size_t step = std::max<std::size_t>(keys / 1024, 1);
        std::size_t i = 0;
        for (const TPart& p : part)
            for (const TKeyed& k : p.keyed)
                if (i++ % step == 0) sample.push_back(k.high);
        std::sort(sample.begin(), sample.end());
        const unsigned wanted = parts * RangesPerPart;
        for (unsigned b = 1; b < wanted; ++b)
            bounds.push_back(sample[sample.size() * b / wanted]);
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    }
    auto rangeOf = [&](std::uint64_t chunk) {
        return static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), chunk) -
                                        bounds.begin());
    };
    TRanges out;
    // Counted at start[r + 2], summed, then advanced by placing: start[r] where range r begins.
    out.start.assign(bounds.size() + 3, 0);
    for (const TPart& p : part)
        for (const TKeyed& k : p.keyed)
            ++out.start[rangeOf(k.high) + 2];
    for (std::size_t r = 2; r < out.start.size(); ++r)
        out.start[r] += out.start[r - 1];
    BeforeGrowth(TGrowth::Groups);
    out.keys.resize(keys);
    for (const TPart& p : part)
        for (const TKeyed& k : p.keyed)
            out.keys[out.start[rangeOf(k.high) + 1]++] = k;
    return out;
}

// The groups of a sorted range: runs of equal keys, each named by its lowest text index, which
// comes first. A text keyed before its count was known may have no records: it names no group.
// With variants, every other text of a group is added to them.
void GroupRange(std::span<const TKeyed> range, std::span<const std::int32_t> counts,
                std::vector<TLocaleGroup>& out, std::vector<TLocaleVariant>* variants) {
    out.reserve(range.size());
    bool newKey = true;
    for (const TKeyed& k : range) {
        if (!k.same) newKey = true;
        if (counts[k.text] <= 0) continue;
        if (newKey)
            out.push_back(TLocaleGroup{k.text, 0});
        else if (variants)
            variants->push_back(TLocaleVariant{k.text, out.back().first});
        newKey = false;
        out.back().count += counts[k.text];
    }
}

} // namespace

struct TLocaleGrouper::TState {
    explicit TState(const TTextSource& t) : texts(t) {}
    const TTextSource& texts;
    bool matchCase = false;
    std::string suffix;
    // Written before finished is set, read by those that saw it set.
    std::span<const std::int32_t> counts;

    std::atomic<std::size_t> published{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> next{0}; // the first text no thread has taken

    TPart backgroundPart;
    TWorkerThread background; // writes backgroundPart only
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
                Key(part, from, to, done);
            }
        } catch (...) {
            part.failure = std::current_exception();
            // The others stop at their next chunk.
            stop = true;
            Wake();
        }
    }

    // Keys texts [from, to). Once every text is in (done), counts can be read: a text without
    // records needs no key.
    void Key(TPart& part, std::size_t from, std::size_t to, bool done) {
        BeforeGrowth(TGrowth::Keys);
        for (std::size_t k = from; k < to; ++k) {
            if (done && counts[k] <= 0) continue;
            const std::string_view text = texts.TextAt(k);
            const std::size_t at = part.arena.size();
            AppendLocaleSortKey(text, suffix, matchCase, part.arena);
            const std::size_t size = part.arena.size() - at;
            if (size > 0xFFFF) throw std::length_error("sort key too long");
            part.keyed.push_back(TKeyed{0, 0, nullptr, static_cast<std::uint32_t>(k),
                                        static_cast<std::uint32_t>(at),
                                        static_cast<std::uint16_t>(size), 0, 0});
        }
    }
};

TLocaleGrouper::TLocaleGrouper(const TTextSource& texts, bool matchCase, std::string_view suffix,
                               bool background, std::size_t expected)
    : state_(std::make_unique<TState>(texts)) {
    TState& st = *state_;
    st.matchCase = matchCase;
    // The separator that follows a name is a control character, which the comparison passes
    // over: a suffix that weighs nothing on its own adds nothing to any text's key, so the texts
    // are keyed without it, which spares copying each text and keying the longer one.
    if (!suffix.empty() && CompareLocale(suffix, {}, matchCase) != 0) st.suffix = suffix;
    if (background && WorkThreadLimit() > 1) {
        // It keys most of the texts: room for them up front, which takes pages only as they are
        // written, spares copying the keys as they grow.
        expected = std::clamp<std::size_t>(expected, TextsPerChunk, std::size_t{1} << 18);
        try {
            st.backgroundPart.arena.reserve(expected * 96);
            st.backgroundPart.keyed.reserve(expected);
        } catch (const std::bad_alloc&) {
            // No room in one piece (a 32-bit process): the keys grow as they come.
        }
        // Without a thread every text is keyed by Finish.
        st.background.Start([&st] { st.Work(st.backgroundPart); });
    }
}

TLocaleGrouper::~TLocaleGrouper() {
    // Stopped, not finished: a grouper dropped before Finish (a load that failed) has no counts,
    // and a chunk taken as finished would read them.
    state_->stop = true;
    state_->Wake();
    state_->background.Join();
}

void TLocaleGrouper::Publish(std::size_t n) {
    const std::size_t before = state_->published.load(std::memory_order_relaxed);
    state_->published.store(n, std::memory_order_release);
    // A waiting thread is woken once a chunk more is there, not for every text.
    if (n / TextsPerChunk != before / TextsPerChunk) state_->Wake();
}

void TLocaleGrouper::Finish(std::span<const std::int32_t> counts, unsigned parts,
                            const std::function<void(std::span<const TLocaleGroup>)>& take,
                            std::vector<TLocaleVariant>* variants) {
    TState& st = *state_;
    const std::size_t n = st.published.load(std::memory_order_relaxed);
    st.counts = counts;
    st.finished.store(true, std::memory_order_release);
    st.Wake();

    if (parts == 0) parts = PartsFor(n);
    parts = static_cast<unsigned>(std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(n, 1)));
    const bool hasBackground = st.background.Running();
    // Each thread a part of its own: the one keying already, and this one with those started now.
    std::vector<TPart> part(parts - (hasBackground && parts > 1 ? 1 : 0));
    for (TPart& p : part) {
        // Room for keys of a typical length; longer ones grow the buffer.
        p.arena.reserve(n / parts * 48);
        p.keyed.reserve(n / parts + TextsPerChunk);
    }
    RunShared(static_cast<unsigned>(part.size()), [&](unsigned slot) { st.Work(part[slot]); });
    st.background.Join();
    if (hasBackground) part.push_back(std::move(st.backgroundPart));
    for (const TPart& p : part)
        if (p.failure) std::rethrow_exception(p.failure);

    TRanges ranges = ShareIntoRanges(part, parts);
    std::vector<TKeyed, TTableAllocator<TKeyed>>& sorted = ranges.keys;
    const std::vector<std::size_t>& start = ranges.start;
    const std::size_t rangeCount = start.size() - 2;
    // Each range is sorted by one thread, which then makes its groups. This thread hands the
    // groups over in range order as soon as the ranges before are done, between ranges of its
    // own, and what is left once every range is sorted.
    std::vector<std::vector<TLocaleGroup>> groups(rangeCount);
    std::vector<std::vector<TLocaleVariant>> rangeVariants(variants ? rangeCount : 0);
    std::vector<std::atomic<bool>> done(rangeCount);
    std::size_t handedOver = 0; // this thread's
    auto handOver = [&](bool all) {
        for (; handedOver < rangeCount; ++handedOver) {
            if (!all && !done[handedOver].load(std::memory_order_acquire)) break;
            take(groups[handedOver]);
            std::vector<TLocaleGroup>().swap(groups[handedOver]);
        }
    };
    RunPieces(parts, rangeCount, [&](std::size_t r, unsigned slot) {
        SortByKey(sorted, start[r], start[r + 1], 0, false);
        GroupRange(std::span(sorted).subspan(start[r], start[r + 1] - start[r]), counts, groups[r],
                   variants ? &rangeVariants[r] : nullptr);
        done[r].store(true, std::memory_order_release);
        if (slot == 0) handOver(false);
    });
    handOver(true);
    if (variants)
        for (const std::vector<TLocaleVariant>& v : rangeVariants)
            variants->insert(variants->end(), v.begin(), v.end());
}

} // namespace knv
