// Change-list CSV (RFC 4180 quoting): writing, reading with line numbers for every error, and
// storing the values read through the same path as a typed cell.
#include "data/ChangeList.h"

#include "data/HashTable.h"
#include "data/SourceEdits.h"
#include "system/CodePage.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "system/Trim.h"
#include "system/WholeFile.h"

#include <algorithm>
#include <unordered_set>

namespace knv {

namespace {

// One record: its fields and the file line it starts on.
struct TRecord {
    std::vector<std::string> Fields;
    int Line = 0;
};

class TCsvReader {
  public:
    TCsvReader(std::string_view s, char separator) : s_(s), separator_(separator) {}

    bool AtEnd() const { return pos_ >= s_.size(); }
    int Line() const { return line_; }

    // Reads the next record; false with error set for an unbalanced quote.
    bool Next(TRecord& rec, std::string& error) {
        rec.Fields.assign(1, std::string());
        rec.Line = line_;
        bool quoted = false, wasQuoted = false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            std::string& field = rec.Fields.back();
            if (quoted) {
                if (c == '"') {
                    if (pos_ < s_.size() && s_[pos_] == '"') {
                        field += '"';
                        ++pos_;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == '\n') ++line_;
                    field += c;
                }
            } else if (c == '"' && field.empty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == separator_) {
                rec.Fields.emplace_back();
                wasQuoted = false;
            } else if (c == '\n' || (c == '\r' && pos_ < s_.size() && s_[pos_] == '\n')) {
                if (c == '\r') ++pos_;
                ++line_;
                return true;
            } else if (wasQuoted) {
                error = "a quoted field goes on after its closing quote";
                return false;
            } else {
                field += c;
            }
        }
        if (quoted) {
            error = "a quote is not closed";
            return false;
        }
        return true;
    }

  private:
    std::string_view s_;
    char separator_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF) that holds at least
// one byte above 127: text that a program wrote as UTF-8 rather than in a single-byte code page,
// whose upper bytes almost never line up so.
bool IsUtf8Beyond7Bit(std::string_view s) {
    bool high = false;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        std::size_t n;
        unsigned int min, cp;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1, min = 0x80, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2, min = 0x800, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3, min = 0x10000, cp = c & 0x07;
        else
            return false;
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return high;
}

// The header's two fields, quoted or not, with a comma or a semicolon between them: the
// separator of the whole file, or 0 when the first line is no header.
char HeaderSeparator(std::string_view bytes, std::string_view& firstLine) {
    firstLine = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), bytes.size()));
    for (const char sep : {',', ';'}) {
        TCsvReader reader(bytes, sep);
        TRecord rec;
        std::string error;
        if (reader.Next(rec, error) && rec.Fields.size() == 2 && rec.Fields[0] == "Source Text" &&
            rec.Fields[1] == "New Value")
            return sep;
    }
    return 0;
}

} // namespace

