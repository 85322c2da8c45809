// Keys are made once per text from the folded words. Fingerprint and N-gram Fingerprint group
// equal keys through a hash. Edit Distance first joins texts of equal form, then finds the pairs
// within the distance among the distinct forms of one block by their pieces: a form cut into
// Size + 1 pieces keeps at least one piece untouched by Size edits, found in the other form
// shifted by at most Size places. Only forms sharing such a piece, of a length within Size, are
// compared, and that comparison gives up once the distance is exceeded.
#include "data/similar/SimilarSources.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <numeric>
#include <unordered_map>

#include "data/HashTable.h"
#include "system/Memory.h"
#include "system/Trim.h"
#include "system/WorkThreads.h"

namespace knv {

namespace {

// The folded letters are numbered from 2; 1 stands for the blank between words of a form.
constexpr char kBlank = 1;

void AppendNumbers(std::string& key, const std::vector<std::string_view>& numbers) {
    key += '\0';
    key += '\0';
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        if (k) key += '\0';
        key += numbers[k];
    }
}

class TUnionFind {
  public:
    explicit TUnionFind(std::size_t n) : parent_(n) {
        std::iota(parent_.begin(), parent_.end(), 0u);
    }
    std::uint32_t Find(std::uint32_t x) {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }
    void Join(std::uint32_t a, std::uint32_t b) {
        a = Find(a), b = Find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

  private:
    std::vector<std::uint32_t> parent_;
};

// Where piece i of a form of the given length starts and ends (Size + 1 pieces).
std::size_t PieceStart(std::size_t length, int piece, int pieces) {
    return length * static_cast<std::size_t>(piece) / static_cast<std::size_t>(pieces);
}

// Pieces are found by a polynomial hash of their bytes (mod 2^64), so that any stretch of a form
// hashes in a few operations from the form's prefix hashes. Equal bytes hash equal; a collision
// only costs a comparison, since every pair found is compared before it is joined. It rolls, as
// HashBytes cannot: a stretch's hash comes from two prefix hashes; PieceKey then mixes it.
constexpr std::uint64_t kPieceBase = 0x100000001B3ull;

std::uint64_t PolyHash(std::string_view s) {
    std::uint64_t h = 0;
    for (char c : s)
        h = h * kPieceBase + static_cast<unsigned char>(c);
    return h;
}

// The index's hash of a piece: its bytes' hash with the block, the form's length and the piece's
// number.
std::uint64_t PieceKey(std::uint64_t poly, std::uint32_t block, std::size_t length, int piece) {
    return MixHash(poly ^ ((std::uint64_t{block} << 24 | std::uint64_t{length} << 4 |
                            static_cast<std::uint64_t>(piece)) *
                           0x9E3779B97F4A7C15ull));
}

struct TForm {
    std::string text;
    std::uint32_t block;
};

// Every form cut into limit + 1 pieces, each piece's key with its form, sorted by key, and the
// first piece of each key found through the shared table. Two forms within `limit` edits share a
// piece at a shift of at most `limit`.
class TPieceIndex {
  public:
    struct TPiece {
        std::uint64_t hash;
        std::uint32_t form;
    };

    TPieceIndex(const std::vector<TForm>& forms, int pieces) {
        index_.reserve(forms.size() * static_cast<std::size_t>(pieces));
        for (std::uint32_t f = 0; f < forms.size(); ++f) {
            const std::string& s = forms[f].text;
            longest_ = std::max(longest_, s.size());
            for (int i = 0; i < pieces; ++i) {
                const std::size_t from = PieceStart(s.size(), i, pieces);
                const std::size_t to = PieceStart(s.size(), i + 1, pieces);
                index_.push_back({PieceKey(PolyHash(std::string_view(s).substr(from, to - from)),
                                           forms[f].block, s.size(), i),
                                  f});
            }
        }
        std::sort(index_.begin(), index_.end(), [](const TPiece& a, const TPiece& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.form < b.form;
        });
        std::size_t keys = 0;
        for (std::size_t k = 0; k < index_.size(); ++k)
            keys += k == 0 || index_[k].hash != index_[k - 1].hash;
        first_.Reset(THashSlots<>::SlotsFor(keys));
        for (std::size_t k = 0; k < index_.size(); ++k) {
            if (k > 0 && index_[k].hash == index_[k - 1].hash) continue;
            std::size_t free = 0;
            first_.Find(index_[k].hash, SameKey{this, index_[k].hash}, &free);
            first_.Publish(free, index_[k].hash, static_cast<std::uint32_t>(k));
        }
    }
    std::size_t Longest() const { return longest_; }
    void FetchBucket(std::uint64_t hash) const { first_.Fetch(hash); }
    void FetchPieces(std::uint64_t hash) const {
        const std::uint32_t k = first_.Home(hash).entry;
        if (k != THashSlots<>::None) __builtin_prefetch(index_.data() + k);
    }
    // The forms with a piece of this key.
    template <class F> void ForEachForm(std::uint64_t hash, F&& f) const {
        std::uint32_t k = first_.Find(hash, SameKey{this, hash});
        if (k == THashSlots<>::None) return;
        for (; k < index_.size() && index_[k].hash == hash; ++k)
            f(index_[k].form);
    }

