// Random sequences of commands on the main window, each step checked against a plain model of
// what the user should see: the values, the grid's rows and cells, the Edit menu, the status
// line, the messages and whether closing would ask about unsaved edits. Each sequence ends with
// Apply Changes, whose DEATHS.DTA.NEW is compared byte for byte with a one-pass-per-value
// rewrite of the fixture's records.
//
// At steps picked by the seed (apart from the commands' own random numbers, so a seed runs the
// same commands either way) a fresh window opens the folder, restores the first window's journal
// and must hold exactly the model's values.
//
// Seeds: the kept ones below always run; KNV_UI_SEQUENCES more random ones follow (80 by
// default, a few seconds under Wine), each printed. KNV_UI_SEED=<n> runs that seed alone;
// KNV_UI_STEPS sets the steps of a sequence (50); KNV_UI_SHOW=1 prints every step with the
// status it left.
#include "UiFixture.h"

#include "data/RecordFile.h"
#include "data/SourceEdits.h"
#include "system/FileAccess.h"
#include "system/Memory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>

using namespace knv;
using namespace knvtest;

namespace {

constexpr std::size_t kValueLength = 60;
const std::string kBlank60(kValueLength, ' ');

// --- Plain text rules, ASCII only (the fixture and every typed text are ASCII) ---

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
char UpperOf(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char LowerOf(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
std::string Upper(std::string s) {
    for (char& c : s)
        c = UpperOf(c);
    return s;
}
std::string Lower(std::string s) {
    for (char& c : s)
        c = LowerOf(c);
    return s;
}
bool IsLetter(char c) {
    return LowerOf(c) >= 'a' && LowerOf(c) <= 'z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// 0 separator, 1 letter, 2 digit.
int Kind(char c) {
    return IsLetter(c) ? 1 : IsDigit(c) ? 2 : 0;
}
std::string Title(std::string s) {
    bool inWord = false;
    for (char& c : s) {
        c = inWord ? LowerOf(c) : UpperOf(c);
        inWord = Kind(c) != 0;
    }
    return s;
}
std::string TrimCollapse(const std::string& s) {
    std::string out;
    for (char c : Trim(s)) {
        if (!IsBlank(c))
            out += c;
        else if (out.back() != ' ')
            out += ' ';
    }
    return out;
}
bool SameWord(char a, char b) {
    return Kind(a) != 0 && Kind(a) == Kind(b);
}
std::string Replaced(const std::string& text, const std::string& find, const std::string& with,
                     bool matchCase, bool wholeWords) {
    auto fold = [&](const std::string& s) { return matchCase ? s : Lower(s); };
    const std::string t = fold(text), f = fold(find);
    std::string out;
    std::size_t pos = 0;
    // A whole word neither begins nor ends inside a run of letters or of digits.
    auto bounds = [&](std::size_t pos) {
        const std::size_t end = pos + f.size();
        return (pos == 0 || !SameWord(text[pos - 1], text[pos])) &&
               (end >= text.size() || !SameWord(text[end - 1], text[end]));
    };
    while (pos < text.size()) {
        if (pos + f.size() <= text.size() && t.compare(pos, f.size(), f) == 0 &&
            (!wholeWords || bounds(pos))) {
            out += with;
            pos += f.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}
// A value as the window stores it: 60 characters, a control character stored as a blank.
std::string Stored(const std::string& typed) {
    std::string v = typed.substr(0, std::min(typed.size(), kValueLength));
    v.resize(kValueLength, ' ');
    for (char& c : v)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return v;
}
// "No value" is stored either as nothing or as 60 blanks.
std::string Norm(const std::string& v) {
    return v.empty() ? kBlank60 : v;
}
std::string CsvField(const std::string& s) {
    const bool quote = !s.empty() && (IsBlank(s.front()) || IsBlank(s.back()) ||
                                      s.find_first_of(",\"") != std::string::npos);
    if (!quote) return s;
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// --- The fixture: case variants, blanks, near-duplicates for every Similar method ---

const std::string kLong60 =
    std::string("Weekly Gazette of the County and its obituary notices volume twelve")
        .substr(0, 60);

struct TextCopies {
    std::string text;
    int copies;
};
const std::vector<TextCopies>& FixtureTexts() {
    static const std::vector<TextCopies> texts = {
        {"Census 1900", 3},
        {"CENSUS 1900", 2},
        {"census 1900", 1},
        {"1900 Census", 2},
        {"Census 1910", 2},
        {"Family Bible", 3},
        {"Bible, family", 1},
        {"Family  Bible", 1},
        {"FAMILY BIBLE", 1},
        {"Jones Family Papers", 2},
        {"Jones Famly Papers", 1},
        {"JonesFamily Papers", 1},
        {"Smith", 2},
        {"smith", 1},
        {"Smyth", 1},
        {"Parish Register", 2},
        {"Parish Registr", 1},
        {"St. Mary Church", 1},
        {"St Mary Church", 1},
        {"Obituary", 2},
        {"OBITUARY", 1},
        {"Obituary ", 1},
        {" Parish Register", 1},
        {kLong60, 1},
    };
    return texts;
}

// The copies spread over the file, with records that carry no source among them.
std::vector<Rec> FixtureRecords() {
    std::vector<Rec> recs;
    int seed = 1;
    for (int k = 0; k < 3; ++k) {
        for (const TextCopies& t : FixtureTexts())
            if (t.copies > k) recs.push_back(Rec::Source(t.text, seed++));
        recs.push_back(Rec::NoSource(seed++));
    }
    recs.push_back(Rec::Deleted("Smith", seed++));
    recs.push_back(Rec::Cemetery("Obituary", seed++));
    recs.push_back(Rec::Deleted("Nowhere Parish", seed++));
    return recs;
}

bool IsSourceRecord(const Rec& r) {
    const auto mark = [&](int at) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(r.bytes[at]) |
                                         (static_cast<unsigned char>(r.bytes[at + 1]) << 8));
    };
    return mark(0) != -1 && mark(4) != -1 && mark(4) != -2 && r.bytes[8] != 0;
}
std::string RecText(const Rec& r) {
    return r.bytes.substr(9, std::min<std::size_t>(static_cast<unsigned char>(r.bytes[8]), 60));
}

// What Apply writes: for each entry in list order whose value is set, every source record whose
// text equals the entry's name ignoring case, as the records stand at that entry's turn.
std::string ReferenceApply(std::vector<Rec> recs, const std::vector<std::string>& names,
                           const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string v = Trim(values[i]);
        if (v.empty()) continue;
        for (Rec& r : recs)
            if (IsSourceRecord(r) && Lower(RecText(r)) == Lower(names[i])) r = r.Replaced(v);
    }
    return Concat(recs);
}

// --- The model ---

struct Change {
    int entry;
    std::string before, after;
};
using Changes = std::vector<std::pair<int, std::string>>;

struct Model {
    std::vector<std::string> names; // in the list's order
    std::vector<int> counts;
    // Each entry's exact spellings with their records: its name first, then in file order.
    std::vector<std::vector<std::pair<std::string, int>>> spellings;
    std::vector<std::string> values; // as stored: nothing, or 60 characters
    std::vector<std::string> cells;  // what each entry's New Value cell holds
    std::vector<std::vector<Change>> undo, redo;
    enum Order { List, CountDown, CountUp } order = List;
    std::optional<std::string> search;
    std::vector<bool> matches; // by entry, as the last search found them
    bool clearEnabled = true;
    std::vector<int> shown; // entries by row
    int lastRow = 1;        // the current row, whose cell a move to another row commits

    // All values stored at once; the entries whose value changed apart from blanks at its ends
    // make one step, which drops what could be redone.
    std::vector<Change> Store(const Changes& changes) {
        std::vector<Change> step;
        for (const auto& [e, v] : changes)
            if (Trim(values[static_cast<std::size_t>(e)]) != Trim(v))
                step.push_back({e, values[static_cast<std::size_t>(e)], v});
        for (const auto& [e, v] : changes)
            values[static_cast<std::size_t>(e)] = v;
        if (!step.empty()) {
            undo.push_back(step);
            redo.clear();
        }
        return step;
    }
    void Show(const Changes& changes) {
        for (const auto& [e, v] : changes)
            cells[static_cast<std::size_t>(e)] = values[static_cast<std::size_t>(e)];
    }
    // The rows again; the grid goes back to the first row when there were rows to go to.
    void Fill() {
        if (!shown.empty()) lastRow = 1;
        shown.clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!search || matches[i]) shown.push_back(static_cast<int>(i));
        if (order != List)
            std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
                const int ca = counts[static_cast<std::size_t>(a)];
                const int cb = counts[static_cast<std::size_t>(b)];
                return order == CountDown ? ca > cb : ca < cb;
            });
        cells = values;
    }
    int Entry(int row) const { return shown[static_cast<std::size_t>(row) - 1]; }
    // A move away from the current row stores what its cell holds.
    void CommitRow(int row) {
        if (row < 1 || row > static_cast<int>(shown.size())) return;
        const int e = Entry(row);
        Store({{e, Stored(cells[static_cast<std::size_t>(e)])}});
    }
    // Whether Apply would write other bytes into some record, worked out from the records.
    bool Unsaved(const std::vector<Rec>& recs) const {
        return ReferenceApply(recs, names, values) != Concat(recs);
    }
    // The entry whose name equals text ignoring case, or -1.
    int Find(const std::string& text) const {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (Lower(names[i]) == Lower(text)) return static_cast<int>(i);
        return -1;
    }
};

// Fails the nth allocation of one step.
struct Fault : TMemoryFaults {
    TGrowth step;
    int nth;
    std::atomic<int> seen{0};
    std::atomic<bool> hit{false};
    Fault(TGrowth s, int n) : step(s), nth(n) { SetMemoryFaults(this); }
    ~Fault() override { SetMemoryFaults(nullptr); }
    bool Fails(TGrowth s) override {
        if (s != step || ++seen != nth) return false;
        hit = true;
        return true;
    }
};

// What a step should leave besides the model's state: the status (unset: as before the step),
// the messages shown, and whether an injected fault is met.
struct Expect {
    std::optional<std::string> status;
    std::vector<std::string> messages;
    bool faultHit = false;
    int questions = 0;
};

std::string Counted(std::size_t n, const char* what) {
    return std::to_string(n) + what;
}

class Sequence {
  public:
    Sequence(unsigned seed, int steps)
        : seed_(seed), steps_(steps), rng_(seed), restarts_(seed ^ 0x9E3779B9u) {}

