// Similar sources: texts that differ only in case, punctuation, word order or repeated words
// share a fingerprint; entries with one fingerprint form a group with a merge suggestion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/EditHistory.h"
#include "data/StringListEx.h"

namespace knv {

// The words of the text (letters, digits and the Latin-1 letters 0xC0-0xFF but 0xD7 and 0xF7),
// case folded, without repeats, sorted by their bytes and joined with one blank.
std::string Fingerprint(std::string_view text);

struct TSimilarGroup {
    std::vector<int> Entries; // list positions, ascending; at least two
    int Suggestion = -1;      // the entry with the highest count; the first of equal ones
};

// The groups of the list, in the list order of their first entry. A name whose fingerprint is
// empty belongs to no group.
std::vector<TSimilarGroup> FindSimilarSources(const TStringListEx& sources);

// Every grouped entry, group after group.
std::vector<int> SimilarEntries(const std::vector<TSimilarGroup>& groups);

// The suggestion's name, trimmed: the value offered to the other entries of its group.
std::string SuggestionText(const TStringListEx& sources, const TSimilarGroup& group);

// Stores the suggestion of its group, as the grid would store a typed text, in every grouped
// entry other than the suggestion whose value is not set. Returns the number of values stored.
int FillSuggestions(TStringListEx& sources, const std::vector<TSimilarGroup>& groups,
                    TEditStep* step = nullptr);

} // namespace knv