  private:
    struct SameKey {
        const TPieceIndex* index;
        std::uint64_t hash;
        bool operator()(const THashSlots<>::TSlot& s) const {
            return index->index_[s.entry].hash == hash;
        }
    };

    std::vector<TPiece> index_;
    THashSlots<> first_; // the first piece of each key in index_
    std::size_t longest_ = 0;
};

// The keys a form of text rs would share with a form within `limit` edits of it: every piece of
// every length in reach, at every shift in reach. prefix holds rs's prefix hashes: the stretch
// [q, q + len) hashes to prefix[q + len] - prefix[q] * power[len]. Their buckets are fetched ahead,
// so that the look-ups wait for memory together rather than one after another.
void ProbesOf(std::string_view rs, std::uint32_t block, int limit, const TPieceIndex& index,
              const std::vector<std::uint64_t>& power, std::vector<std::uint64_t>& prefix,
              std::vector<std::uint64_t>& probes) {
    const int pieces = limit + 1;
    const std::size_t R = rs.size();
    for (std::size_t k = 0; k < R; ++k)
        prefix[k + 1] = prefix[k] * kPieceBase + static_cast<unsigned char>(rs[k]);
    probes.clear();
    const std::size_t shortest = R > static_cast<std::size_t>(limit) ? R - limit : 0;
    for (std::size_t L = shortest; L <= R; ++L) {
        for (int i = 0; i < pieces; ++i) {
            const std::size_t p = PieceStart(L, i, pieces);
            const std::size_t len = PieceStart(L, i + 1, pieces) - p;
            if (len > R) continue;
            const std::size_t qFrom = p > static_cast<std::size_t>(limit) ? p - limit : 0;
            const std::size_t qTo = std::min(p + static_cast<std::size_t>(limit), R - len);
            for (std::size_t q = qFrom; q <= qTo; ++q) {
                const std::uint64_t h =
                    PieceKey(prefix[q + len] - prefix[q] * power[len], block, L, i);
                index.FetchBucket(h);
                probes.push_back(h);
            }
        }
    }
    for (const std::uint64_t h : probes)
        index.FetchPieces(h);
}

// Joins, in uf, the forms within `limit` edits of each other in the same block.
bool JoinNearForms(const std::vector<TForm>& forms, int limit, TUnionFind& uf,
                   const TSimilarProgress& progress) {
    const TPieceIndex index(forms, limit + 1);
    const std::size_t longest = index.Longest();
    std::vector<std::uint64_t> power(longest + 1, 1), prefix(longest + 1, 0);
    for (std::size_t k = 1; k <= longest; ++k)
        power[k] = power[k - 1] * kPieceBase;
    std::vector<std::uint64_t> probes;
    std::vector<std::uint32_t> seen(forms.size(), UINT32_MAX);
    for (std::uint32_t r = 0; r < forms.size(); ++r) {
        if (progress && r % 2048 == 0 && !progress(static_cast<int>(20 + 80ull * r / forms.size())))
            return false;
        const std::string_view rs = forms[r].text;
        ProbesOf(rs, forms[r].block, limit, index, power, prefix, probes);
        for (const std::uint64_t h : probes)
            index.ForEachForm(h, [&](std::uint32_t c) {
                // Each pair once: from the longer form, or the later of equal length.
                if (c == r || seen[c] == r) return;
                seen[c] = r;
                const std::string_view cs = forms[c].text;
                if (cs.size() == rs.size() && c > r) return;
                if (forms[c].block != forms[r].block || uf.Find(c) == uf.Find(r)) return;
                if (BoundedEditDistance(rs, cs, limit) <= limit) uf.Join(c, r);
            });
    }
    return true;
}

} // namespace

namespace {

// Numbers the folded letters of a code page from 2 and knows the letter a to z of each number.
class TLetterNumbers {
  public:
    explicit TLetterNumbers(std::array<char, 256>& latin) : latin_(latin) {}
    char Of(char16_t c) {
        // A single-byte code page folds to far fewer than 254 letters; should one not, the rest
        // share the last number.
        auto [it, added] =
            ids_.try_emplace(c, static_cast<char>(std::min<std::size_t>(ids_.size() + 2, 255)));
        if (added && c >= u'a' && c <= u'z')
            latin_[static_cast<unsigned char>(it->second)] = static_cast<char>(c);
        return it->second;
    }