    void Run() {
        s_.OpenFixture(recs_);
        ASSERT_EQ(s_.Status(), Counted(ExpectedRows(), " Sources Displayed."));
        ReadNames();
        if (::testing::Test::HasFailure()) return;
        // The user's first moves in the grid: from then on a move to another row commits the
        // row left (the untouched cell left here stores nothing that counts).
        Click(2);
        Click(1);
        Verify({});
        for (int k = 1; k <= steps_ && !::testing::Test::HasFailure(); ++k) {
            std::string what;
            const std::string statusBefore = s_.Status();
            const std::size_t questionsBefore = s_.modal.questions.size();
            s_.modal.messages.clear();
            SCOPED_TRACE("seed " + std::to_string(seed_) + ", step " + std::to_string(k));
            Expect e = Step(what);
            if (show_)
                std::printf("  step %d: %s -> %s (row %d%s)\n", k, what.c_str(),
                            s_.Status().c_str(), s_.form.grdGrid.Row(),
                            editorOpen_ ? ", editing" : "");
            SCOPED_TRACE(what);
            if (!e.status) e.status = statusBefore;
            EXPECT_EQ(s_.modal.questions.size(),
                      questionsBefore + static_cast<std::size_t>(e.questions));
            Verify(e);
            if (k == steps_ || restarts_() % kRestartEvery == 0) VerifyRestart();
        }
        if (::testing::Test::HasFailure()) return;
        SCOPED_TRACE("seed " + std::to_string(seed_) + ", Apply Changes");
        s_.modal.messages.clear();
        Expect last;
        LeaveEditor(last);
        s_.form.btnSave.SetFocus();
        s_.form.btnSave.Click();
        EXPECT_EQ(s_.modal.messages, last.messages);
        s_.ExpectSaved();
        const std::optional<std::string> written = s_.dir.ReadFile(NewDeathFileName);
        ASSERT_TRUE(written.has_value());
        const std::string expected = ReferenceApply(recs_, m_.names, m_.values);
        ASSERT_EQ(written->size(), expected.size());
        for (std::size_t r = 0; r < expected.size() / 70; ++r)
            EXPECT_EQ(written->substr(r * 70, 70), expected.substr(r * 70, 70))
                << "record " << r << ": [" << RecText(Rec{written->substr(r * 70, 70)})
                << "] want [" << RecText(Rec{expected.substr(r * 70, 70)}) << "]";
    }

