// The one hash of this program's tables (MixHash for a word, HashBytes for a run of bytes) and
// the one open table (THashSlots) that finds an entry by its hash. What a key is, and when two
// keys are the same (case, blanks), stays with each table's owner: the table holds only entry
// numbers, and asks the owner whether an entry is the one sought.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace knv {

// Spreads every bit of h over all 64: both the low bits (a table's slot) and the high ones (its
// tag, a filter's bit) depend on each bit of h.
constexpr std::uint64_t MixHash(std::uint64_t h) {
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 28);
}

namespace hash_detail {

constexpr std::uint64_t K[9] = {
    0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
    0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull,
    0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull, 0xC2B2AE3D27D4EB4Full};

inline std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The eight words of a block of 64 bytes, each with a multiplier of its own: the products do not
// wait for each other, and words that trade places give another sum.
inline std::uint64_t BlockSum(const char* p) {
    std::uint64_t sum = 0;
    for (int w = 0; w < 8; ++w)
        sum += (Load8(p + 8 * w) ^ K[w]) * K[w + 1];
    return sum;
}

} // namespace hash_detail

// The hash of a run of bytes: blocks of 64 bytes, the last one filled up with zeros, each summed
// and mixed into the length. Equal bytes give equal hashes.
inline std::uint64_t HashBytes(std::string_view s) {
    using namespace hash_detail;
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t h = K[8] ^ (s.size() * K[0]);
    for (; n > 64; n -= 64, p += 64)
        h = MixHash(h + BlockSum(p));
    if (n == 64) return MixHash(h + BlockSum(p));
    char last[64] = {};
    if (n) std::memcpy(last, p, n);
    return MixHash(h + BlockSum(last));
}

namespace hash_detail {
template <class Keep> struct TSlot {
    std::uint32_t tag = 0;
    std::uint32_t entry = 0xFFFFFFFF;
    Keep kept{};
};
template <> struct TSlot<void> {
    std::uint32_t tag = 0;
    std::uint32_t entry = 0xFFFFFFFF;
};
} // namespace hash_detail

// A table that finds entry numbers (0, 1, 2, ..., below None) by their hash: open addressing with
// linear probing over a power of two of 8-byte slots, each the high half of its entry's hash (a
// tag, so that most other entries are passed by without being read) and the entry's number.
// Whatever the owner keeps in a slot beside them (Keep: a copy of the key, read without a second
// look elsewhere) is written with it. The owner keeps the table at most as full as it wants, by
// Rehash before the entry that would fill it too far.
template <class Keep = void, template <class> class Alloc = std::allocator> class THashSlots {
  public:
    static constexpr std::uint32_t None = 0xFFFFFFFF;
    using TSlot = hash_detail::TSlot<Keep>;

    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    // The smallest power of two, and at least `least`, that holds n entries at most half full.
    static std::size_t SlotsFor(std::size_t n, std::size_t least = 64) {
        std::size_t size = least;
        while (size < 2 * n)
            size *= 2;
        return size;
    }

    std::size_t Size() const { return slots_.size(); }

    // The entry with this hash that same(slot) takes for the one sought, or None; then, with
    // free, the slot where it belongs (for Publish). The table is never full: a search ends.
    template <class Same>
    std::uint32_t Find(std::uint64_t hash, Same&& same, std::size_t* free = nullptr) const {
        const std::uint32_t tag = Tag(hash);
        for (std::size_t i = static_cast<std::size_t>(hash) & mask_;; i = (i + 1) & mask_) {
            const TSlot& s = slots_[i];
            if (s.entry == None) {
                if (free) *free = i;
                return None;
            }
            if (s.tag == tag && same(s)) return s.entry;
        }
    }

    // Makes entry known under hash at the free slot that Find gave. The owner has put everything
    // the entry needs in place before: a search finds the entry from this write on.
    void Publish(std::size_t free, std::uint64_t hash,
                 std::uint32_t entry) requires std::is_void_v<Keep> {
        slots_[free] = TSlot{Tag(hash), entry};
    }
    template <class K>
    void Publish(std::size_t free, std::uint64_t hash, std::uint32_t entry,
                 const K& kept) requires(!std::is_void_v<Keep>) {
        slots_[free] = TSlot{Tag(hash), entry, kept};
    }

    // The first slot a search for hash reads, fetched ahead; and that slot, to fetch its entry.
    void Fetch(std::uint64_t hash) const {
        __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & mask_]);
    }
    const TSlot& Home(std::uint64_t hash) const {
        return slots_[static_cast<std::size_t>(hash) & mask_];
    }

    // A table of `slots` slots (a power of two, above the entries) holding entries 0 to
    // entries - 1 anew, in that order, hashOf(k) being entry k's hash. The new slots are all made
    // before the old ones go: when memory runs out, the table is as it was.
    template <class HashOf> void Rehash(std::size_t slots, std::size_t entries, HashOf&& hashOf) {
        static_assert(std::is_void_v<Keep>, "a table that keeps keys in its slots is made once");
        std::vector<TSlot, Alloc<TSlot>> made(slots);
        const std::size_t mask = slots - 1;
        for (std::size_t k = 0; k < entries; ++k) {
            const std::uint64_t h = hashOf(k);
            std::size_t i = static_cast<std::size_t>(h) & mask;
            while (made[i].entry != None)
                i = (i + 1) & mask;
            made[i] = TSlot{Tag(h), static_cast<std::uint32_t>(k)};
        }
        slots_.swap(made);
        mask_ = slots - 1;
    }
    // An empty table of `slots` slots (a power of two); as it was when memory runs out.
    void Reset(std::size_t slots) {
        std::vector<TSlot, Alloc<TSlot>> made(slots);
        slots_.swap(made);
        mask_ = slots - 1;
    }
    // No slots at all: Find must not be asked until a Reset or Rehash.
    void Clear() {
        std::vector<TSlot, Alloc<TSlot>>().swap(slots_);
        mask_ = 0;
    }

  private:
    std::vector<TSlot, Alloc<TSlot>> slots_;
    std::size_t mask_ = 0;
};

} // namespace knv