  private:
    std::map<char16_t, char> ids_;
    std::array<char, 256>& latin_;
};

// An umlaut: a letter written out as its own folded letter and 'e' ('\xE4' "ae", '\xF6' "oe").
// A letter with a ring ('\xE5' "aa") is written out too, but "aa" in a text stays two letters:
// 'Saal' is not 'Sal'.
bool IsWrittenOutUmlaut(const TCodePageChars& chars, int b) {
    const std::u16string& written = chars.WrittenOut[static_cast<std::size_t>(b)];
    const std::u16string& folded = chars.Folded[static_cast<std::size_t>(b)];
    return written.size() == 2 && folded.size() == 1 && folded[0] == written[0] &&
           written[1] == u'e';
}

} // namespace

TTextFolder::TTextFolder(unsigned codePage) {
    TCodePageChars other;
    const TCodePageChars& chars = codePage == 0 ? AnsiChars() : (other = CharsOfCodePage(codePage));
    kind_ = chars.Kind;
    TLetterNumbers numbers(latin_);
    for (int b = 0; b < 256; ++b) {
        if (kind_[b] != TCharKind::Letter) continue;
        const std::u16string& written = chars.WrittenOut[static_cast<std::size_t>(b)];
        for (char16_t c : written.empty() ? chars.Folded[static_cast<std::size_t>(b)] : written)
            folded_[b] += numbers.Of(c);
        longestFolded_ = std::max(longestFolded_, folded_[b].size());
        if (IsWrittenOutUmlaut(chars, b))
            umlautPairs_[static_cast<unsigned char>(folded_[b][0])]
                        [static_cast<unsigned char>(folded_[b][1])] = true;
    }
}

namespace {

// A Roman numeral in its usual form, I to MMMCMXCIX, in either case: each place (thousands,
// hundreds, tens, ones) at most three of its one, or its one before its five or ten, or its five
// and at most three ones after it.
bool IsRomanNumeral(std::string_view w) {
    std::size_t k = 0;
    const auto at = [&](std::size_t i) {
        return i < w.size() ? static_cast<char>(w[i] | 0x20) : '\0';
    };
    const auto place = [&](char one, char five, char ten) {
        if (at(k) == one && (at(k + 1) == five || at(k + 1) == ten)) {
            k += 2;
            return;
        }
        if (at(k) == five) ++k;
        for (int n = 0; n < 3 && at(k) == one; ++n)
            ++k;
    };
    for (int n = 0; n < 3 && at(k) == 'm'; ++n)
        ++k;
    place('c', 'd', 'm');
    place('x', 'l', 'c');
    place('i', 'v', 'x');
    return !w.empty() && k == w.size();
}

// The one byte before the folded letters of an identifier among the numbers: no digit and no
// folded letter is 1.
constexpr char kIdentifier = 1;

} // namespace

bool TTextFolder::PlainWordAt(std::string_view text, std::size_t from) const {
    while (from < text.size() &&
           kind_[static_cast<unsigned char>(text[from])] == TCharKind::Separator)
        ++from;
    std::size_t to = from;
    while (to < text.size() && kind_[static_cast<unsigned char>(text[to])] == TCharKind::Letter)
        ++to;
    return to - from > 1 && !IsRomanNumeral(text.substr(from, to - from));
}

void TTextFolder::EndWord(std::string_view text, std::size_t from, std::size_t to,
                          std::size_t wordStart, bool& afterWord, TWords& out) const {
    // A word of marks alone folds to nothing and is no word.
    if (out.letters.size() == wordStart) return;
    const std::size_t n = to - from;
    const char first = static_cast<char>(text[from] | 0x20);
    // "a" and "I" between two words are words: 'Find a Grave'.
    const bool word =
        n == 1 && (first == 'a' || first == 'i') && afterWord && PlainWordAt(text, to);
    if ((n == 1 && !word) || (n > 1 && IsRomanNumeral(text.substr(from, n)))) {
        const std::size_t at = out.marks.size();
        out.marks += kIdentifier;
        out.marks.append(out.letters, wordStart);
        out.numbers.push_back(std::string_view(out.marks).substr(at));
        out.letters.resize(wordStart);
        afterWord = false;
        return;
    }
    out.ends.push_back(static_cast<std::uint32_t>(out.letters.size()));
    afterWord = n > 1;
}

void TTextFolder::Split(std::string_view text, TWords& out) const {
    text = SiteNames(text, out.site);
    out.letters.clear();
    out.ends.clear();
    out.numbers.clear();
    out.marks.clear();
    // Never moved while its views are made: room for every letter of the text as an identifier.
    out.marks.reserve(text.size() * (longestFolded_ + 1));
    bool inWord = false, joined = false, afterWord = false;
    std::size_t wordStart = 0, wordFrom = 0;
    std::size_t digitFrom = std::string_view::npos;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const auto c = k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
        const TCharKind kind = k < text.size() ? kind_[c] : TCharKind::Separator;
        if (kind != TCharKind::Letter && inWord) {
            EndWord(text, wordFrom, k, wordStart, afterWord, out);
            inWord = false;
        }
        if (kind != TCharKind::Digit && digitFrom != std::string_view::npos) {
            out.numbers.push_back(text.substr(digitFrom, k - digitFrom));
            digitFrom = std::string_view::npos;
        }
        if (kind == TCharKind::Letter) {
            if (!inWord) wordStart = out.letters.size(), wordFrom = k, joined = false;
            inWord = true;
            for (char f : folded_[c]) {
                // A written-out umlaut reads as its letter, once: "uee" is "ue".
                joined = !joined && out.letters.size() > wordStart &&
                         WrittenOutPair(out.letters.back(), f);
                if (!joined) out.letters += f;
            }
        }
        if (kind == TCharKind::Digit) {
            if (digitFrom == std::string_view::npos) digitFrom = k;
            afterWord = false;
        }
    }
}

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// s[from, to) starts with the small letters and signs of p, in either case.
bool StartsWith(std::string_view s, std::size_t from, std::size_t to, std::string_view p) {
    if (to - from < p.size()) return false;
    for (std::size_t k = 0; k < p.size(); ++k)
        if ((s[from + k] | (IsAsciiLetter(s[from + k]) ? 0x20 : 0)) != p[k]) return false;
    return true;
}