  private:
    unsigned seed_;
    int steps_;
    const bool show_ = std::getenv("KNV_UI_SHOW") != nullptr;
    std::mt19937 rng_;
    // Which steps a fresh window restores after: about one in kRestartEvery, and the last.
    std::mt19937 restarts_;
    static constexpr unsigned kRestartEvery = 16;
    const std::vector<Rec> recs_ = FixtureRecords();
    FormSetup s_;
    Model m_;
    const std::string noMemory_ = NotEnoughMemoryText();
    const std::string kTooLong = "Source text is restricted to 60 characters.";
    // The cell editor left open by typing, on this entry's row.
    bool editorOpen_ = false;
    int editorEntry_ = -1;
    bool faultsAllowed_ = true;

    // A command that commits the open editor before it runs: the cell is stored (cut to 60
    // characters), and a text over 60 characters is refused once more as the editor closes.
    void CommitOpenEditor(Expect& e) {
        if (!editorOpen_) return;
        editorOpen_ = false;
        const std::string text = m_.cells[static_cast<std::size_t>(editorEntry_)];
        if (text.size() > kValueLength) e.messages.push_back(kTooLong);
        m_.Store({{editorEntry_, Stored(text)}});
    }
    // The open editor ended as Enter ends it: its text is stored, or refused when too long (the
    // cell keeps it).
    void LeaveEditor(Expect& e) {
        if (!editorOpen_) return;
        editorOpen_ = false;
        const std::string text = m_.cells[static_cast<std::size_t>(editorEntry_)];
        if (text.size() > kValueLength)
            e.messages.push_back(kTooLong);
        else
            m_.Store({{editorEntry_, Stored(text)}});
    }

    std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
    bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
    template <class T> const T& PickOf(const std::vector<T>& v) { return v[Pick(v.size())]; }

    std::size_t ExpectedRows() const {
        std::vector<std::string> keys;
        for (const TextCopies& t : FixtureTexts())
            if (std::find(keys.begin(), keys.end(), Lower(t.text)) == keys.end())
                keys.push_back(Lower(t.text));
        return keys.size();
    }

    // The entries' names and order are the list's; each is one of the fixture's texts, once,
    // counting the source records of all its case variants.
    void ReadNames() {
        const TStringListEx& list = s_.form.SourceList;
        ASSERT_EQ(static_cast<std::size_t>(list.Count()), ExpectedRows());
        for (int i = 0; i < list.Count(); ++i) {
            const std::string name = list.EntryName(i);
            int count = 0;
            std::vector<std::pair<std::string, int>> spellings = {{name, 0}};
            for (const Rec& r : recs_) {
                if (!IsSourceRecord(r) || Lower(RecText(r)) != Lower(name)) continue;
                ++count;
                auto it = std::find_if(spellings.begin(), spellings.end(),
                                       [&](const auto& sp) { return sp.first == RecText(r); });
                if (it == spellings.end()) it = spellings.insert(spellings.end(), {RecText(r), 0});
                ++it->second;
            }
            ASSERT_GT(count, 0) << name;
            ASSERT_EQ(m_.Find(name), -1) << name;
            m_.names.push_back(name);
            m_.counts.push_back(count);
            m_.spellings.push_back(spellings);
        }
        m_.values.assign(m_.names.size(), "");
        m_.Fill();
    }

    // A click on a row's New Value cell: a move from another row commits that row's cell.
    void Click(int row) {
        if (row != m_.lastRow) {
            m_.CommitRow(m_.lastRow);
            m_.lastRow = row;
        }
        s_.form.grdGrid.MouseDown(3, row);
    }

    std::vector<std::string> ValuePool(int entry) {
        const std::string name = m_.names[static_cast<std::size_t>(entry)];
        std::string long60 = "Record book of the parish of Saint Mary, volume one, page 19";
        long60.resize(60, '.');
        return {"",
                "   ",
                "US Census",
                "  US Census  ",
                "Family Bible",
                "Smith",
                "Census 1900",
                "1900 Census",
                "St Mary Church",
                "Tab\there",
                "a  b   c",
                long60,
                long60 + "x",
                name,
                Upper(name),
                Lower(name),
                Title(Lower(name)),
                name + " "};
    }

