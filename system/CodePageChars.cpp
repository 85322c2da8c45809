// The table is filled from the platform's answers for each byte; which letters are one with case
// ignored comes from the list's own comparison, through its sort keys.
#include "system/CodePageChars.h"

#include "system/Collation.h"

#include <algorithm>
#include <map>
#include <string>

namespace knv {

namespace {

void FillFold(TCodePageChars& t) {
    std::map<std::string, unsigned char> firstOfKey;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        if (!t.IsLetter(c)) continue;
        const std::string key = LocaleSortKey(std::string(1, static_cast<char>(c)), false);
        // A letter the comparison ignores altogether has no key to share.
        if (key.empty()) continue;
        t.Fold[c] = firstOfKey.try_emplace(key, c).first->second;
    }
}

bool IsSmallAsciiLetter(char16_t c) {
    return c >= u'a' && c <= u'z';
}

std::u16string WrittenOut(const TCharFacts& f) {
    const std::u16string& d = f.decomposed;
    if (d.size() == 2 && IsSmallAsciiLetter(d[0])) {
        // Only the umlauts are written out so: 'ie' or 'ee' in a text is no letter with a
        // diaeresis ('Lienz' is not 'L\xEFnz').
        if (d[1] == u'\u0308' && (d[0] == u'a' || d[0] == u'o' || d[0] == u'u'))
            return {d[0], u'e'};
        if (d[1] == u'\u030A') return {d[0], d[0]};
    }
    const bool latin = std::all_of(f.ligature.begin(), f.ligature.end(), IsSmallAsciiLetter);
    if (!f.ligature.empty() && latin) return f.ligature;
    // The one stroked letter that stands for an umlaut: Danish and Norwegian '\xF8' is German
    // '\xF6'.
    if (d == u"\u00F8") return u"oe";
    return {};
}

} // namespace

TCodePageChars CharsOfCodePage(unsigned codePage) {
    TCodePageChars t;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        t.Upper[c] = t.Lower[c] = t.Fold[c] = c;
        if (c >= '0' && c <= '9') {
            t.Kind[c] = TCharKind::Digit;
            continue;
        }
        TCharFacts f;
        if (!SystemCharFacts(codePage, c, f)) continue;
        t.Upper[c] = f.upper;
        t.Lower[c] = f.lower;
        if (!f.letter) continue;
        t.Kind[c] = TCharKind::Letter;
        for (char16_t part : f.folded)
            t.Folded[c] += WithoutStroke(part);
        t.WrittenOut[c] = WrittenOut(f);
    }
    if (codePage == 0) FillFold(t);
    return t;
}

const TCodePageChars& AnsiChars() {
    static const TCodePageChars table = CharsOfCodePage(0);
    return table;
}

char16_t WithoutStroke(char16_t c) {
    // Small letters; the folding has made every letter small before this is asked.
    static constexpr struct {
        char16_t stroked, base;
    } strokes[] = {{u'\u0142', u'l'}, {u'\u0111', u'd'}, {u'\u00F8', u'o'},
                   {u'\u0127', u'h'}, {u'\u0167', u't'}, {u'\u0180', u'b'},
                   {u'\u01E5', u'g'}, {u'\u0268', u'i'}, {u'\u01B6', u'z'}};
    for (const auto& s : strokes)
        if (c == s.stroked) return s.base;
    return c;
}

} // namespace knv
