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
// The key of text followed by suffix appended to out, without joining the two first.
void AppendLocaleSortKey(std::string_view text, std::string_view suffix, bool matchCase,
                         std::string& out);

// These functions may be called from several threads at once.

} // namespace knv
