// The locale-aware text comparison of the user's default locale. Texts are single-byte, in the
// system's ANSI code page. Letter case is ignored unless asked for; accents, blanks and
// punctuation count.
#pragma once

#include <string>
#include <string_view>

namespace knv {

// <0, 0 or >0.
int CompareLocale(std::string_view a, std::string_view b, bool matchCase);

// A byte string whose memcmp order (std::string comparison) equals CompareLocale's order:
// keys are equal exactly when the texts compare equal.
std::string LocaleSortKey(std::string_view text, bool matchCase);
// The same key appended to out, without a string of its own.
void AppendLocaleSortKey(std::string_view text, bool matchCase, std::string& out);

// Whether comparing two texts that turn out equal costs more than making a sort key. Under Wine
// CompareStringW took about 2.2 us for such a pair and LCMapStringW 0.8 us for a key, while ICU
// compares such a pair faster than it makes a key.
bool CompareCostsMoreThanKey();

// These functions may be called from several threads at once.

} // namespace knv