// What a web address starts with, in the order they are taken off.
constexpr std::string_view AddressStarts[] = {"https://", "http://", "www."};

// Blanks what "http://", "https://" and "www." at the start of s[from, to) are, and returns where
// the rest starts.
std::size_t BlankAddressStart(std::string& s, std::size_t from, std::size_t to) {
    for (std::string_view p : AddressStarts) {
        if (!StartsWith(s, from, to, p)) continue;
        std::fill_n(s.begin() + static_cast<std::ptrdiff_t>(from), p.size(), ' ');
        from += p.size();
    }
    return from;
}

// The word s[from, to), blank-free, as its site's name: its address start and the last ending
// of its host blanked. False when it is no web address.
bool BlankSiteParts(std::string& s, std::size_t from, std::size_t to) {
    const std::size_t host = BlankAddressStart(s, from, to);
    const bool marked = host != from;
    std::size_t hostEnd =
        static_cast<std::size_t>(std::find(s.begin() + static_cast<std::ptrdiff_t>(host),
                                           s.begin() + static_cast<std::ptrdiff_t>(to), '/') -
                                 s.begin());
    while (hostEnd > host && std::string_view(".,;:)").find(s[hostEnd - 1]) != std::string::npos)
        --hostEnd;
    const std::size_t dot = s.rfind('.', hostEnd == host ? host : hostEnd - 1);
    if (dot == std::string::npos || dot <= host || dot < from || !IsAsciiLetter(s[dot - 1]))
        return marked;
    const std::size_t length = hostEnd - dot - 1;
    bool ending = length >= 2 && length <= 6;
    for (std::size_t k = dot + 1; k < hostEnd && ending; ++k)
        ending = IsAsciiLetter(s[k]) && (marked || (s[k] >= 'a' && s[k] <= 'z'));
    if (ending)
        std::fill(s.begin() + static_cast<std::ptrdiff_t>(dot),
                  s.begin() + static_cast<std::ptrdiff_t>(hostEnd), ' ');
    return marked || ending;
}

// Whether some word of text may be a web address: one that starts "http://", "https://" or
// "www.", or one with a dot followed by a letter (an ending). Each of them holds a dot or a colon:
// a text of neither, the most common kind, is seen at once to hold none, and so are texts with
// dots elsewhere only ("p.12").
bool MayHoldAddress(std::string_view text) {
    bool mark = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == ':') mark = true;
        if (text[k] != '.') continue;
        mark = true;
        if (k + 1 < text.size() && IsAsciiLetter(text[k + 1])) return true;
    }
    if (!mark) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char first = static_cast<char>(text[k] | 0x20);
        if ((first != 'h' && first != 'w') || (k > 0 && !IsBlank(text[k - 1]))) continue;
        for (std::string_view p : AddressStarts)
            if (StartsWith(text, k, text.size(), p)) return true;
    }
    return false;
}

} // namespace

