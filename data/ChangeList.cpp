// Change-list CSV (RFC 4180 quoting): writing, reading with line numbers for every error, and
// storing the values read through the same path as a typed cell.
#include "data/ChangeList.h"

#include "data/SourceEdits.h"
#include "toolkit/CodePage.h"
#include "toolkit/FileAccess.h"

namespace knv {

namespace {

bool IsEdge(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// One record: its fields and the file line it starts on.
struct TRecord {
    std::vector<std::string> Fields;
    int Line = 0;
};

class TCsvReader {
  public:
    explicit TCsvReader(std::string_view s) : s_(s) {}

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
            } else if (c == ',') {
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
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::string SystemText(int code) {
    return std::to_string(code) + ":" + SysErrorMessage(code);
}

} // namespace

std::string CsvField(std::string_view text) {
    bool quote = !text.empty() && (IsEdge(text.front()) || IsEdge(text.back()));
    for (char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

std::string WriteChangeList(const TStringListEx& sources, int& lines) {
    std::string out = std::string(ChangeListHeader) + "\r\n";
    lines = 0;
    for (int i = 0; i < sources.Count(); ++i) {
        const std::string name = sources.EntryName(i);
        const std::string value = sources.EntryValue(i);
        const std::string_view v = TrimControls(value);
        if (v.empty() || v == TrimControls(name)) continue;
        out += CsvField(name) + "," + CsvField(v) + "\r\n";
        ++lines;
    }
    return out;
}

TChangeListParse ReadChangeList(std::string_view bytes) {
    TChangeListParse result;
    auto fail = [&](int line, std::string why) {
        result.Lines.clear();
        result.ErrorLine = line;
        result.Error = std::move(why);
        return result;
    };
    const std::string_view bom = "\xEF\xBB\xBF";
    const bool utf8 = bytes.substr(0, 3) == bom;
    if (utf8) bytes.remove_prefix(3);

    TCsvReader reader(bytes);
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
            if (rec.Fields.size() != 2 || rec.Fields[0] != "Source Text" ||
                rec.Fields[1] != "New Value")
                return fail(rec.Line,
                            std::string("the header line ") + ChangeListHeader + " is missing");
            header = true;
            continue;
        }
        if (rec.Fields.size() != 2)
            return fail(rec.Line, "the line holds " + std::to_string(rec.Fields.size()) +
                                      " fields instead of two");
        result.Lines.push_back({std::move(rec.Fields[0]), std::move(rec.Fields[1]), rec.Line});
    }
    if (!header) return fail(1, std::string("the header line ") + ChangeListHeader + " is missing");
    return result;
}

TImportResult ImportChanges(TStringListEx& sources, const std::vector<TChangeLine>& lines) {
    TImportResult result;
    for (const TChangeLine& l : lines) {
        const int i = sources.FindName(l.Text);
        if (i < 0) {
            result.NotFound.push_back(l.Text);
            continue;
        }
        // The row of entry i shows its name exactly as stored, so a text that differs in case
        // leaves the name (which apply compares byte for byte) as it was.
        if (StoreNewValue(sources, sources.EntryName(i), l.Value) == TStoreResult::Stored)
            ++result.Imported;
    }
    return result;
}

bool SaveTextFile(const std::string& path, std::string_view bytes, std::string& message) {
    TFileHandle file;
    if (!file.Create(path)) {
        message = "Cannot open file for Output: " + SystemText(file.LastError()) + "\r\n" + path;
        return false;
    }
    if (!file.Write(bytes.data(), bytes.size()) || !file.Close()) {
        const int code = file.LastError();
        file.Close();
        DeleteFileAt(path);
        message = "Cannot write file: " + SystemText(code) + "\r\n" + path;
        return false;
    }
    return true;
}

bool LoadTextFile(const std::string& path, std::string& bytes, std::string& message) {
    TFileHandle file;
    if (!file.OpenForReading(path)) {
        message = "Cannot open file for Input: " + SystemText(file.LastError()) + "\r\n" + path;
        return false;
    }
    bytes.clear();
    char block[65536];
    for (;;) {
        std::size_t got = 0;
        if (!file.Read(block, sizeof block, got)) {
            message = "Cannot read file: " + SystemText(file.LastError()) + "\r\n" + path;
            return false;
        }
        bytes.append(block, got);
        if (got < sizeof block) break;
    }
    file.Close();
    return true;
}

} // namespace knv
