// Fingerprints are computed once per entry; groups are gathered through a hash of fingerprints
// in one pass, so thousands of entries group in linear time.
#include "data/SimilarSources.h"

#include <algorithm>
#include <unordered_map>

#include "data/SourceEdits.h"
#include "toolkit/Memory.h"

namespace knv {

namespace {

// Reduces each entry name to its sorted set of folded words, gathers entries whose results are
// equal, and offers the name with the highest count as the new value for the rest. Groups refer to
// entries by list position, so the list must keep its order and length from FindSimilarSources
// until SuggestionText and FillSuggestions have used them. Only FillSuggestions changes the list.
unsigned char Fold(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    // 0xC0 becomes 0xE0; 0xD7 is no letter, and adding 0x20 would give 0xF7, another sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    return c;
}

bool InWord(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

} // namespace

// "The dog, the CAT" gives "cat dog the"; a text without word characters gives an empty string.
std::string Fingerprint(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (InWord(c)) {
            word += static_cast<char>(Fold(c));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is emptied before the next word.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    // std::string compares as unsigned bytes (char_traits<char>::lt), the order asked for.
    std::sort(words.begin(), words.end());
    // unique drops only neighbouring repeats, so the sort must come first.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

std::vector<TSimilarGroup> FindSimilarSources(const TStringListEx& sources) {
    BeforeGrowth(TGrowth::Similar);
    std::unordered_map<std::string, std::size_t> byPrint;
    std::vector<TSimilarGroup> all;
    for (int i = 0; i < sources.Count(); ++i) {
        std::string print = Fingerprint(sources.EntryName(i));
        if (print.empty()) continue;
        // all.size() is the index a new group will take; for a known fingerprint the stored index
        // stays.
        auto [it, added] = byPrint.try_emplace(std::move(print), all.size());
        if (added) all.emplace_back();
        TSimilarGroup& g = all[it->second];
        g.Entries.push_back(i);
        // The strict comparison keeps the earliest entry among equal counts.
        if (g.Suggestion < 0 || sources.CountOf(i) > sources.CountOf(g.Suggestion))
            g.Suggestion = i;
    }
    std::vector<TSimilarGroup> groups;
    for (TSimilarGroup& g : all)
        if (g.Entries.size() >= 2) groups.push_back(std::move(g));
    return groups;
}

std::vector<int> SimilarEntries(const std::vector<TSimilarGroup>& groups) {
    std::vector<int> entries;
    for (const TSimilarGroup& g : groups)
        entries.insert(entries.end(), g.Entries.begin(), g.Entries.end());
    return entries;
}

std::string SuggestionText(const TStringListEx& sources, const TSimilarGroup& group) {
    return std::string(TrimControls(sources.EntryName(group.Suggestion)));
}

int FillSuggestions(TStringListEx& sources, const std::vector<TSimilarGroup>& groups,
                    TEditStep* step) {
    int filled = 0;
    for (const TSimilarGroup& g : groups) {
        const std::string suggestion = SuggestionText(sources, g);
        for (int i : g.Entries) {
            // A value of blanks alone counts as not set; any other value is kept.
            if (i == g.Suggestion || !TrimControls(sources.EntryValue(i)).empty()) continue;
            // The row of entry i shows its name exactly as stored; the grid hands that on.
            if (StoreNewValue(sources, sources.EntryName(i), suggestion, step) ==
                TStoreResult::Stored)
                ++filled;
        }
    }
    return filled;
}

} // namespace knv