std::string_view SiteNamesOfEveryWord(std::string_view text, std::string& scratch) {
    scratch.assign(text);
    bool changed = false;
    for (std::size_t at = 0; at < scratch.size();) {
        while (at < scratch.size() && IsBlank(scratch[at]))
            ++at;
        std::size_t end = at;
        while (end < scratch.size() && !IsBlank(scratch[end]))
            ++end;
        if (end > at && BlankSiteParts(scratch, at, end)) changed = true;
        at = end;
    }
    return changed ? std::string_view(scratch) : text;
}

std::string_view SiteNames(std::string_view text, std::string& scratch) {
    return MayHoldAddress(text) ? SiteNamesOfEveryWord(text, scratch) : text;
}

namespace {

bool In(const char* set, char c) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// The code of letter c between prev and next (0 at the word's ends), by the published table:
// "48" is written 'X'; 0 for a letter with no code (h).
char CologneCode(char prev, char c, char next, bool first) {
    switch (c) {
    case 'a':
    case 'e':
    case 'i':
    case 'j':
    case 'o':
    case 'u':
    case 'y':
        return '0';
    case 'b':
        return '1';
    case 'p':
        return next == 'h' ? '3' : '1';
    case 'd':
    case 't':
        return In("csz", next) ? '8' : '2';
    case 'f':
    case 'v':
    case 'w':
        return '3';
    case 'g':
    case 'k':
    case 'q':
        return '4';
    case 'c':
        if (first) return In("ahkloqrux", next) ? '4' : '8';
        return !In("sz", prev) && In("ahkoqux", next) ? '4' : '8';
    case 'x':
        return In("ckq", prev) ? '8' : 'X';
    case 'l':
        return '5';
    case 'm':
    case 'n':
        return '6';
    case 'r':
        return '7';
    case 's':
    case 'z':
        return '8';
    default:
        return 0;
    }
}

} // namespace

void AppendColognePhonetic(std::string_view word, std::string& code) {
    const std::size_t from = code.size();
    char last = 0; // the last digit coded, before zeros are left out
    for (std::size_t k = 0; k < word.size(); ++k) {
        const char prev = k > 0 ? word[k - 1] : 0;
        const char next = k + 1 < word.size() ? word[k + 1] : 0;
        const char c = CologneCode(prev, word[k], next, k == 0);
        if (c == 0) continue;
        for (char d : c == 'X' ? std::string_view("48") : std::string_view(&c, 1)) {
            // Repeated digits count once; a zero only as the word's first digit.
            if (d == last) continue;
            last = d;
            if (d != '0' || code.size() == from) code += d;
        }
    }
}

namespace {

// The words of w as views of its letters.
void WordViews(const TTextFolder::TWords& w, std::vector<std::string_view>& views) {
    const std::string_view letters = w.letters;
    views.clear();
    for (std::size_t k = 0, from = 0; k < w.ends.size(); from = w.ends[k], ++k)
        views.push_back(letters.substr(from, w.ends[k] - from));
}

// The views sorted, without repeats, separated by zero bytes.
void AppendSortedDistinct(std::vector<std::string_view>& views, std::string& key) {
    std::sort(views.begin(), views.end());
    views.erase(std::unique(views.begin(), views.end()), views.end());
    for (std::size_t k = 0; k < views.size(); ++k) {
        if (k) key += '\0';
        key += views[k];
    }
}

// Grams of at most eight letters as integers, the first byte highest: integer order is byte
// order, and sorting them takes no call to the C library.
void AppendShortGrams(std::string_view letters, std::size_t n, std::string& key) {
    const std::size_t count = letters.size() - n + 1;
    std::uint64_t grams[64];
    for (std::size_t k = 0; k < count; ++k) {
        std::uint64_t g = 0;
        for (std::size_t i = 0; i < n; ++i)
            g = g << 8 | static_cast<unsigned char>(letters[k + i]);
        grams[k] = g;
    }
    std::sort(grams, grams + count);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && grams[k] == grams[k - 1]) continue;
        for (std::size_t i = n; i-- > 0;)
            key += static_cast<char>(grams[k] >> (8 * i));
    }
}

void AppendLongGrams(std::string_view letters, std::size_t n, std::vector<std::string_view>& views,
                     std::string& key) {
    views.clear();
    for (std::size_t k = 0; k + n <= letters.size(); ++k)
        views.push_back(letters.substr(k, n));
    std::sort(views.begin(), views.end());
    views.erase(std::unique(views.begin(), views.end()), views.end());
    for (std::string_view g : views)
        key += g;
}