std::string CsvField(std::string_view text) {
    bool quote = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    for (char c : text)
        if (c == ',' || c == '"' || static_cast<unsigned char>(c) < 32) quote = true;
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

namespace {
// Bytes above 127 that happen to read as UTF-8 would be read back as such: that list goes out as
// UTF-8, marked, which the reader converts back byte for byte.
std::string InFileEncoding(std::string out) {
    if (IsUtf8Beyond7Bit(out)) out = "\xEF\xBB\xBF" + AnsiToUtf8(out);
    return out;
}
} // namespace

std::string WriteChangeList(const TStringListEx& sources, int& lines) {
    BeforeGrowth(TGrowth::ChangeList);
    // The names under which a load counted texts of other bytes: Apply writes the value over
    // those texts too.
    std::unordered_set<std::string_view> counted;
    sources.ForEachVariant([&](std::string_view, std::string_view name) { counted.insert(name); });
    std::string out = std::string(ChangeListHeader) + "\r\n";
    lines = 0;
    for (int i = 0; i < sources.Count(); ++i) {
        const std::string name = sources.EntryName(i);
        const std::string value = sources.EntryValue(i);
        if (ValueEffect(name, value, counted.contains(name)) != TValueEffect::RewritesRecords)
            continue;
        out += CsvField(name) + "," + CsvField(TrimControls(value)) + "\r\n";
        ++lines;
    }
    return InFileEncoding(std::move(out));
}

std::string
WriteChangeList(const std::vector<std::pair<std::string_view, std::string_view>>& values,
                int& lines) {
    BeforeGrowth(TGrowth::ChangeList);
    std::string out = std::string(ChangeListHeader) + "\r\n";
    lines = 0;
    for (const auto& [name, value] : values) {
        const std::string_view v = TrimControls(value);
        if (v.empty()) continue;
        out += CsvField(name) + "," + CsvField(v) + "\r\n";
        ++lines;
    }
    return InFileEncoding(std::move(out));
}

TChangeListParse ReadChangeList(std::string_view bytes) {
    BeforeGrowth(TGrowth::ChangeList);
    TChangeListParse result;
    auto fail = [&](int line, std::string why) {
        result.Lines.clear();
        result.ErrorLine = line;
        result.Error = std::move(why);
        return result;
    };
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool marked = bytes.substr(0, 3) == bom;
    if (marked) bytes.remove_prefix(3);
    // Without the mark, a file is UTF-8 when it reads as such (what most spreadsheets write);
    // anything else is in the code page, byte for byte.
    const bool utf8 = marked || IsUtf8Beyond7Bit(bytes);

    std::string_view firstLine;
    const char separator = HeaderSeparator(bytes, firstLine);
    if (separator == 0) {
        std::string found(firstLine.substr(0, 80));
        for (char& c : found)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        return fail(1, std::string("the first line must be the header ") + ChangeListHeader +
                           " (or with ';' between the two), but it is \"" + found + "\"");
    }
    TCsvReader reader(bytes, separator);
    bool header = false;
    while (!reader.AtEnd()) {
        TRecord rec;
        std::string error;
        if (!reader.Next(rec, error)) return fail(rec.Line, error);
        if (rec.Fields.size() == 1 && rec.Fields[0].empty() && header) continue;
        if (utf8)
            for (std::string& f : rec.Fields) {
                std::string ansi;
                if (!Utf8ToAnsi(f, ansi))
                    return fail(rec.Line, "a character has no byte in the code page");
                f = std::move(ansi);
            }
        if (!header) {
            header = true; // checked above
            continue;
        }
        if (rec.Fields.size() != 2)
            return fail(rec.Line, "the line holds " + std::to_string(rec.Fields.size()) +
                                      " fields instead of two");
        if (std::string fault = NewValueFault(rec.Fields[1]); !fault.empty())
            return fail(rec.Line, std::move(fault));
        result.Lines.push_back({std::move(rec.Fields[0]), std::move(rec.Fields[1]), rec.Line});
    }
    return result;
}

TImportResult ImportChanges(const TStringListEx& sources, const std::vector<TChangeLine>& lines,
                            TValueChanges& changes) {
    TImportResult result;
    // Rows naming one entry (the same text, or the text in another case) are one change, the
    // later row winning.
    std::vector<int> entries;
    for (const TChangeLine& l : lines) {
        const int i = sources.FindName(l.Text);
        if (i < 0) {
            result.NotFound.push_back(l.Text);
            continue;
        }
        // The row of entry i shows its name exactly as stored, so a text that differs in case
        // leaves the name as it was.
        const bool first = !changes.Find(i);
        if (NewValueFor(sources, sources.EntryName(i), l.Value, changes) == TStoreResult::Stored &&
            first)
            entries.push_back(i);
    }
    result.Imported = static_cast<int>(entries.size());
    for (const int i : entries) {
        const std::string before = sources.EntryValue(i);
        const std::string_view was = TrimControls(before);
        if (!was.empty() && was != TrimControls(*changes.Find(i))) ++result.ReplacedTyped;
    }
    return result;
}

namespace {

// A list's entries by their names' bytes. Values in the list's order (as a bulk step gives them)
// each name the entry after the one found before, so that entry is looked at first; the names of
// a loaded list are unique, so it is the one the index would find. The index, an open table of
// entry numbers at most half full, is made the first time that look misses.
class TEntriesByName {
  public:
    explicit TEntriesByName(const TStringListEx& list) : list_(list) {}
    // The first entry named exactly text, or -1.
    int Find(std::string_view text) {
        std::string_view name, value;
        const int next = last_ + 1;
        if (next < list_.Count() && list_.EntryParts(next, name, value) && name == text)
            return next;
        if (slots_.Size() == 0) MakeIndex();
        const std::uint32_t i = slots_.Find(
            HashBytes(text), [&](const THashSlots<>::TSlot& s) { return names_[s.entry] == text; });
        return i == THashSlots<>::None ? -1 : static_cast<int>(i);
    }
    // The entry the last text named, however it was found.
    void Found(int i) { last_ = i; }

  private:
    // Entries with a name that an earlier entry has too are left out: the first is found.
    void MakeIndex() {
        const auto count = static_cast<std::size_t>(list_.Count());
        slots_.Reset(THashSlots<>::SlotsFor(count));
        names_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view name, value;
            if (!list_.EntryParts(static_cast<int>(i), name, value)) continue;
            names_[i] = name;
            const std::uint64_t h = HashBytes(name);
            std::size_t free = 0;
            if (slots_.Find(
                    h, [&](const THashSlots<>::TSlot& s) { return names_[s.entry] == name; },
                    &free) == THashSlots<>::None)
                slots_.Publish(free, h, static_cast<std::uint32_t>(i));
        }
    }

    const TStringListEx& list_;
    THashSlots<> slots_;
    std::vector<std::string_view> names_;
    int last_ = -1;
};

} // namespace