    Expect Step(std::string& what) {
        const std::size_t command = Pick(14);
        // The commands of the menus and the headings commit an open editor before they run; no
        // memory fault is injected then, which would meet that commit first.
        Expect first;
        faultsAllowed_ = !editorOpen_;
        // Redo is greyed while there is nothing to redo, an open editor or not.
        const bool greyed = command == 4 && m_.redo.empty();
        if (command >= 3 && command <= 9 && !greyed) CommitOpenEditor(first);
        Expect e = Command(command, what);
        e.messages.insert(e.messages.begin(), first.messages.begin(), first.messages.end());
        return e;
    }

    Expect Command(std::size_t command, std::string& what) {
        switch (command) {
        case 0:
        case 1:
        case 2:
            return Type(what);
        case 3:
            return History(true, what);
        case 4:
            return History(false, what);
        case 5:
            return Import(what);
        case 6:
            return Merge(what);
        case 7:
            return Replace(what);
        case 8:
            return Transform(Pick(4), what);
        case 9:
            return Sort(what);
        case 10:
            return Search(what);
        case 11:
            return ClearResults(what);
        case 12:
            return CloseCancelled(what);
        default:
            return Type(what);
        }
    }

    Expect Type(std::string& what) {
        if (m_.shown.empty()) {
            what = "no row to type into";
            return {};
        }
        const int row = 1 + static_cast<int>(Pick(m_.shown.size()));
        const int entry = m_.Entry(row);
        const std::string text = PickOf(ValuePool(entry));
        const bool fault = Chance(10);
        // Typing may stop with the editor open, for the next command to commit.
        const bool leaveOpen = !fault && Chance(25);
        const bool continuing = editorOpen_ && row == m_.lastRow;
        what = std::string(continuing ? "go on typing" : "type") + " \"" + text + "\" into row " +
               std::to_string(row) + (fault ? ", no memory" : "") +
               (leaveOpen ? ", editor left open" : "");
        Expect e;
        // A click on another row ends the open editor, which refuses its text once more when it
        // is too long, then commits it as the row is left. Typing on in the open editor adds the
        // character to its text.
        const std::size_t before =
            m_.cells[static_cast<std::size_t>(continuing ? entry : 0)].size();
        if (editorOpen_ && !continuing &&
            m_.cells[static_cast<std::size_t>(editorEntry_)].size() > kValueLength)
            e.messages.push_back(kTooLong);
        if (continuing && before + 1 > kValueLength) e.messages.push_back(kTooLong);
        editorOpen_ = false;
        s_.form.grdGrid.SetFocus();
        Click(row);
        s_.form.grdGrid.KeyChar('x');
        s_.form.grdGrid.EditorTextChanged(text);
        m_.cells[static_cast<std::size_t>(entry)] = text;
        if (text.size() > kValueLength) e.messages.push_back(kTooLong);
        e.status = std::to_string(60 - static_cast<long>(text.size())) + " characters remaining.";
        if (leaveOpen) {
            editorOpen_ = true;
            editorEntry_ = entry;
            return e;
        }
        std::optional<Fault> f;
        if (fault) f.emplace(TGrowth::NewValue, 1);
        TKey enter = 13;
        s_.form.DispatchKey(enter, {});
        if (text.size() > kValueLength) {
            // Refused again by Enter; the cell keeps the text until the row is left.
            e.messages.push_back(kTooLong);
        } else if (fault) {
            e.faultHit = true;
            e.messages.push_back("Cannot store the new values: " + noMemory_);
            m_.cells[static_cast<std::size_t>(entry)] = m_.values[static_cast<std::size_t>(entry)];
        } else {
            m_.Store({{entry, Stored(text)}});
        }
        if (f) {
            EXPECT_EQ(f->hit.load(), e.faultHit) << "fault met";
        }
        return e;
    }

    Expect History(bool undo, std::string& what) {
        auto& from = undo ? m_.undo : m_.redo;
        auto& to = undo ? m_.redo : m_.undo;
        const bool fault = faultsAllowed_ && Chance(15);
        what = std::string(undo ? "Undo" : "Redo") + (fault ? ", no memory" : "");
        Expect e;
        {
            std::optional<Fault> f;
            if (fault) f.emplace(TGrowth::NewValue, 1);
            (undo ? s_.form.mniEditUndo : s_.form.mniEditRedo).Click();
            e.faultHit = fault && !from.empty();
            if (f) {
                EXPECT_EQ(f->hit.load(), e.faultHit) << "fault met";
            }
        }
        if (from.empty()) return e;
        if (fault) {
            e.messages = {std::string(undo ? "Cannot undo: " : "Cannot redo: ") + noMemory_};
            return e;
        }
        std::vector<Change> step = from.back();
        from.pop_back();
        Changes shownValues;
        if (undo)
            for (auto it = step.rbegin(); it != step.rend(); ++it)
                m_.values[static_cast<std::size_t>(it->entry)] = it->before;
        else
            for (const Change& c : step)
                m_.values[static_cast<std::size_t>(c.entry)] = c.after;
        for (const Change& c : step)
            shownValues.emplace_back(c.entry, "");
        m_.Show(shownValues);
        e.status = Counted(step.size(), undo ? " Changes Undone." : " Changes Redone.");
        to.push_back(std::move(step));
        return e;
    }