// The size, then the distinct runs of n letters sorted; a text of at most n letters has its
// letters as its one run.
void AppendNgrams(std::string_view letters, int size, std::vector<std::string_view>& views,
                  std::string& key) {
    const std::size_t n = static_cast<std::size_t>(std::max(size, 1));
    if (letters.size() <= n) {
        key += static_cast<char>(letters.size());
        key += letters;
        return;
    }
    key += static_cast<char>(n);
    if (n <= 8 && letters.size() - n + 1 <= 64)
        AppendShortGrams(letters, n, key);
    else
        AppendLongGrams(letters, n, views, key);
}

// Edit Distance's key: the block (the digit runs), then the form (the words joined by a blank).
void AppendBlockAndForm(const TTextFolder::TWords& w, const std::vector<std::string_view>& views,
                        std::string& key) {
    for (std::size_t k = 0; k < w.numbers.size(); ++k) {
        if (k) key += '\0';
        key += w.numbers[k];
    }
    key += '\0';
    key += '\0';
    for (std::size_t k = 0; k < views.size(); ++k) {
        if (k) key += kBlank;
        key += views[k];
    }
}

// Each word's phonetic code, in w.codes; views then holds the codes (words with none left out).
// A word with a letter of another alphabet is its folded letters, after a byte no code holds.
void PhoneticCodes(const TTextFolder& folder, TTextFolder::TWords& w,
                   std::vector<std::string_view>& views) {
    std::string& codes = w.codes;
    codes.clear();
    std::vector<std::uint32_t>& ends = w.ends; // reused: the codes' ends replace the words'
    std::string& latin = w.latin;
    latin.resize(w.letters.size());
    bool foreign = false;
    for (std::size_t k = 0; k < latin.size(); ++k) {
        latin[k] = folder.LatinOf(w.letters[k]);
        foreign |= latin[k] == '\0';
    }
    for (std::size_t k = 0, from = 0; k < ends.size(); ++k) {
        const std::string_view word = std::string_view(latin).substr(from, ends[k] - from);
        if (!foreign || word.find('\0') == std::string_view::npos)
            AppendColognePhonetic(word, codes);
        else
            codes.append(1, 'w').append(w.letters, from, ends[k] - from);
        from = ends[k];
        ends[k] = static_cast<std::uint32_t>(codes.size());
    }
    views.clear();
    for (std::size_t k = 0, from = 0; k < ends.size(); from = ends[k], ++k)
        if (ends[k] > from) views.push_back(std::string_view(codes).substr(from, ends[k] - from));
}

} // namespace

void AppendSimilarKey(const TTextFolder& folder, std::string_view text, TSimilarMethod method,
                      int size, TTextFolder::TWords& w, std::vector<std::string_view>& views,
                      std::string& key) {
    folder.Split(text, w);
    if (w.ends.empty() && w.numbers.empty()) return;
    // Phonetic makes views of its own codes.
    if (method != TSimilarMethod::Phonetic) WordViews(w, views);
    switch (method) {
    case TSimilarMethod::Fingerprint:
        AppendSortedDistinct(views, key);
        break;
    case TSimilarMethod::NgramFingerprint:
        AppendNgrams(w.letters, size, views, key);
        break;
    case TSimilarMethod::EditDistance:
        AppendBlockAndForm(w, views, key);
        return;
    case TSimilarMethod::Phonetic:
        PhoneticCodes(folder, w, views);
        // Words with no code (an 'h' alone) leave a text of no key, as a text of no word.
        if (views.empty() && w.numbers.empty()) return;
        AppendSortedDistinct(views, key);
        break;
    }
    AppendNumbers(key, w.numbers);
}

std::string SimilarKey(const TTextFolder& folder, std::string_view text, TSimilarMethod method,
                       int size) {
    TTextFolder::TWords words;
    std::vector<std::string_view> views;
    std::string key;
    AppendSimilarKey(folder, text, method, size, words, views, key);
    return key;
}

