// New values of source texts: storing a typed value, the unsaved-edit test, and applying every
// set value to the records in memory. Data-only; the window passes its two lists in.
#pragma once

#include "system/Trim.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/DeathList.h"
#include "data/EditHistory.h"
#include "data/StringListEx.h"

namespace knv {

constexpr const char* LostOriginalTextMessage =
    "The Impossible has happened. Cant find Original Text to save off New Text! What did you do?";

enum class TStoreResult {
    Stored,  // the entry named exactly as the row now holds the value
    Dropped, // only the trimmed text names an entry: nothing stored, nothing to tell
    NoEntry, // neither the text nor its trimmed form names an entry: the window shows
             // LostOriginalTextMessage
};

// The value typing `typed` into the row of the entry named `name` (as shown in the row) gives,
// into changes.
TStoreResult NewValueFor(const TStringListEx& sources, std::string_view name,
                         std::string_view typed, TValueChanges& changes);

// The one rule of what a value does to the records its row counts, which the unsaved-edits
// question, Apply, Preview, Export and the journal all follow. Apply writes a value's text
// trimmed (AppliedText), so a value is none when that is empty; it changes no record when that
// is the entry's name byte for byte and the load counted no text of other bytes under the name;
// otherwise it rewrites records (blanks at the ends of the name, or another letter case in some
// of its records, are bytes that change).
enum class TValueEffect { NoValue, ChangesNoRecord, RewritesRecords };
std::string_view AppliedText(std::string_view value);
TValueEffect ValueEffect(std::string_view name, std::string_view value, bool countsOtherTexts);

// True when Apply Changes would give some record other bytes: exactly when PreviewChanges lists
// a row. Decided by ValueEffect alone where the records are as loaded; after an Apply whose save
// failed (the records already rewritten in memory), or when no value rewrites by that rule, by
// working out what Apply would write.
bool HasUnsavedEdits(const TStringListEx& sources, const TDeathList& deaths);

// Writes each set value, in list order, into the "S" records whose text equals the entry's name
// by the list's comparison at the time of that entry's turn, so a later entry sees what earlier
// ones wrote.
void ApplyChanges(const TStringListEx& sources, TDeathList& deaths);

// What Apply would do to the records of one entry: the records whose text would change, the
// text they would end with, and a note on how (empty, "through <text>", "letter case only" or
// "blanks at the ends only").
struct TPreviewRow {
    int Entry = 0;
    std::int64_t Records = 0;
    std::string WrittenAs;
    std::string Note;
};

struct TApplyPreview {
    std::vector<TPreviewRow> Rows; // in list order, only entries whose records would change
    std::int64_t Records = 0;      // the records that would change, in all
};

// Apply's outcome on the records as they are, computed as ApplyChanges does, without writing.
TApplyPreview PreviewChanges(const TStringListEx& sources, const TDeathList& deaths);

// One pass: every "S" record whose text equals `name` byte for byte gets `text` (cut to 60).
void ReplaceSourceText(TDeathList& deaths, std::string_view name, std::string_view text);

} // namespace knv