    Expect Import(std::string& what) {
        const int lines = 1 + static_cast<int>(Pick(4));
        std::vector<std::pair<std::string, std::string>> rows;
        int tooLongLine = 0;
        for (int k = 0; k < lines; ++k) {
            std::string text = "Nowhere Parish";
            if (!Chance(15)) {
                text = m_.names[Pick(m_.names.size())];
                text = PickOf(std::vector<std::string>{text, Upper(text), Lower(text)});
            }
            const int entry = std::max(m_.Find(text), 0);
            std::string value = PickOf(ValuePool(entry));
            if (value.find('\t') != std::string::npos) value = "Church book";
            if (value.size() > kValueLength && tooLongLine == 0) tooLongLine = k + 2;
            rows.emplace_back(text, value);
        }
        const int faultKind = faultsAllowed_ && Chance(12) ? 1 + static_cast<int>(Pick(2)) : 0;
        std::string csv = "Source Text,New Value\r\n";
        for (const auto& [t, v] : rows)
            csv += CsvField(t) + "," + CsvField(v) + "\r\n";
        what = "import " + std::to_string(lines) + " lines:\n" + csv +
               (faultKind == 1   ? "no memory reading"
                : faultKind == 2 ? "no memory storing"
                                 : "");
        const std::string path = s_.dir.DataPath() + "in.csv";
        s_.dir.WriteFile("in.csv", csv);
        s_.modal.openFiles.push_back(path);

        // The values the file gives, the later line winning.
        Changes changes;
        std::vector<std::string> notFound;
        for (const auto& [t, v] : rows) {
            const int e = m_.Find(t);
            if (e < 0) {
                notFound.push_back(t);
                continue;
            }
            auto it = std::find_if(changes.begin(), changes.end(),
                                   [&](const auto& c) { return c.first == e; });
            if (it == changes.end())
                changes.emplace_back(e, Stored(v));
            else
                it->second = Stored(v);
        }
        Expect e;
        const std::string noMemory = "Cannot read file: " + noMemory_ + "\r\n" + path;
        {
            std::optional<Fault> f;
            if (faultKind) f.emplace(faultKind == 1 ? TGrowth::ChangeList : TGrowth::NewValue, 1);
            s_.form.mniFileImport.Click();
            e.faultHit = faultKind == 1 || (faultKind == 2 && tooLongLine == 0 && !changes.empty());
            if (f) {
                EXPECT_EQ(f->hit.load(), e.faultHit) << "fault met";
            }
        }
        if (faultKind == 1) {
            e.messages = {noMemory};
            return e;
        }
        if (tooLongLine > 0) {
            // A file with a value typing would refuse stores nothing; the message is the last.
            EXPECT_FALSE(s_.modal.messages.empty());
            if (!s_.modal.messages.empty()) {
                const std::string msg = s_.modal.messages.back();
                const std::string end = path + ", line " + std::to_string(tooLongLine);
                EXPECT_EQ(msg.rfind("Cannot import the changes: ", 0), 0u) << msg;
                EXPECT_TRUE(msg.size() >= end.size() &&
                            msg.compare(msg.size() - end.size(), end.size(), end) == 0)
                    << msg;
                e.messages = {msg};
            }
            return e;
        }
        if (e.faultHit) {
            m_.Show(changes);
            e.messages = {noMemory};
            return e;
        }
        int replacedTyped = 0;
        for (const auto& [entry, v] : changes) {
            const std::string was = Trim(m_.values[static_cast<std::size_t>(entry)]);
            if (!was.empty() && was != Trim(v)) ++replacedTyped;
        }
        m_.Store(changes);
        m_.Show(changes);
        std::string status =
            Counted(changes.size(), " Changes Imported, ") + Counted(notFound.size(), " Not Found");
        if (replacedTyped > 0)
            status += ", " + std::to_string(replacedTyped) + " Replaced Typed Values";
        e.status = status + ".";
        if (!notFound.empty()) {
            std::string list = "Source Texts not found:\r\n";
            for (const std::string& t : notFound)
                list += t + "\r\n";
            e.messages = {list};
        }
        return e;
    }