namespace {

// Every text's key in one buffer, found again through its hash: no allocation per text.
struct TSimilarKeys {
    std::string arena;
    std::vector<std::uint32_t> at; // text k's key is arena[at[k], at[k + 1])
    struct THashed {
        std::uint64_t hash;
        std::uint32_t text;
    };
    std::vector<THashed> hashed; // the texts with a key, in text order
    std::string_view Of(std::uint32_t k) const {
        return std::string_view(arena).substr(at[k], at[k + 1] - at[k]);
    }
};

// The keys of one piece of the entries, each ending where ends says, and their hashes.
struct TPieceKeys {
    std::string arena;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint64_t> hashes;
};

// The keys of entries [from, to).
TPieceKeys KeysOfPiece(const TStringListEx& list, const std::vector<int>& entries, std::size_t from,
                       std::size_t to, TSimilarMethod method, int size, const TTextFolder& folder) {
    // Made here, not shared between threads: what one thread writes is on no line of memory
    // that another one writes.
    TPieceKeys part;
    TTextFolder::TWords words;
    std::vector<std::string_view> views;
    part.ends.reserve(to - from);
    part.hashes.reserve(to - from);
    for (std::size_t k = from; k < to; ++k) {
        const TEntryParts entry(list, entries[k]);
        const std::size_t start = part.arena.size();
        AppendSimilarKey(folder, entry.Name(), method, size, words, views, part.arena);
        part.ends.push_back(static_cast<std::uint32_t>(part.arena.size()));
        part.hashes.push_back(HashBytes(std::string_view(part.arena).substr(start)));
    }
    return part;
}

// The keys of the pieces, in their order, as one; each piece's buffer is let go once copied.
void JoinPieces(std::vector<TPieceKeys>& parts, std::size_t texts, TSimilarKeys& keys) {
    std::size_t bytes = 0;
    for (const TPieceKeys& part : parts)
        bytes += part.arena.size();
    keys.arena.reserve(bytes);
    keys.at.assign(texts + 1, 0);
    keys.hashed.reserve(texts);
    std::size_t k = 0;
    for (TPieceKeys& part : parts) {
        const auto base = static_cast<std::uint32_t>(keys.arena.size());
        keys.arena += part.arena;
        std::uint32_t from = 0;
        for (std::size_t j = 0; j < part.ends.size(); ++j, ++k) {
            const std::uint32_t e = part.ends[j];
            keys.at[k + 1] = base + e;
            // A text without a key is in no class.
            if (e > from) keys.hashed.push_back({part.hashes[j], static_cast<std::uint32_t>(k)});
            from = e;
        }
        std::string().swap(part.arena);
    }
}

// The keys of the entries; false when progress asked to stop. Pieces of the entries are keyed on
// a few threads, each piece into a buffer of its own, and the buffers then joined in entry order.
// Progress is told on the calling thread only.
bool MakeKeys(const TStringListEx& list, const std::vector<int>& entries, TSimilarMethod method,
              int size, const TTextFolder& folder, const TSimilarProgress& progress,
              TSimilarKeys& keys) {
    constexpr std::size_t Piece = 4096;
    const std::size_t n = entries.size();
    const std::size_t pieces = (n + Piece - 1) / Piece;
    const int share = method == TSimilarMethod::EditDistance ? 20 : 100;
    std::vector<TPieceKeys> parts(pieces);
    std::atomic<bool> stopped{false};
    std::atomic<std::size_t> begun{0};
    RunPieces(WorkThreadLimit(), pieces, [&](std::size_t p, unsigned slot) {
        const std::size_t started = begun++;
        if (stopped) return;
        if (slot == 0 && progress && !progress(static_cast<int>(share * started / pieces))) {
            stopped = true;
            return;
        }
        parts[p] = KeysOfPiece(list, entries, p * Piece, std::min(n, (p + 1) * Piece), method, size,
                               folder);
    });
    if (stopped) return false;
    JoinPieces(parts, n, keys);
    return true;
}

// Texts with one key (for Edit Distance: one block and form) share a class: cls[k] for each
// text (UINT32_MAX for one without a key), and a text of each class in firstOf.
void ClassesOfEqualKeys(const TSimilarKeys& keys, std::vector<std::uint32_t>& cls,
                        std::vector<std::uint32_t>& firstOf) {
    THashSlots<> classes; // the classes by their texts' keys
    classes.Reset(THashSlots<>::SlotsFor(keys.hashed.size()));
    for (const auto& [hash, t] : keys.hashed) {
        const std::string_view key = keys.Of(t);
        std::size_t free = 0;
        std::uint32_t c = classes.Find(
            hash, [&](const THashSlots<>::TSlot& s) { return keys.Of(firstOf[s.entry]) == key; },
            &free);
        if (c == THashSlots<>::None) {
            c = static_cast<std::uint32_t>(firstOf.size());
            firstOf.push_back(t);
            classes.Publish(free, hash, c);
        }
        cls[t] = c;
    }
}

// Edit Distance: the classes whose forms are near, in one block, joined.
bool JoinNearClasses(const TSimilarKeys& keys, const std::vector<std::uint32_t>& firstOf, int size,
                     TUnionFind& uf, const TSimilarProgress& progress) {
    std::vector<TForm> forms; // the form and block of each class
    std::unordered_map<std::string_view, std::uint32_t> blocks;
    forms.reserve(firstOf.size());
    for (std::uint32_t t : firstOf) {
        const std::string_view key = keys.Of(t);
        const std::size_t split = key.find(std::string_view("\0\0", 2));
        const auto [b, _] =
            blocks.try_emplace(key.substr(0, split), static_cast<std::uint32_t>(blocks.size()));
        forms.push_back({std::string(key.substr(split + 2)), b->second});
    }
    return JoinNearForms(forms, std::clamp(size, 1, 3), uf, progress);
}

// The groups the joined classes make, in entry order within each, largest record count first.
std::vector<TSimilarGroup> GroupsOfClasses(const TStringListEx& list,
                                           const std::vector<int>& entries,
                                           const std::vector<std::uint32_t>& cls,
                                           std::size_t classes, TUnionFind& uf) {
    const std::size_t n = entries.size();
    // Texts alone in their group make none: counted first, so that only groups are made.
    std::vector<std::uint32_t> members(classes, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (cls[k] != UINT32_MAX) ++members[uf.Find(cls[k])];
    std::vector<std::int32_t> groupOf(classes, -1);
    std::vector<TSimilarGroup> kept;
    std::vector<std::size_t> at(n);
    std::iota(at.begin(), at.end(), 0);
    if (!std::is_sorted(entries.begin(), entries.end()))
        std::sort(at.begin(), at.end(),
                  [&](std::size_t a, std::size_t b) { return entries[a] < entries[b]; });
    for (std::size_t k : at) {
        if (cls[k] == UINT32_MAX) continue;
        const std::uint32_t root = uf.Find(cls[k]);
        if (members[root] < 2) continue;
        std::int32_t& g = groupOf[root];
        if (g < 0) {
            g = static_cast<std::int32_t>(kept.size());
            kept.emplace_back();
        }
        TSimilarGroup& group = kept[static_cast<std::size_t>(g)];
        group.Entries.push_back(entries[k]);
        group.Records += list.CountOf(entries[k]);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const TSimilarGroup& a, const TSimilarGroup& b) {
        return a.Records != b.Records ? a.Records > b.Records : a.Entries[0] < b.Entries[0];
    });
    return kept;
}

} // namespace

