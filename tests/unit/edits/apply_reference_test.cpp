// Apply against a plain reference: one full pass over the records per set value, in list order,
// comparing each record's text with the name by the list's comparison, on generated lists and
// records full of chains, case variants and cut values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/edits/EditsFixture.h"
#include "system/Collation.h"
#include "system/WorkThreads.h"

using namespace knv;
using namespace knv::test;

namespace {

std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

void ReferenceApply(const std::vector<std::pair<std::string, std::string>>& entries,
                    std::vector<TKNVDeath>& deaths) {
    for (const auto& [name, value] : entries) {
        const std::string v = Trimmed(value);
        if (v.empty()) continue;
        for (TKNVDeath& d : deaths) {
            if (d.Kind != 'S') continue;
            const std::size_t len = d.Rec.SourceLength > 60 ? 60 : d.Rec.SourceLength;
            if (CompareLocale(std::string(d.Rec.SourceChars, len), name, false) != 0) continue;
            const std::size_t n = v.size() > 60 ? 60 : v.size();
            d.Rec.SourceLength = static_cast<std::uint8_t>(n);
            std::memcpy(d.Rec.SourceChars, v.data(), n);
        }
    }
}

// Apply on lists and records made from one seed, checked record by record against the
// reference. Records are looked up in stretches of some 32,000, shared out among threads: lists of
// many records go through several stretches, also with no thread to spare.
void CheckSeed(unsigned seed, std::size_t fewest, std::size_t spread) {
    const std::string long60 = std::string(57, 'M') + "END";
    // Texts that chain into each other, differ in case or blanks only, or equal a 60-character
    // name once cut.
    const std::vector<std::string> pool = {"A",
                                           "B",
                                           "C",
                                           "D",
                                           "a",
                                           "b",
                                           " A",
                                           "A ",
                                           "AB",
                                           "ab",
                                           "Ab",
                                           "long text of a parish",
                                           "LONG TEXT OF A PARISH",
                                           long60,
                                           long60 + "tail",
                                           "\tA",
                                           "E",
                                           "F"};
    const char kinds[] = {'S', 'S', 'S', 'S', 'C', 'X', 'Z'};

    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };

    // Entries: names from the pool in a random order, no two equal by the list's comparison (as
    // a load leaves them).
    std::vector<std::string> names = pool;
    std::shuffle(names.begin(), names.end(), rng);
    names.resize(1 + pick(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size();)
            if (CompareLocale(names[i], names[j], false) == 0)
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& n : names) {
        const std::size_t r = pick(5);
        const std::string typed = r == 0   ? ""
                                  : r == 1 ? "  " + pool[pick(pool.size())] + " "
                                           : pool[pick(pool.size())];
        entries.emplace_back(n, MakeNewValue(typed));
    }

    std::vector<TKNVDeath> expected;
    TDeathList deaths;
    const std::size_t count = fewest + pick(spread);
    for (std::size_t i = 0; i < count; ++i) {
        const char kind = kinds[pick(sizeof kinds)];
        TKNVDeath d = MakeDeath(kind, pool[pick(pool.size())], static_cast<char>('a' + pick(26)));
        if (kind == KindNoSource) d.Rec.SourceLength = 0;
        if (pick(20) == 0) d.Rec.SourceLength = 61 + static_cast<std::uint8_t>(pick(100));
        d.RecNo = static_cast<std::int32_t>(i);
        expected.push_back(d);
        deaths.Add(d);
    }

    TStringListEx list;
    list.SetSorted(false);
    for (const auto& [n, v] : entries)
        list.AddCounted(n + ValueSeparator + v);
    CountVariants(list, deaths);

    ReferenceApply(entries, expected);
    ApplyChanges(list, deaths);

    for (std::size_t i = 0; i < count; ++i) {
        const TKNVDeath& got = deaths.Item(static_cast<int>(i));
        ASSERT_EQ(std::memcmp(&got.Rec, &expected[i].Rec, sizeof got.Rec), 0)
            << "seed " << seed << " record " << i << ": got [" << std::string(SourceText(got.Rec))
            << "] want [" << std::string(SourceText(expected[i].Rec)) << "]";
        ASSERT_EQ(got.Kind, expected[i].Kind);
        ASSERT_EQ(got.RecNo, expected[i].RecNo);
    }
}

TEST(ApplyChanges, MatchesOnePassPerValueOnGeneratedData) {
    const struct {
        const char* what;
        unsigned seeds;
        std::size_t fewest, spread; // records
        int threadStarts;           // -1: as the system gives them
    } cases[] = {
        {"a few records", 200, 50, 100, -1},
        {"records over several stretches", 3, 70000, 60000, -1},
        {"records over several stretches, no thread to spare", 2, 70000, 60000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetThreadStartsLeft(c.threadStarts);
        for (unsigned seed = 1; seed <= c.seeds; ++seed) {
            CheckSeed(seed, c.fewest, c.spread);
            if (HasFatalFailure()) break;
        }
        SetThreadStartsLeft(-1);
    }
}

} // namespace
