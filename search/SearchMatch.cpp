// The search language matcher and its text utilities. The matcher walks the expression once and
// tests each term as it is reached, so a search over many texts allocates nothing per text.
#include "search/SearchMatch.h"

#include <algorithm>

namespace knv {

namespace {

constexpr char UpAZ(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
constexpr bool IsOperator(char c) {
    return c == '&' || c == '|' || c == '^';
}

// A text trimmed and, unless case counts, upper-cased; texts up to the buffer's size stay on the
// stack because the matcher runs once per list entry.
class PreparedText {
  public:
    PreparedText(std::string_view s, bool matchCase) {
        s = TrimControls(s);
        if (matchCase) {
            view_ = s;
            return;
        }
        char* out = buf_;
        if (s.size() > sizeof(buf_)) {
            heap_.resize(s.size());
            out = heap_.data();
        }
        std::transform(s.begin(), s.end(), out, UpAZ);
        view_ = std::string_view(out, s.size());
    }
    PreparedText(const PreparedText&) = delete;
    PreparedText& operator=(const PreparedText&) = delete;
    std::string_view view() const { return view_; }

  private:
    char buf_[256];
    std::string heap_;
    std::string_view view_;
};

bool Occurs(std::string_view term, std::string_view text) {
    return text.find(term) != std::string_view::npos;
}

// Calls f(term, negated) for every non-empty trimmed term of an expression split at all three
// operators, up to the first NUL as the splits see it; a term is negated when a "^" stands
// between it and the term before it. Stops and returns false as soon as f does.
template <class F> bool ForEachTerm(std::string_view e, F&& f) {
    e = e.substr(0, e.find('\0'));
    bool negatePending = false;
    size_t start = 0;
    for (size_t i = 0; i <= e.size(); ++i) {
        if (i < e.size() && !IsOperator(e[i])) continue;
        std::string_view term = TrimControls(e.substr(start, i - start));
        if (!term.empty()) {
            if (!f(term, negatePending)) return false;
            negatePending = false;
        }
        if (i < e.size() && e[i] == '^') negatePending = true;
        start = i + 1;
    }
    return true;
}

} // namespace

std::string UpperAZ(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), UpAZ);
    return out;
}

int CountOccurrences(std::string_view sep, std::string_view text) {
    if (sep.empty() || text.empty()) return 0;
    const std::string s = UpperAZ(sep), t = UpperAZ(text);
    int count = 0;
    for (size_t pos = t.find(s); pos != std::string::npos; pos = t.find(s, pos + 1))
        ++count;
    return count;
}

void SplitToList(char sep, std::string_view text, bool trim, std::vector<std::string>* list) {
    if (list == nullptr) return;
    list->clear();
    text = text.substr(0, text.find('\0'));
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != sep) continue;
        std::string_view piece = text.substr(start, i - start);
        if (trim) piece = TrimControls(piece);
        if (!piece.empty()) list->emplace_back(piece);
        start = i + 1;
    }
}

int32_t MatchesSearch(std::string_view expr, std::string_view text, bool matchCase) {
    const PreparedText e(expr, matchCase);
    const std::string_view E = e.view();
    // Operator characters are not letters, so counting them needs no case step.
    const auto a = std::count(E.begin(), E.end(), '&');
    const auto o = std::count(E.begin(), E.end(), '|');
    const auto n = std::count(E.begin(), E.end(), '^');
    if (o > 0 && (a > 0 || n > 0)) return -1;

    const PreparedText s(text, matchCase);
    const std::string_view S = s.view();
    if (a == 0 && o == 0 && n == 0) return (!E.empty() && Occurs(E, S)) ? 1 : 0;

    if (o > 0) {
        // ForEachTerm stops at the first term that occurs.
        return ForEachTerm(E, [&](std::string_view term, bool) { return !Occurs(term, S); }) ? 0
                                                                                             : 1;
    }
    // "&" only separates terms; "^" negates the one term that follows it. A piece with no term
    // after a "^" (as in "A^&") therefore adds no condition, like every other empty piece.
    return ForEachTerm(
               E, [&](std::string_view term, bool negated) { return Occurs(term, S) != negated; })
               ? 1
               : 0;
}

} // namespace knv
