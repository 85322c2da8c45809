// Any bytes as source texts (one per line, the first byte choosing one of the four methods and
// the size): the grouping never crashes, each group holds two or more of the texts in ascending
// order with its record count, no text is in two groups, texts in one group share their numbers
// (digit runs, one-letter words and Roman numerals), Edit Distance joins exactly what comparing
// every pair of texts joins, and the quick look for web addresses agrees with their rule.
#include "data/similar/SimilarSources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_similar: %s\n", what);
    std::abort();
}

const knv::TTextFolder& Folder() {
    static const knv::TTextFolder folder(1250);
    return folder;
}

std::string BlockOf(const std::string& key) {
    return key.substr(0, key.find(std::string_view("\0\0", 2)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto method = static_cast<knv::TSimilarMethod>(data[0] % 4);
    const int n = 1 + (data[0] / 4) % 3;
    std::vector<std::string> texts;
    std::set<std::string> seen;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty() && texts.size() < 64) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        // A name ends at its first separator in the list.
        std::string text(rest.substr(0, std::min(end, rest.substr(0, end).find('\x03'))));
        if (seen.insert(text).second) texts.push_back(text);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    knv::TStringListEx list;
    list.SetSorted(false);
    std::vector<int> entries;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        list.AddCounted(texts[i] + knv::ValueSeparator);
        list.SetObject(static_cast<int>(i), static_cast<int>(1 + i % 3));
        entries.push_back(static_cast<int>(i));
    }
    // The quick look for web addresses passes over a text only where the rule finds none.
    for (const std::string& t : texts) {
        std::string quick, whole;
        if (knv::SiteNames(t, quick) != knv::SiteNamesOfEveryWord(t, whole))
            Fail("the quick look and the rule disagree");
    }
    std::vector<knv::TSimilarGroup> groups;
    if (!knv::FindSimilarGroups(list, entries, method, n, Folder(), groups)) Fail("stopped");

    std::vector<int> groupOf(texts.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const knv::TSimilarGroup& group = groups[g];
        if (group.Entries.size() < 2) Fail("a group of one");
        if (!std::is_sorted(group.Entries.begin(), group.Entries.end())) Fail("unsorted group");
        std::int64_t records = 0;
        const std::string block =
            BlockOf(knv::SimilarKey(Folder(), texts[static_cast<std::size_t>(group.Entries[0])],
                                    knv::TSimilarMethod::EditDistance, 1));
        for (int e : group.Entries) {
            if (groupOf[static_cast<std::size_t>(e)] >= 0) Fail("a text in two groups");
            groupOf[static_cast<std::size_t>(e)] = static_cast<int>(g);
            records += list.CountOf(e);
            const std::string key = knv::SimilarKey(Folder(), texts[static_cast<std::size_t>(e)],
                                                    knv::TSimilarMethod::EditDistance, 1);
            if (key.empty()) Fail("a text without words grouped");
            if (BlockOf(key) != block) Fail("other numbers in one group");
        }
        if (records != group.Records) Fail("wrong record count");
        if (g > 0 && groups[g - 1].Records < group.Records) Fail("groups out of order");
    }

    // The keys of one group are equal (Fingerprint, N-gram, Phonetic) or chained within n edits.
    std::vector<std::string> keys;
    for (const std::string& t : texts)
        keys.push_back(knv::SimilarKey(Folder(), t, method, n));
    std::vector<std::size_t> root(texts.size());
    for (std::size_t i = 0; i < root.size(); ++i)
        root[i] = i;
    const auto find = [&](std::size_t x) {
        while (root[x] != x)
            x = root[x];
        return x;
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (keys[i].empty() || keys[j].empty()) continue;
            bool join = keys[i] == keys[j];
            if (method == knv::TSimilarMethod::EditDistance) {
                const std::size_t si = keys[i].find(std::string_view("\0\0", 2));
                const std::size_t sj = keys[j].find(std::string_view("\0\0", 2));
                join = keys[i].substr(0, si) == keys[j].substr(0, sj) &&
                       knv::BoundedEditDistance(std::string_view(keys[i]).substr(si + 2),
                                                std::string_view(keys[j]).substr(sj + 2), n) <= n;
            }
            if (join) root[find(j)] = find(i);
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const bool together = groupOf[i] >= 0 && groupOf[i] == groupOf[j];
            if (together != (!keys[i].empty() && find(i) == find(j))) Fail("groups differ");
        }
    }
    return 0;
}
