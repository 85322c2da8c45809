// A byte of Windows-1252, the code page the native build works in, widened by ICU's converter
// and judged by ICU's character properties and simple case mappings; narrowed back only where
// the result is one byte that widens to the same character.
#include "system/CharClass.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <memory>
#include <stdexcept>

namespace knv {

namespace {

struct TCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

UConverter* Converter() {
    static const std::unique_ptr<UConverter, TCloser> cnv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-1252", &status);
        if (U_FAILURE(status)) throw std::runtime_error("no converter for windows-1252");
        return std::unique_ptr<UConverter, TCloser>(c);
    }();
    return cnv.get();
}

bool ToChar(unsigned char c, UChar& out) {
    UErrorCode status = U_ZERO_ERROR;
    const char b = static_cast<char>(c);
    UChar w[2];
    ucnv_setToUCallBack(Converter(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const int32_t n = ucnv_toUChars(Converter(), w, 2, &b, 1, &status);
    if (U_FAILURE(status) || n != 1) return false;
    out = w[0];
    return true;
}

bool ToByte(UChar w, unsigned char& out) {
    UErrorCode status = U_ZERO_ERROR;
    char b[4];
    ucnv_setFromUCallBack(Converter(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    const int32_t n = ucnv_fromUChars(Converter(), b, sizeof b, &w, 1, &status);
    UChar back;
    if (U_FAILURE(status) || n != 1) return false;
    if (!ToChar(static_cast<unsigned char>(b[0]), back) || back != w) return false;
    out = static_cast<unsigned char>(b[0]);
    return true;
}

unsigned char MapCase(UChar32 mapped, unsigned char self) {
    unsigned char out;
    return mapped <= 0xFFFF && ToByte(static_cast<UChar>(mapped), out) ? out : self;
}

} // namespace

bool SystemCharFacts(unsigned char c, TCharFacts& facts) {
    UChar w;
    if (!ToChar(c, w)) return false;
    facts.letter = u_isalpha(w);
    facts.upper = MapCase(u_toupper(w), c);
    facts.lower = MapCase(u_tolower(w), c);
    return true;
}

} // namespace knv