bool FindSimilarGroups(const TStringListEx& list, const std::vector<int>& entries,
                       TSimilarMethod method, int size, const TTextFolder& folder,
                       std::vector<TSimilarGroup>& groups, const TSimilarProgress& progress) {
    BeforeGrowth(TGrowth::Similar);
    TSimilarKeys keys;
    if (!MakeKeys(list, entries, method, size, folder, progress, keys)) return false;
    std::vector<std::uint32_t> cls(entries.size(), UINT32_MAX);
    std::vector<std::uint32_t> firstOf;
    ClassesOfEqualKeys(keys, cls, firstOf);
    TUnionFind uf(firstOf.size());
    if (method == TSimilarMethod::EditDistance &&
        !JoinNearClasses(keys, firstOf, size, uf, progress))
        return false;
    std::vector<TSimilarGroup> kept = GroupsOfClasses(list, entries, cls, firstOf.size(), uf);
    if (progress && !progress(100)) return false;
    groups = std::move(kept);
    return true;
}

int BoundedEditDistance(std::string_view a, std::string_view b, int limit) {
    if (a.size() > b.size()) std::swap(a, b);
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    const int over = limit + 1;
    if (m - n > limit) return over;
    if (n == 0) return m;
    // Two rows of m + 2 cells; texts' forms fit on the stack.
    constexpr std::size_t kRow = 128;
    const std::size_t row = static_cast<std::size_t>(m) + 2;
    int small[2 * kRow];
    std::vector<int> big;
    int* prev = small;
    if (row > kRow) {
        big.resize(2 * row);
        prev = big.data();
    }
    int* cur = prev + row;
    for (int j = 0; j <= m; ++j)
        prev[static_cast<std::size_t>(j)] = std::min(j, over);
    prev[static_cast<std::size_t>(m) + 1] = over;
    for (int i = 1; i <= n; ++i) {
        const int lo = std::max(1, i - limit), hi = std::min(m, i + limit);
        cur[static_cast<std::size_t>(lo) - 1] = lo == 1 ? std::min(i, over) : over;
        int rowMin = cur[static_cast<std::size_t>(lo) - 1];
        for (int j = lo; j <= hi; ++j) {
            const auto J = static_cast<std::size_t>(j);
            int v = prev[J - 1] + (a[static_cast<std::size_t>(i) - 1] != b[J - 1] ? 1 : 0);
            v = std::min(v, prev[J] + 1);
            v = std::min(v, cur[J - 1] + 1);
            cur[J] = std::min(v, over);
            rowMin = std::min(rowMin, cur[J]);
        }
        cur[static_cast<std::size_t>(hi) + 1] = over;
        if (rowMin > limit) return over;
        std::swap(prev, cur);
    }
    return std::min(prev[static_cast<std::size_t>(m)], over);
}

} // namespace knv