    Expect Merge(std::string& what) {
        const int method = static_cast<int>(Pick(3));
        const int size = 1 + static_cast<int>(Pick(3));
        const int faultKind = faultsAllowed_ && Chance(12) ? 1 + static_cast<int>(Pick(2)) : 0;
        what = "merge by method " + std::to_string(method) + " size " + std::to_string(size) +
               (faultKind == 1   ? ", no memory grouping"
                : faultKind == 2 ? ", no memory storing"
                                 : "");
        Changes changes;
        int filled = 0;
        bool called = false;
        s_.modal.onSimilar = [&](TSimilarModel& sm) {
            called = true;
            if (faultKind == 1) {
                // The grouping ran out of memory: nothing to tick, nothing merged.
                EXPECT_EQ(sm.GroupCount(), 0);
                sm.SelectAll();
                sm.MergeSelected();
                return;
            }
            if (method == 1) sm.SetMethod(TSimilarMethod::NgramFingerprint);
            if (method == 2) sm.SetMethod(TSimilarMethod::EditDistance);
            if (method != 0) sm.SetSize(size);
            for (int g = 0; g < sm.GroupCount(); ++g) {
                if (!Chance(60)) continue;
                sm.SetTicked(g, true);
                const std::vector<int>& members = sm.Group(g).Entries;
                std::optional<std::string> target;
                if (Chance(30)) {
                    // A target typed in the dialog, refused as typing in the grid would be.
                    const std::string typed = PickOf(ValuePool(members[Pick(members.size())]));
                    const bool taken = sm.SetTarget(g, typed);
                    EXPECT_EQ(taken,
                              typed.size() <= kValueLength && typed.find('\t') == std::string::npos)
                        << typed;
                    if (taken) target = typed;
                    what += "\n  group " + std::to_string(g) + " target \"" + typed + "\"";
                }
                if (!target) {
                    // The spelling most records carry (of equals, the member with most
                    // records, then the first) gives its member's value, or else itself.
                    int best = members.front(), most = -1;
                    std::string spelling;
                    for (int i : members)
                        for (const auto& [text, n] : m_.spellings[static_cast<std::size_t>(i)])
                            if (n > most ||
                                (n == most && m_.counts[static_cast<std::size_t>(i)] >
                                                  m_.counts[static_cast<std::size_t>(best)]))
                                best = i, most = n, spelling = text;
                    target = Trim(m_.values[static_cast<std::size_t>(best)]);
                    if (target->empty()) target = Trim(spelling);
                    EXPECT_EQ(sm.Target(g), *target);
                    what += "\n  group " + std::to_string(g) + " default target";
                }
                for (int i : members) {
                    // Only a member whose every record carries the target needs no value.
                    const auto& sp = m_.spellings[static_cast<std::size_t>(i)];
                    const bool carried = sp.size() == 1 && sp.front().first == *target;
                    const std::string wanted = carried ? std::string() : *target;
                    if (Trim(m_.values[static_cast<std::size_t>(i)]) == Trim(wanted)) continue;
                    changes.emplace_back(i, Stored(wanted));
                    ++filled;
                }
            }
            std::optional<Fault> f;
            if (faultKind == 2) f.emplace(TGrowth::NewValue, 1);
            sm.MergeSelected();
            if (f) {
                EXPECT_EQ(f->hit.load(), !changes.empty()) << "fault met";
            }
        };
        Expect e;
        {
            std::optional<Fault> f;
            if (faultKind == 1) f.emplace(TGrowth::Similar, 1);
            s_.form.mniToolsSimilar.Click();
            if (f) {
                EXPECT_TRUE(f->hit.load()) << "fault met";
            }
        }
        s_.modal.onSimilar = nullptr;
        EXPECT_TRUE(called);
        if (faultKind == 2 && !changes.empty()) {
            m_.Show(changes);
            e.messages = {"Cannot store the new values: " + noMemory_};
            return e;
        }
        m_.Store(changes);
        m_.Show(changes);
        e.status = Counted(static_cast<std::size_t>(filled), " New Values Filled.");
        return e;
    }

    // A change of every row shown, by the rule of the bulk commands.
    Expect Bulk(const std::string& command, const std::function<std::string(const std::string&)>& f,
                bool fault) {
        Changes changes;
        int changed = 0, tooLong = 0;
        for (int e : m_.shown) {
            const std::string name = m_.names[static_cast<std::size_t>(e)];
            const std::string set = Trim(m_.values[static_cast<std::size_t>(e)]);
            const std::string current = set.empty() ? name : set;
            const std::string result = f(current);
            if (result == current) continue;
            const std::string trimmed = Trim(result);
            if (result == name || trimmed.empty() || trimmed == name) {
                if (!set.empty()) {
                    changes.emplace_back(e, "");
                    ++changed;
                }
            } else if (trimmed.size() > kValueLength) {
                ++tooLong;
            } else if (trimmed != set) {
                changes.emplace_back(e, Stored(trimmed));
                ++changed;
            }
        }
        Expect x;
        if (fault && !changes.empty()) {
            x.faultHit = true;
            m_.Show(changes);
            x.messages = {command + " failed: " + noMemory_};
            x.status = command + " Failed: Not Enough Memory.";
            return x;
        }
        m_.Store(changes);
        m_.Show(changes);
        x.status = Counted(static_cast<std::size_t>(changed), " New Values Changed");
        if (tooLong > 0) *x.status += ", " + std::to_string(tooLong) + " Too Long";
        *x.status += ".";
        return x;
    }

    Expect Replace(std::string& what) {
        const std::string find = PickOf(std::vector<std::string>{
            "Census", "census", "1900", "Bible", "a", "  ", ".", "Smith", "Family Papers", "mary"});
        const std::string with = PickOf(std::vector<std::string>{
            "Count", "", "CENSUS", "Record", "x", " ", "Weekly Gazette of the County"});
        const bool matchCase = Chance(40), wholeWords = Chance(40);
        const bool fault = faultsAllowed_ && Chance(10);
        what = "replace \"" + find + "\" with \"" + with + "\"" +
               (matchCase ? ", match case" : "") + (wholeWords ? ", whole words" : "") +
               (fault ? ", no memory" : "");
        s_.modal.replaceScripts.push_back([&](TReplaceModel& rm) {
            rm.FindWhat = find;
            rm.ReplaceWith = with;
            rm.MatchCase = matchCase;
            rm.WholeWords = wholeWords;
            rm.ReplaceAll();
        });
        const Expect e = Bulk(
            "Replace",
            [&](const std::string& t) { return Replaced(t, find, with, matchCase, wholeWords); },
            fault);
        RunFaulted(fault, e.faultHit, [&] { s_.form.mniEditReplace.Click(); });
        return e;
    }

    Expect Transform(std::size_t which, std::string& what) {
        const bool fault = faultsAllowed_ && Chance(10);
        static const char* const names[] = {"Trim and Collapse Blanks", "UPPER CASE", "lower case",
                                            "Title Case"};
        what = std::string(names[which]) + (fault ? ", no memory" : "");
        TMenuItem* items[] = {&s_.form.mniEditTrim, &s_.form.mniEditUpper, &s_.form.mniEditLower,
                              &s_.form.mniEditTitle};
        const std::function<std::string(const std::string&)> fs[] = {
            TrimCollapse, [](const std::string& t) { return Upper(t); },
            [](const std::string& t) { return Lower(t); }, Title};
        const Expect e =
            Bulk(which == 0 ? "Trim and Collapse Blanks" : "Change Case", fs[which], fault);
        RunFaulted(fault, e.faultHit, [&] { items[which]->Click(); });
        return e;
    }

