// Change lists: the unsaved new values as a CSV file (source text, new value) that can be read
// back into the same or a later load of the data, so a clean-up can span several sessions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/EditHistory.h"
#include "data/StringListEx.h"
#include "system/SystemPath.h"

namespace knv {

constexpr const char* ChangeListFileName = "DEATHS-changes.csv";
constexpr const char* ChangeListHeader = "Source Text,New Value";

// A field as written: quoted, quotes doubled, when it holds a comma, a quote or a
// control character, or a byte 0-32 at either end.
std::string CsvField(std::string_view text);

// The header and one line per entry whose value Apply would write differently from a text it
// replaces, in list order: the name as stored and the value trimmed. A value equal to its name
// but for blanks at the ends is such a value, and so is one equal to its name where the load
// counted texts in other letter case under it. Bytes as stored, CR LF after every line, unless
// they would read as UTF-8: then UTF-8 with its byte-order mark. lines gets the number of entries.
std::string WriteChangeList(const TStringListEx& sources, int& lines);
// The same file for (source text, value) pairs, in their order: a line for each value that is not
// empty once trimmed.
std::string
WriteChangeList(const std::vector<std::pair<std::string_view, std::string_view>>& values,
                int& lines);

struct TChangeLine {
    std::string Text, Value;
    int Line = 0; // the file line the record starts on, 1 for the header
};

struct TChangeListParse {
    std::vector<TChangeLine> Lines; // without the header
    int ErrorLine = 0;              // 0 when the file is well formed
    std::string Error;              // what is wrong at ErrorLine
    bool Ok() const { return ErrorLine == 0; }
};

// Reads a change list. The header line gives the separator: Source Text,New Value or Source
// Text;New Value, quoted or not. A file that starts with the UTF-8 byte-order mark, or that is
// well-formed UTF-8 holding bytes above 127, is converted from UTF-8 to the code page, line by
// line; any other file is taken in the code page as it is. Empty lines are skipped. A new value
// that typing would refuse (a control character, more than 60 characters) refuses the file.
TChangeListParse ReadChangeList(std::string_view bytes);

struct TImportResult {
    int Imported = 0;      // entries that took a value from the file
    int ReplacedTyped = 0; // of those, entries whose value set before the import changed
    std::vector<std::string> NotFound; // texts that name no entry, in file order
};

// Gives each value to the entry its text names (the list's own lookup), as typing the value into
// that entry's row would, into changes; nothing is stored.
TImportResult ImportChanges(const TStringListEx& sources, const std::vector<TChangeLine>& lines,
                            TValueChanges& changes);
// ImportChanges for (source text, value) pairs that name entries of this list as they are
// stored: each text is first looked up by its bytes, and only a text not found so by the list's
// own lookup, so that a restore of every entry takes no sort key.
TImportResult ImportValues(const TStringListEx& sources,
                           const std::vector<std::pair<std::string_view, std::string_view>>& values,
                           TValueChanges& changes);

// Whole-file access for change lists. On failure message holds the text the user sees: what
// failed, the system's error number and text, and the file name.
bool SaveTextFile(const std::string& path, std::string_view bytes, std::string& message);
// SaveTextFile for a path the system gave, whole, which the caller shows: on failure `failed`
// holds the message up to the file name (what failed, why, the line break).
bool SaveTextFileAt(const TSystemPath& path, std::string_view bytes, std::string& failed);
bool LoadTextFile(const std::string& path, std::string& bytes, std::string& message);

} // namespace knv
