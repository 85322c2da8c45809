// Similar sources: groups of source texts that probably name one source, by one of four methods.
//
// Words are runs of letters and runs of digits; a letter is what the code page's character is
// to the system (system/CodePageChars.h), folded to its small form without accents, so 'M\xFCller'
// and 'Muller' are one word; every other byte (blanks, punctuation, control characters)
// separates words. Digits are '0' to '9'.
// Umlauts and ligatures count as they are written out ('\xDF' as "ss", '\xE6' as "ae"), and a
// written-out umlaut as its letter, so 'M\xFCller', 'Mueller' and 'Muller' are one word, and
// so are 'K\xF6ln' and 'Koeln', 'Stra\xDFe' and 'Strasse'. Which pairs of letters are
// written-out umlauts comes from the code page's own letters (a, o or u and "e" for each of them
// with a diaeresis); no other pair is read as a letter ('Lienz' stays apart from 'Linz', 'Saal'
// from 'Sal'), and a code page without umlauts reads every pair as it stands.
// A web address counts as its site's name: "http://", "https://" and "www." at its start and its
// last dot-ending (".com", ".org", ...) are no words, so 'www.findagrave.com' is the word
// 'findagrave' and 'Ancestry.com' the word 'ancestry'. Without "http://", "https://" or "www."
// in front, an ending counts only in small letters, so that 'St.Mary' keeps its 'Mary'.
// Numbers name a source, and so do identifiers: a word of one letter ('Book C', 'Vol. B') or a
// Roman numeral ('Band II', 'Teil IV'), folded as any word, so 'book c' is 'Book C'. "a" and "I"
// are words where they stand between two words of more letters that are no numerals ('Find a
// Grave'). A text's numbers are its digit runs and identifiers in order: two texts whose numbers
// differ are never in one group, whatever the method. A text with no letter and no digit is never
// grouped.
// - Fingerprint: the letter words, sorted and without repeats, and the numbers in order.
//   'Census, 1900.' and '1900 census' have one fingerprint.
// - N-gram Fingerprint: the sorted distinct runs of Size letters of the text's letter words with
//   everything else removed, and the numbers in order; a text of fewer letters has its letters
//   as its one run. Catches words run together or split ('Parishregister').
// - Edit Distance: the letter words joined by one blank; texts with the same numbers whose forms
//   differ by at most Size insertions, deletions or substitutions of a letter are in one group,
//   and so is anything such a chain of texts reaches.
// - Phonetic: each letter word by its Cologne phonetic code (made for German names: 'Meier',
//   'Mayer' and 'Maier' are all 67), the distinct codes sorted, and the numbers in order; a
//   word with a letter of another alphabet counts as its folded letters. Texts that sound alike
//   but name different places ('Linz', 'Lienz') are one group too, in this method only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/StringListEx.h"
#include "system/CodePageChars.h"

namespace knv {

enum class TSimilarMethod { Fingerprint, NgramFingerprint, EditDistance, Phonetic };

// The bytes of the code page as the methods read them: for each byte its kind and the small
// numbers of its folded letters, which the keys are made of.
class TTextFolder {
  public:
    // The program's code page; codePage for tests.
    explicit TTextFolder(unsigned codePage = 0);
    TCharKind KindOf(unsigned char c) const { return kind_[c]; }
    // The folded letters of a letter byte as written out ('\xE4' is two: "ae"), each one byte
    // (never 0), as a view.
    std::string_view Folded(unsigned char c) const { return folded_[c]; }
    // The letter a to z that a folded letter is, or 0 for a letter of another alphabet.
    char LatinOf(char folded) const { return latin_[static_cast<unsigned char>(folded)]; }

    // The text's words: its letter words folded, one after the other in `letters`, each ending
    // at its entry of `ends`; and its numbers, in order: digit runs, and identifiers as byte 1
    // and their folded letters, kept in `marks`. `site` is room for the text with its web
    // addresses as site names.
    struct TWords {
        std::string letters;
        std::vector<std::uint32_t> ends;
        std::vector<std::string_view> numbers;
        std::string marks;
        std::string site;
        std::string latin, codes; // room for a word in letters a to z and the words' codes
    };
    // The digit runs are views of the text, or of out.site when the text holds a web address.
    void Split(std::string_view text, TWords& out) const;

  private:
    bool WrittenOutPair(char first, char second) const {
        return umlautPairs_[static_cast<unsigned char>(first)][static_cast<unsigned char>(second)];
    }
    // Whether the next word from text[from] on is a letter word of more letters, no numeral.
    bool PlainWordAt(std::string_view text, std::size_t from) const;
    // The letter word text[from, to), folded into out.letters from wordStart, as a word or an
    // identifier; afterWord: the word before it is a plain word, and then whether this one is.
    void EndWord(std::string_view text, std::size_t from, std::size_t to, std::size_t wordStart,
                 bool& afterWord, TWords& out) const;

    std::array<TCharKind, 256> kind_{};
    std::string folded_[256];
    std::array<char, 256> latin_{};
    std::array<std::array<bool, 256>, 256> umlautPairs_{};
    std::size_t longestFolded_ = 1;
};

// The text with the parts of its web addresses that are no part of a site's name made blanks;
// the text itself (no copy) when it holds none. scratch holds the copy. A quick look first passes
// over texts that can hold no address (no dot and no colon).
std::string_view SiteNames(std::string_view text, std::string& scratch);
// The same, each word of the text looked at: what SiteNames gives, more slowly.
std::string_view SiteNamesOfEveryWord(std::string_view text, std::string& scratch);

// The Cologne phonetic code of a word of small letters a to z (other bytes are skipped), as the
// digits '0' to '8'; empty for a word with no letter that has a code.
void AppendColognePhonetic(std::string_view word, std::string& code);

// The key that groups a text under Fingerprint, N-gram Fingerprint (size: the n-gram size) or
// Phonetic, or under Edit Distance its block (the digit runs) and form; empty for a text that is
// never grouped.
std::string SimilarKey(const TTextFolder& folder, std::string_view text, TSimilarMethod method,
                       int size);
// The same into key, with the words' room kept from one call to the next.
void AppendSimilarKey(const TTextFolder& folder, std::string_view text, TSimilarMethod method,
                      int size, TTextFolder::TWords& words, std::vector<std::string_view>& views,
                      std::string& key);

struct TSimilarGroup {
    std::vector<int> Entries; // list positions, ascending; at least two
    std::int64_t Records = 0; // the sum of their counts
};

// Called now and then with the share done (0 to 100); false stops the grouping.
using TSimilarProgress = std::function<bool(int percent)>;

// The groups among the given entries of the list (positions, each once), largest record count
// first, ties by their first entry. Size: the n-gram size or the edit distance (1 to 3).
// Returns false, with no groups, when progress asked to stop. Out of memory comes out as
// std::bad_alloc or std::length_error, with groups untouched.
bool FindSimilarGroups(const TStringListEx& list, const std::vector<int>& entries,
                       TSimilarMethod method, int size, const TTextFolder& folder,
                       std::vector<TSimilarGroup>& groups, const TSimilarProgress& progress = {});

// Levenshtein distance of a and b when it is at most limit, otherwise limit + 1.
int BoundedEditDistance(std::string_view a, std::string_view b, int limit);

} // namespace knv
