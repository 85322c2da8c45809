// Changes to many new values at once: replace, blanks tidied, letter case. Each works on a text
// and is applied to a set of entries (the rows the grid shows) through TransformValues, which
// decides what each entry's value becomes.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/EditHistory.h"
#include "data/StringListEx.h"

namespace knv {

struct TReplaceRequest {
    std::string Find, With;
    bool MatchCase = false;  // without it letters match as the list compares them, case ignored
    bool WholeWords = false; // a match may not begin or end inside a word (CharKind)
};

// Every occurrence of request.Find in text replaced by request.With, left to right; the text after
// a replacement is searched on from the end of the occurrence, the replacement itself never. An
// empty Find finds nothing.
std::string ReplaceText(std::string_view text, const TReplaceRequest& request);

// Blanks (codes 0 to 32) removed at both ends; each inner run of them becomes one blank.
std::string TrimAndCollapseBlanks(std::string_view text);

enum class TCaseChange { Upper, Lower, Title };
// By the code page's letters; Title: the first character of each run of letters and digits upper
// case when it is a letter, the run's other letters lower case ("1ST" becomes "1st").
std::string ChangeCase(std::string_view text, TCaseChange change);

struct TBulkOutcome {
    int Changed = 0; // entries whose value changed
    int TooLong = 0; // entries left as they were: the result is longer than 60 characters
};

using TTextTransform = std::function<std::string(std::string_view)>;

// For each entry: the text it would write today (its trimmed value when set, else its name)
// transformed. A result equal to that text changes nothing; a result equal to the name exactly,
// or blank, clears the value (the entry then writes its name again); a result longer than 60
// characters once trimmed leaves the entry as it was; any other result, trimmed, becomes the
// value. The values go into changes; nothing is stored.
TBulkOutcome TransformValues(const TStringListEx& list, std::span<const int> entries,
                             const TTextTransform& transform, TValueChanges& changes);
// "N New Values Changed." or, with results too long, "N New Values Changed, M Too Long.".
std::string BulkOutcomeText(const TBulkOutcome& outcome);

} // namespace knv
