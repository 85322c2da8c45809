// The locale-aware comparison on Linux: ICU's collator for the default locale, secondary strength
// when case is ignored, tertiary when it counts. Blanks and punctuation stay significant
// (ICU's default "non-ignorable" alternate handling is left as it is).
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "system/Collation.h"
#include "system/Cp1252.h"

namespace knv {

namespace {

// Every byte's character, looked up once per byte while a text is widened.
constexpr std::array<char16_t, 256> WidenedBytes = [] {
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = Cp1252Char(static_cast<unsigned char>(c));
    return table;
}();

struct TUtf16 {
    UChar small[128];
    std::unique_ptr<UChar[]> big;
    const UChar* data = nullptr;
    int32_t length = 0;

    // The text followed by suffix.
    explicit TUtf16(std::string_view text, std::string_view suffix = {}) {
        const std::size_t n = text.size() + suffix.size();
        UChar* out = small;
        if (n > std::size(small)) {
            big.reset(new UChar[n]);
            out = big.get();
        }
        for (std::size_t k = 0; k < text.size(); ++k)
            out[k] = WidenedBytes[static_cast<unsigned char>(text[k])];
        for (std::size_t k = 0; k < suffix.size(); ++k)
            out[text.size() + k] = WidenedBytes[static_cast<unsigned char>(suffix[k])];
        data = out;
        length = static_cast<int32_t>(n);
    }
};

// A text is in FCD form, for which ICU compares correctly without its normalization check, when
// no character in it starts with a combining mark. None of the characters the bytes widen to
// does, so every text is; the check is kept should that ever not hold.
bool EveryTextIsFcd() {
    for (int c = 0; c < 256; ++c)
        if (u_getIntPropertyValue(Cp1252Char(static_cast<unsigned char>(c)),
                                  UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0)
            return false;
    return true;
}

class TCollator {
  public:
    explicit TCollator(UColAttributeValue strength) {
        UErrorCode status = U_ZERO_ERROR;
        // A C or POSIX environment gives ICU the locale en_US_POSIX, whose collation is the byte
        // order with case as a primary difference; the root order is what such a user expects.
        const char* locale = uloc_getDefault();
        if (std::strcmp(locale, "en_US_POSIX") == 0) locale = "";
        col_ = ucol_open(locale, &status);
        if (U_FAILURE(status)) throw std::runtime_error("no collator for the default locale");
        ucol_setAttribute(col_, UCOL_STRENGTH, strength, &status);
        ucol_setAttribute(col_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        ucol_setAttribute(col_, UCOL_NORMALIZATION_MODE, EveryTextIsFcd() ? UCOL_OFF : UCOL_ON,
                          &status);
    }
    explicit TCollator(const UCollator* original) {
        UErrorCode status = U_ZERO_ERROR;
        col_ = ucol_clone(original, &status);
        if (U_FAILURE(status)) throw std::runtime_error("cannot copy the collator");
    }
    ~TCollator() { ucol_close(col_); }
    TCollator(const TCollator&) = delete;
    TCollator& operator=(const TCollator&) = delete;
    const UCollator* get() const { return col_; }

  private:
    UCollator* col_ = nullptr;
};

// Each thread works with a copy of its own: ICU promises thread safety for cloning, not for
// sharing one collator.
const UCollator* Collator(bool matchCase) {
    static const TCollator ignoreCase(UCOL_SECONDARY);
    static const TCollator withCase(UCOL_TERTIARY);
    thread_local const TCollator mineIgnoreCase(ignoreCase.get());
    thread_local const TCollator mineWithCase(withCase.get());
    return matchCase ? mineWithCase.get() : mineIgnoreCase.get();
}

} // namespace

int CompareLocale(std::string_view a, std::string_view b, bool matchCase) {
    TUtf16 ua(a), ub(b);
    UCollationResult r = ucol_strcoll(Collator(matchCase), ua.data, ua.length, ub.data, ub.length);
    return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

void AppendLocaleSortKey(std::string_view text, bool matchCase, std::string& out) {
    AppendLocaleSortKey(text, {}, matchCase, out);
}

void AppendLocaleSortKey(std::string_view text, std::string_view suffix, bool matchCase,
                         std::string& out) {
    TUtf16 u(text, suffix);
    const UCollator* col = Collator(matchCase);
    uint8_t buffer[256];
    int32_t n = ucol_getSortKey(col, u.data, u.length, buffer, sizeof buffer);
    if (n <= static_cast<int32_t>(sizeof buffer)) {
        // The key ends in a zero byte that memcmp order does not need.
        out.append(reinterpret_cast<const char*>(buffer),
                   n > 0 ? static_cast<std::size_t>(n - 1) : 0);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    ucol_getSortKey(col, u.data, u.length, reinterpret_cast<uint8_t*>(out.data() + at), n);
    out.pop_back();
}

std::string LocaleSortKey(std::string_view text, bool matchCase) {
    std::string key;
    AppendLocaleSortKey(text, matchCase, key);
    return key;
}

} // namespace knv
