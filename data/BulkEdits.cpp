// The transforms read the code page's letters from the system's table (AnsiChars), so they cost
// one lookup per character.
#include "data/BulkEdits.h"

#include "data/SourceEdits.h"
#include "system/CodePageChars.h"
#include "system/Trim.h"

#include <array>

namespace knv {

namespace {

unsigned char At(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Whether a word goes on from byte a to byte b.
bool SameWord(unsigned char a, unsigned char b) {
    const TCharKind k = CharKind(a);
    return k != TCharKind::Separator && k == CharKind(b);
}

// A match that begins or ends inside a word is no whole-word match.
bool OnWordBounds(std::string_view text, std::size_t pos, std::size_t len) {
    if (pos > 0 && SameWord(At(text, pos - 1), At(text, pos))) return false;
    const std::size_t end = pos + len;
    return end >= text.size() || !SameWord(At(text, end - 1), At(text, end));
}

} // namespace

std::string ReplaceText(std::string_view text, const TReplaceRequest& request) {
    const std::string_view find = request.Find;
    if (find.empty() || find.size() > text.size()) return std::string(text);
    // Every byte through one table: the letters folded when case is ignored, each byte itself
    // otherwise. The text searched for is folded once.
    static const std::array<unsigned char, 256> Same = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
        return t;
    }();
    const std::array<unsigned char, 256>& map = request.MatchCase ? Same : AnsiChars().Fold;
    std::string folded(find.size(), '\0');
    for (std::size_t k = 0; k < find.size(); ++k)
        folded[k] = static_cast<char>(map[At(find, k)]);
    const auto first = static_cast<unsigned char>(folded[0]);
    const auto matchesAt = [&](std::size_t pos) {
        for (std::size_t k = 1; k < find.size(); ++k)
            if (map[At(text, pos + k)] != static_cast<unsigned char>(folded[k])) return false;
        return true;
    };
    std::string out;
    std::size_t copied = 0, pos = 0;
    const std::size_t last = text.size() - find.size();
    while (pos <= last) {
        if (map[At(text, pos)] == first && matchesAt(pos) &&
            (!request.WholeWords || OnWordBounds(text, pos, find.size()))) {
            if (copied == 0) out.reserve(text.size() + request.With.size());
            out.append(text, copied, pos - copied).append(request.With);
            pos += find.size();
            copied = pos;
        } else {
            ++pos;
        }
    }
    if (copied == 0) return std::string(text);
    out.append(text, copied, std::string_view::npos);
    return out;
}

std::string TrimAndCollapseBlanks(std::string_view text) {
    const std::string_view t = TrimControls(text);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!IsBlank(t[i])) {
            out += t[i];
        } else if (!IsBlank(t[i - 1])) { // t neither starts nor ends with a blank
            out += ' ';
        }
    }
    return out;
}

std::string ChangeCase(std::string_view text, TCaseChange change) {
    const TCodePageChars& t = AnsiChars();
    std::string out(text);
    bool inWord = false;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        const bool upper =
            change == TCaseChange::Upper || (change == TCaseChange::Title && !inWord);
        if (t.IsLetter(c)) ch = static_cast<char>(upper ? t.Upper[c] : t.Lower[c]);
        inWord = t.Kind[c] != TCharKind::Separator;
    }
    return out;
}

TBulkOutcome TransformValues(const TStringListEx& list, std::span<const int> entries,
                             const TTextTransform& transform, TValueChanges& changes) {
    TBulkOutcome outcome;
    for (const int i : entries) {
        if (i < 0 || i >= list.Count()) continue;
        const TEntryParts entry(list, i);
        const std::string_view name = entry.Name(), value = entry.Value();
        const std::string_view set = TrimControls(value);
        const std::string_view current = set.empty() ? name : set;
        const std::string result = transform(current);
        if (result == current) continue;
        const std::string_view trimmed = TrimControls(result);
        if (result == name || trimmed.empty() || trimmed == name) {
            // The entry writes its name again: a value is cleared, an unset one stays unset.
            if (!set.empty()) {
                changes.Set(i, std::string());
                ++outcome.Changed;
            }
        } else if (trimmed.size() > NewValueLength) {
            ++outcome.TooLong;
        } else if (trimmed != set) {
            changes.SetTyped(i, trimmed);
            ++outcome.Changed;
        }
    }
    return outcome;
}

std::string BulkOutcomeText(const TBulkOutcome& outcome) {
    std::string text = std::to_string(outcome.Changed) + " New Values Changed";
    if (outcome.TooLong > 0) text += ", " + std::to_string(outcome.TooLong) + " Too Long";
    return text + ".";
}

} // namespace knv
