// The counted list against the comparison itself, over texts of every byte from 1 to 255: a load
// in bulk (sort keys), from a list of texts or from a record file, must end exactly as adding the
// texts one at a time by a binary search on the comparison, on one thread or several, and
// FindName (sort keys) must give what a scan by the comparison gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LoadPaths.h"
#include "data/LocaleGroups.h"
#include "data/RecordFile.h"
#include "data/StringListEx.h"
#include "system/Collation.h"

namespace knv {
namespace {

struct TRefEntry {
    std::string name; // the entry's text is the name and one separator
    std::int32_t count;
    bool operator==(const TRefEntry&) const = default;
};

// Adding one name and its separator: locate the text by the binary search of a sorted list,
// count a repeat at the found position, otherwise insert there.
void AddByBinarySearch(std::vector<TRefEntry>& list, const std::string& name) {
    const std::string text = name + ValueSeparator;
    int low = 0, high = static_cast<int>(list.size()) - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c =
            CompareLocale(list[static_cast<std::size_t>(mid)].name + ValueSeparator, text, false);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                low = mid;
            }
        }
    }
    if (found)
        ++list[static_cast<std::size_t>(low)].count;
    else
        list.insert(list.begin() + low, TRefEntry{name, 1});
}

// The first entry whose name compares equal, scanning from index 0.
int FindNameByScan(const std::vector<TRefEntry>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (CompareLocale(list[i].name, name, false) == 0) return static_cast<int>(i);
    return -1;
}

std::string Shown(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Pieces that collations treat specially: control bytes, expansions (sharp s, ae, oe and their
// ligatures), ignorable characters (soft hyphen), hyphens, apostrophes, blanks, accents.
const char* const kPieces[] = {
    "a",    "A",    "e",    "E",    "s",    "S",    "ss",   "SS",   "\xDF", "ae",   "AE",
    "\xE6", "\xC6", "oe",   "OE",   "\x8C", "\x9C", "-",    "'",    "\xAD", "\x96", "\x97",
    " ",    "\t",   "\x01", "\x03", "\x1F", "\x7F", "\x81", "\x8D", "\xA0", "\xE9", "\xC9",
    "\xFF", "\x9F", "\xB2", "2",    "\xBD", "1/2",  "th",   "\xFE", "\xDE", "\xF0", "d"};

std::string RandomText(std::mt19937& rng) {
    std::string t;
    const int pieces = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int k = 0; k < pieces; ++k) {
        if (std::uniform_int_distribution<int>(0, 2)(rng) == 0)
            t += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
        else
            t +=
                kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)];
    }
    return t.substr(0, 60);
}

// A text like t: ASCII letters' case flipped at random, or a piece dropped in somewhere.
std::string Variant(const std::string& t, std::mt19937& rng) {
    std::string v = t;
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        for (char& c : v)
            if (std::isalpha(static_cast<unsigned char>(c)) && c > 0 && rng() % 2) c ^= 0x20;
    } else {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, v.size())(rng);
        v.insert(
            at,
            kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)]);
    }
    return v.substr(0, 60);
}

