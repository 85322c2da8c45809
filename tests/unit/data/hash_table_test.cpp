// The shared hash and open table: every entry found again through any number of growths, with
// hashes that collide wholly or in part, nothing found that was never put in, and a growth that
// runs out of memory leaving the table as it was.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "data/HashTable.h"
#include "tests/unit/support/Allocations.h"

using namespace knv;

namespace {

using THash = std::function<std::uint64_t(std::string_view)>;

// Texts numbered as they are first added, as the program's tables keep theirs: the table holds
// the numbers, the owner the texts, and the owner grows the table before it is over half full.
class TNames {
  public:
    explicit TNames(THash hash) : hash_(std::move(hash)) {
        table_.Reset(THashSlots<>::SlotsFor(0));
    }

    std::uint32_t Find(std::string_view name) const {
        return table_.Find(hash_(name),
                           [&](const THashSlots<>::TSlot& s) { return names_[s.entry] == name; });
    }
    std::uint32_t Add(std::string_view name) {
        if (2 * (names_.size() + 1) > table_.Size()) Grow(2 * table_.Size());
        const std::uint64_t h = hash_(name);
        std::size_t free = 0;
        const std::uint32_t found = table_.Find(
            h, [&](const THashSlots<>::TSlot& s) { return names_[s.entry] == name; }, &free);
        if (found != THashSlots<>::None) return found;
        names_.emplace_back(name);
        table_.Publish(free, h, static_cast<std::uint32_t>(names_.size() - 1));
        return static_cast<std::uint32_t>(names_.size() - 1);
    }
    void Grow(std::size_t slots) {
        table_.Rehash(slots, names_.size(), [&](std::size_t k) { return hash_(names_[k]); });
    }
    std::size_t Slots() const { return table_.Size(); }

  private:
    THash hash_;
    std::vector<std::string> names_;
    THashSlots<> table_;
};

std::string Name(int k) {
    return "Text " + std::to_string(k);
}

struct THashCase {
    const char* what;
    THash hash;
};

const std::vector<THashCase>& HashCases() {
    static const std::vector<THashCase> cases = {
        {"HashBytes", [](std::string_view s) { return HashBytes(s); }},
        {"every hash the same", [](std::string_view) { return std::uint64_t{42}; }},
        {"one tag, slots apart", [](std::string_view s) { return HashBytes(s) & 0xFFFFFFFFull; }},
        {"tags apart, one slot",
         [](std::string_view s) { return HashBytes(s) & 0xFFFFFFFF00000000ull; }},
        {"only the last slots",
         [](std::string_view s) { return (HashBytes(s) & 3) | 0xFFFFFFFFFFFFFFFCull; }},
    };
    return cases;
}

TEST(HashTable, EveryEntryIsFoundAgainThroughGrowthAndCollisions) {
    for (const THashCase& c : HashCases()) {
        SCOPED_TRACE(c.what);
        TNames names(c.hash);
        constexpr int N = 700;
        for (int k = 0; k < N; ++k) {
            ASSERT_EQ(names.Add(Name(k)), static_cast<std::uint32_t>(k));
            // Added again, a text keeps its number.
            ASSERT_EQ(names.Add(Name(k / 2)), static_cast<std::uint32_t>(k / 2));
        }
        EXPECT_GE(names.Slots(), 2u * N);
        for (int k = 0; k < N; ++k)
            ASSERT_EQ(names.Find(Name(k)), static_cast<std::uint32_t>(k));
        for (int k = N; k < N + 50; ++k)
            ASSERT_EQ(names.Find(Name(k)), THashSlots<>::None);
        EXPECT_EQ(names.Find(""), THashSlots<>::None);
    }
}

// Each allocation of a growth fails in turn: the growth throws and the table holds what it held,
// in the slots it had; a later growth then succeeds.
TEST(HashTable, AGrowthThatRunsOutOfMemoryLeavesTheTableAsItWas) {
    for (const THashCase& c : HashCases()) {
        SCOPED_TRACE(c.what);
        TNames names(c.hash);
        for (int k = 0; k < 30; ++k)
            names.Add(Name(k));
        const std::size_t slots = names.Slots();
        bool failed = true;
        for (long failAt = 1; failed; ++failAt) {
            bool threw = false;
            {
                knv::test::TAllocationWatch watch(failAt);
                try {
                    names.Grow(8 * slots);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = watch.Failed();
            }
            ASSERT_EQ(threw, failed);
            if (!failed) break;
            EXPECT_EQ(names.Slots(), slots);
            for (int k = 0; k < 30; ++k)
                ASSERT_EQ(names.Find(Name(k)), static_cast<std::uint32_t>(k));
            EXPECT_EQ(names.Find(Name(30)), THashSlots<>::None);
        }
        EXPECT_EQ(names.Slots(), 8 * slots);
        for (int k = 0; k < 30; ++k)
            ASSERT_EQ(names.Find(Name(k)), static_cast<std::uint32_t>(k));
    }
}

// What a slot keeps beside the entry is there when the slot is found.
TEST(HashTable, ASlotKeepsWhatItWasPublishedWith) {
    THashSlots<std::uint64_t> table;
    table.Reset(64);
    for (std::uint32_t k = 0; k < 20; ++k) {
        std::size_t free = 0;
        const std::uint64_t h = MixHash(k);
        ASSERT_EQ(table.Find(
                      h, [](const auto&) { return true; }, &free),
                  THashSlots<>::None);
        table.Publish(free, h, k, 1000 + k);
    }
    for (std::uint32_t k = 0; k < 20; ++k) {
        std::uint64_t kept = 0;
        EXPECT_EQ(table.Find(MixHash(k),
                             [&](const auto& s) {
                                 kept = s.kept;
                                 return s.entry == k;
                             }),
                  k);
        EXPECT_EQ(kept, 1000 + k);
    }
}

// Runs of bytes that differ anywhere, in one byte or in length alone (zeros after a text are not
// the text), hash apart, at the lengths around the blocks of 64 bytes; equal runs hash alike.
TEST(HashTable, HashBytesTellsRunsApartAtEveryLengthAndPlace) {
    std::set<std::uint64_t> seen;
    std::size_t runs = 0;
    for (const std::size_t length : {0, 1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200}) {
        const std::string zeros(length, '\0');
        ASSERT_TRUE(seen.insert(HashBytes(zeros)).second) << "zeros of length " << length;
        ++runs;
        for (std::size_t at = 0; at < length; ++at) {
            std::string run = zeros;
            run[at] = 'x';
            EXPECT_EQ(HashBytes(run), HashBytes(std::string(run)));
            ASSERT_TRUE(seen.insert(HashBytes(run)).second) << length << " bytes, x at " << at;
            ++runs;
        }
    }
    EXPECT_EQ(seen.size(), runs);
    // Words that trade places within a block give another hash.
    EXPECT_NE(HashBytes("aaaaaaaabbbbbbbb"), HashBytes("bbbbbbbbaaaaaaaa"));
    // The top and bottom bits both move with every bit of a word.
    std::set<std::uint64_t> tops, bottoms;
    for (std::uint64_t k = 0; k < 256; ++k) {
        tops.insert(MixHash(k) >> 56);
        bottoms.insert(MixHash(k << 56) & 0xFF);
    }
    EXPECT_GT(tops.size(), 120u);
    EXPECT_GT(bottoms.size(), 120u);
}

} // namespace
