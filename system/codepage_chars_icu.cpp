// A byte of the code page ("windows-<code page>", 1252 for the program's own) widened by ICU's
// converter and judged by ICU's character properties: the Alphabetic property, the simple case
// mappings (narrowed back only where the result is one byte that widens to the same character),
// simple case folding followed by the canonical decomposition, and for the letters of a ligature
// full case folding or the character's name.
#include "system/CodePageChars.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace knv {

namespace {

struct TCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverter = std::unique_ptr<UConverter, TCloser>;

TConverter OpenConverter(unsigned codePage) {
    const std::string name = "windows-" + std::to_string(codePage == 0 ? 1252 : codePage);
    UErrorCode status = U_ZERO_ERROR;
    TConverter c(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) throw std::runtime_error("no converter for code page " + name);
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return c;
}

bool ToChar(UConverter* cnv, unsigned char c, UChar& out) {
    UErrorCode status = U_ZERO_ERROR;
    const char b = static_cast<char>(c);
    UChar w[2];
    ucnv_reset(cnv);
    const int32_t n = ucnv_toUChars(cnv, w, 2, &b, 1, &status);
    if (U_FAILURE(status) || n != 1) return false;
    out = w[0];
    return true;
}

bool ToByte(UConverter* cnv, UChar w, unsigned char& out) {
    UErrorCode status = U_ZERO_ERROR;
    char b[4];
    ucnv_reset(cnv);
    const int32_t n = ucnv_fromUChars(cnv, b, sizeof b, &w, 1, &status);
    UChar back;
    if (U_FAILURE(status) || n != 1) return false;
    if (!ToChar(cnv, static_cast<unsigned char>(b[0]), back) || back != w) return false;
    out = static_cast<unsigned char>(b[0]);
    return true;
}

unsigned char MapCase(UConverter* cnv, UChar32 mapped, unsigned char self) {
    unsigned char out;
    return mapped <= 0xFFFF && ToByte(cnv, static_cast<UChar>(mapped), out) ? out : self;
}

// The case-folded letter decomposed, its marks kept.
std::u16string Decomposed(UChar w) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) throw std::runtime_error("no decomposition data");
    const UChar folded = static_cast<UChar>(u_foldCase(w, U_FOLD_CASE_DEFAULT));
    UChar parts[8];
    const int32_t m = unorm2_normalize(nfd, &folded, 1, parts, 8, &status);
    if (U_FAILURE(status)) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(parts), static_cast<std::size_t>(m));
}

std::u16string WithoutMarks(const std::u16string& parts) {
    std::u16string out;
    for (char16_t part : parts)
        if (u_charType(part) != U_NON_SPACING_MARK) out += part;
    return out;
}

// The letters of a ligature, small: what full case folding expands it to (sharp s), or else the
// two letters that end the character's name ("LATIN SMALL LETTER AE", "LATIN SMALL LIGATURE
// OE"). Empty for a letter that is neither.
std::u16string LigatureLetters(UChar w) {
    UErrorCode status = U_ZERO_ERROR;
    UChar full[8];
    const int32_t n = u_strFoldCase(full, 8, &w, 1, U_FOLD_CASE_DEFAULT, &status);
    if (U_SUCCESS(status) && n > 1)
        return std::u16string(reinterpret_cast<const char16_t*>(full), static_cast<std::size_t>(n));
    char name[128];
    status = U_ZERO_ERROR;
    const UChar small = static_cast<UChar>(u_tolower(w));
    const int32_t len = u_charName(small, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    if (U_FAILURE(status)) return {};
    const std::string_view s(name, static_cast<std::size_t>(len));
    for (std::string_view lead : {"LATIN SMALL LETTER ", "LATIN SMALL LIGATURE "}) {
        if (s.size() != lead.size() + 2 || s.substr(0, lead.size()) != lead) continue;
        const char a = s[lead.size()], b = s[lead.size() + 1];
        if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z')
            return {static_cast<char16_t>(a - 'A' + 'a'), static_cast<char16_t>(b - 'A' + 'a')};
    }
    return {};
}

} // namespace

bool SystemCharFacts(unsigned codePage, unsigned char c, TCharFacts& facts) {
    const TConverter cnv = OpenConverter(codePage);
    UChar w;
    if (!ToChar(cnv.get(), c, w)) return false;
    facts.letter = u_isalpha(w);
    facts.upper = MapCase(cnv.get(), u_toupper(w), c);
    facts.lower = MapCase(cnv.get(), u_tolower(w), c);
    if (facts.letter) {
        facts.decomposed = Decomposed(w);
        facts.folded = WithoutMarks(facts.decomposed);
        facts.ligature = LigatureLetters(w);
    }
    return true;
}

} // namespace knv
