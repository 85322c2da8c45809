// The locale-aware comparison on Windows. The bytes are text in the system's ANSI code page, so
// they are widened with that code page and compared (or turned into sort keys) by the wide
// functions for the user's default locale: the "A" functions would read them in the code page of
// the user's regional format, which on a Western system set to Polish or Greek makes different
// letters one. NORM_IGNORECASE unless case counts.
#include "system/CollationInLocale_win.h"

#include "system/Collation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <windows.h>

namespace knv {

namespace {

DWORD Flags(bool matchCase) {
    return matchCase ? 0 : NORM_IGNORECASE;
}

int Length(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long");
    return static_cast<int>(size);
}

// Each byte's character in the ANSI code page, when that is a single-byte one: a text is then
// widened a byte at a time from the table, as MultiByteToWideChar widens it byte by byte, without
// a call per text. Null for a multi-byte code page, whose bytes are read in context.
const std::array<wchar_t, 256>* SingleByteCharacters() {
    static const std::optional<std::array<wchar_t, 256>> table =
        []() -> std::optional<std::array<wchar_t, 256>> {
        CPINFO info;
        if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) return std::nullopt;
        std::array<wchar_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const char byte = static_cast<char>(c);
            if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &t[static_cast<std::size_t>(c)], 1) != 1)
                return std::nullopt;
        }
        return t;
    }();
    return table ? &*table : nullptr;
}

// A text, followed by a suffix, widened from the ANSI code page; short texts stay on the stack.
// A single-byte code page gives one UTF-16 unit per byte, a multi-byte one never more.
class Wide {
  public:
    explicit Wide(std::string_view text, std::string_view suffix = {}) {
        const std::size_t total = text.size() + suffix.size();
        if (total == 0) return;
        const int len = Length(total);
        wchar_t* out = small_;
        if (len > kSmall) {
            big_.resize(static_cast<std::size_t>(len));
            out = big_.data();
        }
        p_ = out;
        if (const std::array<wchar_t, 256>* table = SingleByteCharacters()) {
            for (char c : text)
                *out++ = (*table)[static_cast<unsigned char>(c)];
            for (char c : suffix)
                *out++ = (*table)[static_cast<unsigned char>(c)];
            n_ = len;
            return;
        }
        // A multi-byte code page reads the suffix's bytes in the context of the text's last ones.
        std::string joined;
        std::string_view bytes = text;
        if (!suffix.empty()) {
            joined.reserve(total);
            joined.append(text).append(suffix);
            bytes = joined;
        }
        n_ = MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, out, std::max(len, kSmall));
        if (n_ <= 0) throw std::runtime_error("MultiByteToWideChar failed");
    }
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
    const wchar_t* Data() const { return p_; }
    int Size() const { return n_; }

  private:
    static constexpr int kSmall = 256;
    wchar_t small_[kSmall];
    std::vector<wchar_t> big_;
    const wchar_t* p_ = L"";
    int n_ = 0;
};

} // namespace

int CompareInLocale(std::uint32_t locale, std::string_view a, std::string_view b, bool matchCase) {
    const Wide wa(a), wb(b);
    const int r =
        CompareStringW(locale, Flags(matchCase), wa.Data(), wa.Size(), wb.Data(), wb.Size());
    if (r == 0) throw std::runtime_error("CompareStringW failed");
    return r - CSTR_EQUAL;
}

namespace {

void AppendSortKeyInLocale(LCID locale, std::string_view text, std::string_view suffix,
                           bool matchCase, std::string& out) {
    const DWORD flags = LCMAP_SORTKEY | Flags(matchCase);
    const Wide w(text, suffix);
    // A zero length is refused; the empty text is passed as a terminated one instead.
    const int srcLen = w.Size() == 0 ? -1 : w.Size();
    // With LCMAP_SORTKEY the destination is a byte buffer and its size is in bytes.
    char buffer[512];
    int n = LCMapStringW(locale, flags, w.Data(), srcLen, reinterpret_cast<LPWSTR>(buffer),
                         sizeof buffer);
    const std::size_t at = out.size();
    if (n > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    } else {
        n = LCMapStringW(locale, flags, w.Data(), srcLen, nullptr, 0);
        if (n <= 0) throw std::runtime_error("LCMapStringW failed");
        out.resize(at + static_cast<std::size_t>(n));
        LCMapStringW(locale, flags, w.Data(), srcLen, reinterpret_cast<LPWSTR>(out.data() + at), n);
    }
    // The key ends in a zero byte that the byte order does not need.
    if (out.size() > at && out.back() == '\0') out.pop_back();
}

} // namespace

std::string SortKeyInLocale(std::uint32_t locale, std::string_view text, bool matchCase) {
    std::string key;
    AppendSortKeyInLocale(locale, text, {}, matchCase, key);
    return key;
}

int CompareLocale(std::string_view a, std::string_view b, bool matchCase) {
    return CompareInLocale(LOCALE_USER_DEFAULT, a, b, matchCase);
}

std::string LocaleSortKey(std::string_view text, bool matchCase) {
    return SortKeyInLocale(LOCALE_USER_DEFAULT, text, matchCase);
}

void AppendLocaleSortKey(std::string_view text, bool matchCase, std::string& out) {
    AppendSortKeyInLocale(LOCALE_USER_DEFAULT, text, {}, matchCase, out);
}

void AppendLocaleSortKey(std::string_view text, std::string_view suffix, bool matchCase,
                         std::string& out) {
    AppendSortKeyInLocale(LOCALE_USER_DEFAULT, text, suffix, matchCase, out);
}

} // namespace knv