TImportResult ImportValues(const TStringListEx& sources,
                           const std::vector<std::pair<std::string_view, std::string_view>>& values,
                           TValueChanges& changes) {
    TEntriesByName byName(sources);
    TImportResult result;
    std::vector<int> entries;
    entries.reserve(values.size());
    changes.Reserve(values.size());
    for (const auto& [text, value] : values) {
        int i = byName.Find(text);
        if (i < 0) i = sources.FindName(text);
        if (i < 0) {
            result.NotFound.emplace_back(text);
            continue;
        }
        byName.Found(i);
        if (!changes.Find(i)) entries.push_back(i);
        changes.SetTyped(i, value);
    }
    result.Imported = static_cast<int>(entries.size());
    for (const int i : entries) {
        std::string_view name, before;
        std::string copy;
        if (!sources.EntryParts(i, name, before)) before = copy = sources.EntryValue(i);
        const std::string_view was = TrimControls(before);
        if (!was.empty() && was != TrimControls(*changes.Find(i))) ++result.ReplacedTyped;
    }
    return result;
}

bool SaveTextFileAt(const TSystemPath& path, std::string_view bytes, std::string& failed) {
    TWholeFileWriter out(path, path + ".tmp");
    // A file of that name that could not be replaced (a folder, a file another program holds)
    // is refused before anything is written.
    if (!out.CanReplace() || !out.Create()) {
        failed = FileMessage(TFileStep::OpenForOutput, ErrorNumberText(out.LastError()), "");
        return false;
    }
    if (out.Write(bytes.data(), bytes.size()) && out.Commit()) return true;
    failed = FileMessage(TFileStep::Write, ErrorNumberText(out.LastError()), "");
    return false;
}

bool SaveTextFile(const std::string& path, std::string_view bytes, std::string& message) {
    if (SaveTextFileAt(path, bytes, message)) return true;
    message += path;
    return false;
}

bool LoadTextFile(const std::string& path, std::string& bytes, std::string& message) {
    TFileHandle file;
    if (!file.OpenForReading(path)) {
        message = FileMessage(TFileStep::OpenForInput, ErrorNumberText(file.LastError()), path);
        return false;
    }
    bytes.clear();
    char block[65536];
    for (;;) {
        std::size_t got = 0;
        if (!file.Read(block, sizeof block, got)) {
            message = FileMessage(TFileStep::Read, ErrorNumberText(file.LastError()), path);
            return false;
        }
        BeforeGrowth(TGrowth::ChangeList);
        bytes.append(block, got);
        if (got < sizeof block) break;
    }
    file.Close();
    return true;
}

} // namespace knv