    template <class F> void RunFaulted(bool fault, bool hit, F&& run) {
        std::optional<Fault> f;
        if (fault) f.emplace(TGrowth::NewValue, 1);
        run();
        if (f) {
            EXPECT_EQ(f->hit.load(), hit) << "fault met";
        }
    }

    Expect Sort(std::string& what) {
        const std::size_t how = Pick(4);
        Model::Order order = Model::List;
        switch (how) {
        case 0:
            what = "View / Sort by Source Text";
            s_.form.mniViewSortSource.Click();
            break;
        case 1:
            what = "View / Sort by Count";
            order = Model::CountDown;
            s_.form.mniViewSortCount.Click();
            break;
        case 2:
            what = "click on the Source Text heading";
            s_.form.grdGrid.MouseDown(1, 0);
            break;
        default:
            what = "click on the Count heading";
            order = m_.order == Model::CountDown ? Model::CountUp : Model::CountDown;
            s_.form.grdGrid.MouseDown(2, 0);
            break;
        }
        m_.order = order;
        m_.Fill();
        // The first row becomes the current one; the row left shows its value, so storing it
        // changes nothing.
        if (!m_.shown.empty() && m_.lastRow != 1) {
            m_.CommitRow(m_.lastRow);
            m_.lastRow = 1;
        }
        Expect e;
        e.status = Counted(m_.shown.size(), " Sources Displayed.");
        return e;
    }

    Expect Search(std::string& what) {
        const std::string term = PickOf(std::vector<std::string>{
            "census", "BIBLE", "smith", "1900", "jones", "us", "zzz", "church", "a", "Record"});
        what = "search for " + term;
        Expect e;
        s_.form.edtSearchFor.SetText(term);
        // The click on the button takes the focus from the grid, which ends an open editor.
        s_.form.btnSearch.SetFocus();
        LeaveEditor(e);
        s_.form.btnSearch.Click();
        m_.search = term;
        // Over each entry's name and value as they are now; the rows stay until the next search.
        m_.matches.clear();
        for (std::size_t i = 0; i < m_.names.size(); ++i)
            m_.matches.push_back(Upper(m_.names[i] + '\x03' + m_.values[i]).find(Upper(term)) !=
                                 std::string::npos);
        m_.clearEnabled = true;
        m_.Fill();
        e.status = Counted(m_.shown.size(), " Sources Displayed.");
        return e;
    }

    Expect ClearResults(std::string& what) {
        what = "Clear Results";
        if (!m_.clearEnabled) {
            s_.form.btnClearResults.Click();
            return {};
        }
        Expect e;
        s_.form.btnClearResults.SetFocus();
        LeaveEditor(e);
        s_.form.btnClearResults.Click();
        m_.search.reset();
        m_.clearEnabled = false;
        m_.Fill();
        e.status = Counted(m_.shown.size(), " Sources Displayed.");
        return e;
    }

    // File / Close with unsaved edits asks first, after it committed an open editor; Cancel
    // keeps everything.
    Expect CloseCancelled(std::string& what) {
        Model committed = m_;
        if (editorOpen_)
            committed.Store(
                {{editorEntry_, Stored(m_.cells[static_cast<std::size_t>(editorEntry_)])}});
        if (!committed.Unsaved(recs_)) {
            what = "no unsaved edits to ask about";
            return {};
        }
        what = "File / Close, cancelled";
        Expect e;
        CommitOpenEditor(e);
        s_.modal.answers.push_back(TModalResult::mrCancel);
        s_.form.mniFileClose.Click();
        e.questions = 1;
        return e;
    }

    void Verify(const Expect& e) {
        const TfrmMain& f = s_.form;
        for (std::size_t i = 0; i < m_.names.size(); ++i)
            EXPECT_EQ(Norm(f.SourceList.EntryValue(static_cast<int>(i))), Norm(m_.values[i]))
                << "value of " << m_.names[i];
        ASSERT_EQ(f.RowsShown, static_cast<int>(m_.shown.size()));
        for (int r = 1; r <= f.RowsShown; ++r) {
            const auto e2 = static_cast<std::size_t>(m_.Entry(r));
            EXPECT_EQ(f.grdGrid.Cells(1, r), m_.names[e2]) << "row " << r;
            EXPECT_EQ(f.grdGrid.Cells(2, r), std::to_string(m_.counts[e2])) << "row " << r;
            EXPECT_EQ(Stored(f.grdGrid.Cells(3, r)), Stored(m_.cells[e2])) << "row " << r;
        }
        // Text in an open editor is a step once committed, which Undo does first.
        EXPECT_EQ(f.mniEditUndo.Enabled, !m_.undo.empty() || editorOpen_);
        EXPECT_EQ(f.grdGrid.EditorShowing(), editorOpen_);
        EXPECT_EQ(f.grdGrid.Row(), m_.lastRow);
        EXPECT_EQ(f.mniEditRedo.Enabled, !m_.redo.empty());
        for (const TMenuItem* item : {&f.mniEditReplace, &f.mniEditTrim, &f.mnuEditCase,
                                      &f.mniFileImport, &f.mniToolsSimilar, &f.mniFilePreview})
            EXPECT_TRUE(item->Enabled) << item->Name;
        EXPECT_EQ(f.btnClearResults.Enabled(), m_.clearEnabled);
        if (e.status) {
            EXPECT_EQ(s_.Status(), *e.status);
        }
        EXPECT_EQ(s_.modal.messages, e.messages);
        // The question comes exactly when Apply would change a record, and Preview lists it.
        EXPECT_EQ(f.HasUnsavedEdits(), m_.Unsaved(recs_));
        EXPECT_EQ(!PreviewChanges(f.SourceList, f.DeathList).Rows.empty(), m_.Unsaved(recs_));
        s_.ExpectEditing();
        VerifyJournal();
    }