TEST(CollationDifferential, BulkLoadAndFindNameAgreeWithTheComparison) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        std::vector<std::string> bases;
        for (int k = 0; k < 400; ++k)
            bases.push_back(RandomText(rng));
        std::vector<std::string> names;
        for (int k = 0; k < 2500; ++k) {
            const std::string& b =
                bases[std::uniform_int_distribution<std::size_t>(0, bases.size() - 1)(rng)];
            names.push_back(rng() % 3 ? b : Variant(b, rng));
        }

        std::vector<TRefEntry> ref;
        for (const std::string& n : names)
            AddByBinarySearch(ref, n);
        const std::vector<std::int32_t> ones(names.size(), 1);
        TStringListEx bulk = test::LoadingList();
        test::AddGrouped(bulk, names, ones);

        std::vector<TRefEntry> got;
        for (int i = 0; i < bulk.Count(); ++i) {
            got.push_back({bulk.EntryName(i), bulk.CountOf(i)});
            ASSERT_EQ(bulk.Strings(i), got.back().name + ValueSeparator);
        }
        ASSERT_EQ(got.size(), ref.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], ref[i])
                << "entry " << i << ": bulk " << Shown(got[i].name) << " x" << got[i].count
                << ", one by one " << Shown(ref[i].name) << " x" << ref[i].count;
        }

        // Texts that differ in bytes were merged, so the cases did exercise the comparison.
        EXPECT_LT(ref.size(), std::set<std::string>(names.begin(), names.end()).size());

        // The grouping behind the load, with the texts shared out among any number of threads,
        // keyed at the end or as they are published a few at a time: the same entries.
        struct {
            unsigned parts;
            bool background;
            std::size_t step;
        } ways[] = {{2, false, 0}, {3, false, 0}, {8, false, 0},
                    {1, true, 97}, {2, true, 97}, {3, true, 1}};
        for (const auto& w : ways) {
            SCOPED_TRACE("parts " + std::to_string(w.parts) + ", published " +
                         std::to_string(w.step) + " at a time");
            TStringListEx grouped = test::LoadingList();
            test::AddGrouped(grouped, names, ones, w.parts, w.background, w.step);
            ASSERT_EQ(grouped.Count(), static_cast<int>(ref.size()));
            for (int i = 0; i < grouped.Count(); ++i)
                ASSERT_EQ((TRefEntry{grouped.EntryName(i), grouped.CountOf(i)}),
                          ref[static_cast<std::size_t>(i)])
                    << "entry " << i;
        }

        // The same texts as the sources of a record file, each record's character area filled
        // past its text: the loader counts the texts by their bytes, then groups them.
        {
            std::vector<TRefEntry> fileRef;
            std::vector<std::string> held;
            for (const std::string& n : names) {
                if (n.empty()) continue; // a record without a source text
                AddByBinarySearch(fileRef, n);
                held.push_back(n);
            }
            TStringListEx loaded = test::LoadingList();
            const TFileResult r =
                test::LoadFromFile(loaded, held, std::vector<std::int32_t>(held.size(), 1));
            ASSERT_FALSE(r.Aborted()) << r.Message;
            ASSERT_EQ(loaded.Count(), static_cast<int>(fileRef.size()));
            for (int i = 0; i < loaded.Count(); ++i)
                ASSERT_EQ((TRefEntry{loaded.EntryName(i), loaded.CountOf(i)}),
                          fileRef[static_cast<std::size_t>(i)])
                    << "entry " << i << ": loaded " << Shown(loaded.EntryName(i)) << ", one by one "
                    << Shown(fileRef[static_cast<std::size_t>(i)].name);
        }

        bulk.SetSorted(false);
        std::vector<std::string> probes = bases;
        for (int k = 0; k < 600; ++k)
            probes.push_back(Variant(names[static_cast<std::size_t>(k)], rng));
        for (const std::string& p : probes)
            ASSERT_EQ(bulk.FindName(p), FindNameByScan(ref, p)) << Shown(p);
    }
}

// A grouper whose texts never reach Finish (a load that failed part way) stops its keying thread
// cleanly, whatever chunk the thread was taking: it reads only texts published, and none once it
// is gone. Many times over, since the moment that matters is short.
TEST(LocaleGrouper, DroppedWithoutFinishWhileKeying) {
    struct TWatched final : TTextSource {
        std::vector<std::string> texts;
        std::atomic<std::size_t> published{0};
        std::atomic<bool> gone{false};
        mutable std::atomic<bool> readUnpublished{false}, readWhenGone{false};
        std::string_view TextAt(std::size_t k) const override {
            if (k >= published) readUnpublished = true;
            if (gone) readWhenGone = true;
            return texts[k];
        }
    } watched;
    for (int k = 0; k < 6000; ++k)
        watched.texts.push_back("Source text number " + std::to_string(k * 7919 % 6000));
    for (int round = 0; round < 300; ++round) {
        watched.gone = false;
        {
            TLocaleGrouper grouper(watched, false, std::string_view(&ValueSeparator, 1), true);
            watched.published = watched.texts.size() * static_cast<std::size_t>(round % 3 + 1) / 3;
            grouper.Publish(watched.published);
        }
        watched.gone = true;
        ASSERT_FALSE(watched.readUnpublished) << "round " << round;
        ASSERT_FALSE(watched.readWhenGone) << "round " << round;
    }
}

} // namespace
} // namespace knv
