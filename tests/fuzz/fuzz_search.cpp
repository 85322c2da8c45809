// Any expression and text: the matcher neither crashes nor answers anything but -1, 0 or 1, and
// it agrees with a second matcher written plainly from the language's rules, step by step.
#include "search/SearchMatch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// --- The second matcher: slow and literal, sharing no code with the first. ---

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Finds resume one character after where the last find began.
int Count(const std::string& sep, const std::string& text) {
    if (sep.empty() || text.empty()) return 0;
    const std::string s = Upper(sep), t = Upper(text);
    int n = 0;
    for (std::size_t from = 0; from + s.size() <= t.size(); ++from)
        if (t.compare(from, s.size(), s) == 0) ++n;
    return n;
}

// Pieces between separators, trimmed, empty ones skipped; the text ends at its first NUL.
std::vector<std::string> Split(char sep, const std::string& text) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (c == '\0') break;
        if (c == sep) {
            if (!Trim(piece).empty()) out.push_back(Trim(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!Trim(piece).empty()) out.push_back(Trim(piece));
    return out;
}

bool Occurs(const std::string& term, const std::string& text) {
    for (std::size_t from = 0; from + term.size() <= text.size(); ++from) {
        std::size_t k = 0;
        while (k < term.size() && text[from + k] == term[k])
            ++k;
        if (k == term.size()) return true;
    }
    return false;
}

int Reference(const std::string& expr, const std::string& text, bool keepCase) {
    std::string E = Trim(expr), S = Trim(text);
    if (!keepCase) E = Upper(E), S = Upper(S);
    const int a = Count("&", E), o = Count("|", E), n = Count("^", E);
    if (o >= 1 && (a >= 1 || n >= 1)) return -1;
    if (a == 0 && o == 0 && n == 0) return !E.empty() && Occurs(E, S) ? 1 : 0;
    if (o >= 1) {
        for (const std::string& t : Split('|', E))
            if (Occurs(t, S)) return 1;
        return 0;
    }
    const bool startsWithNot = !E.empty() && E[0] == '^';
    if (n == 0) {
        for (const std::string& t : Split('&', E))
            if (!Occurs(t, S)) return 0;
        return 1;
    }
    if (a == 0) {
        const std::vector<std::string> terms = Split('^', E);
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const bool mustOccur = !startsWithNot && i == 0;
            if (Occurs(terms[i], S) != mustOccur) return 0;
        }
        return 1;
    }
    const std::vector<std::string> pieces = Split('^', E);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const bool negated = startsWithNot || p > 0;
        const std::vector<std::string> terms = Split('&', pieces[p]);
        // A negated piece without a term ("A^&") adds no condition: the program's choice.
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const bool mustOccur = !(negated && i == 0);
            if (Occurs(terms[i], S) != mustOccur) return 0;
        }
    }
    return 1;
}

} // namespace

// Input: one byte of flags (bit 0: keep letter case), the expression, a 0xFF byte, the text.
// Without a 0xFF byte the text is empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool keepCase = data[0] & 1;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\xFF');
    const std::string expr = rest.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    const int got = knv::MatchesSearch(expr, text, keepCase);
    const int want = Reference(expr, text, keepCase);
    if (got != want || got < -1 || got > 1) {
        std::fprintf(stderr, "fuzz_search: matcher %d, reference %d\n", got, want);
        std::abort();
    }
    return 0;
}