    // What a restart after a crash would restore: every value as the model holds it (blanks at
    // the ends aside, which write the same records). Windows lets no one else read a journal
    // that its window holds, so this is checked where files are shared.
    void VerifyJournal() {
#ifndef _WIN32
        const TfrmMain& f = s_.form;
        std::ifstream in((f.RecoveryFolder + JournalFileName(f.DataPath)).Native(),
                         std::ios::binary);
        const TJournalRead r = ReadJournal(std::string(std::istreambuf_iterator<char>(in), {}));
        std::map<std::string, std::string, std::less<>> journal;
        for (const auto& [name, value] : r.Values.Pairs())
            journal.emplace(name, value);
        for (std::size_t i = 0; i < m_.names.size(); ++i) {
            const auto it = journal.find(m_.names[i]);
            EXPECT_EQ(Trim(it == journal.end() ? std::string() : it->second), Trim(m_.values[i]))
                << "journal value of " << m_.names[i];
        }
#endif
    }

    // What a restart after a crash restores, read by a second window as the user would: the
    // first one lets go of its journal, as a crash would, the second opens the folder, answers
    // Yes and must hold every value the model holds; then the first takes its journal back.
    void VerifyRestart() {
        SCOPED_TRACE("a fresh window restores the journal");
        TfrmMain& f = s_.form;
        const std::string path = f.Journal.Path().Text();
        ASSERT_FALSE(path.empty()) << "no journal";
        f.Journal.Release();
        const bool anyValue = std::any_of(m_.values.begin(), m_.values.end(),
                                          [](const std::string& v) { return !Trim(v).empty(); });
        {
            FormSetup fresh;
            fresh.form.RecoveryFolder = f.RecoveryFolder;
            fresh.modal.answers.push_back(TModalResult::mrYes);
            fresh.Open(f.DataPath);
            EXPECT_EQ(fresh.modal.questions.size(), anyValue ? 1u : 0u);
            EXPECT_TRUE(fresh.modal.messages.empty());
            ASSERT_EQ(fresh.form.SourceList.Count(), static_cast<int>(m_.names.size()));
            // A restore stores the values as an import does, without blanks at their ends
            // (which write the same records).
            for (std::size_t i = 0; i < m_.names.size(); ++i)
                EXPECT_EQ(Trim(fresh.form.SourceList.EntryValue(static_cast<int>(i))),
                          Trim(m_.values[i]))
                    << "restored value of " << m_.names[i];
            // Dropped without closing: the journal stays as the fresh window left it.
        }
        TJournalOrigin origin;
        origin.Folder = f.DataPath;
        FileStamp(f.DataPath + DeathFileName, origin.FileSize, origin.FileTime);
        TJournalRead found;
        int error = 0;
        const TRecoveryJournal::TStart start = f.Journal.Start(path, origin, found, error);
        ASSERT_EQ(start,
                  anyValue ? TRecoveryJournal::TStart::Found : TRecoveryJournal::TStart::Empty)
            << error;
        f.Journal.Keep(found.Values);
    }
};

unsigned EnvNumber(const char* name, unsigned fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : fallback;
}

// Seeds that always run. A seed that finds a fault stays here once the fault is fixed.
const unsigned kKeptSeeds[] = {1, 2, 3};

TEST(CommandSequences, MatchThePlainModel) {
    const int steps = static_cast<int>(EnvNumber("KNV_UI_STEPS", 50));
    std::vector<unsigned> seeds;
    if (const unsigned one = EnvNumber("KNV_UI_SEED", 0)) {
        seeds.push_back(one);
    } else {
        seeds.assign(std::begin(kKeptSeeds), std::end(kKeptSeeds));
        // The clock as well: some platforms' random_device gives the same numbers every run.
        std::random_device rd;
        std::mt19937 pick(rd() ^ static_cast<unsigned>(
                                     std::chrono::system_clock::now().time_since_epoch().count()));
        for (unsigned n = EnvNumber("KNV_UI_SEQUENCES", 80); n > 0; --n)
            seeds.push_back(pick());
    }
    for (const unsigned seed : seeds) {
        std::printf("sequence seed %u\n", seed);
        std::fflush(stdout);
        Sequence(seed, steps).Run();
        if (::testing::Test::HasFailure()) {
            std::printf("FAILED: seed %u (KNV_UI_SEED=%u reruns it)\n", seed, seed);
            break;
        }
    }
}

// The fixture gives every Similar method groups to merge, so the sequences reach merges.
TEST(CommandSequences, FixtureHasGroupsForEveryMethod) {
    FormSetup s;
    s.OpenFixture(FixtureRecords());
    for (const TSimilarMethod method :
         {TSimilarMethod::Fingerprint, TSimilarMethod::NgramFingerprint,
          TSimilarMethod::EditDistance}) {
        s.modal.onSimilar = [&](TSimilarModel& m) {
            if (method != TSimilarMethod::Fingerprint) m.SetMethod(method);
            EXPECT_GT(m.GroupCount(), 0) << static_cast<int>(method);
        };
        s.form.mniToolsSimilar.Click();
    }
}

} // namespace
