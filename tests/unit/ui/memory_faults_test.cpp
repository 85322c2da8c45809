// Memory that runs out, made to happen at each allocation that grows with the data (the
// allocation seam): the open and the commands that allocate in proportion to the data each fail
// as a read or write failure does, with the system's own text, and leave nothing half done.
#include "UiFixture.h"
#include "tests/unit/support/SystemText.h"

#include "data/RecordFile.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "ui/SimilarModel.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

using namespace knv;
using namespace knvtest;
using knv::test::kOutOfMemory;
using knv::test::SystemText;

namespace {

// Fails the nth allocation of one step, on whichever thread it comes; counts reads of files.
struct TStepFault : TMemoryFaults, TFileFaults {
    TGrowth step;
    int nth;
    std::atomic<int> seen{0};
    std::atomic<bool> hit{false};
    int reads = 0;
    TStepFault(TGrowth s, int n) : step(s), nth(n) {
        SetMemoryFaults(this);
        SetFileFaults(this);
    }
    ~TStepFault() override {
        SetMemoryFaults(nullptr);
        SetFileFaults(nullptr);
    }
    bool Fails(TGrowth s) override {
        if (s != step || ++seen != nth) return false;
        hit = true;
        return true;
    }
    int Before(TFileOp op, const std::string&, std::size_t&) override {
        if (op == TFileOp::Read) ++reads;
        return 0;
    }
};

// Over three read blocks, with 20,000 distinct texts: two blocks of text lines, twenty chunks of
// sort keys, and keys made on another thread while the file is read.
std::vector<Rec> ManyTexts(std::size_t& distinct) {
    std::vector<Rec> recs;
    std::set<std::string> texts;
    for (int i = 0; i < 40000; ++i) {
        if (i % 9 == 4) {
            recs.push_back(i % 2 ? Rec::NoSource(i) : Rec::Deleted("Deleted", i));
            continue;
        }
        const std::string text = "Source " + std::to_string(i % 20000);
        texts.insert(text);
        recs.push_back(Rec::Source(text, i));
    }
    distinct = texts.size();
    return recs;
}

// Nothing of a load is held: no record, no room for records, no entry, no grid row.
void ExpectNothingHeld(const FormSetup& s) {
    s.ExpectNoData();
    EXPECT_EQ(s.form.DeathList.Capacity(), 0u);
    EXPECT_TRUE(s.form.GridEntries.empty());
}

} // namespace

TEST(MemoryFaults, Open) {
    struct Case {
        const char* what;
        TGrowth step;
        int nth;
        bool fails; // a thread that cannot start only leaves its work to the others
    };
    const Case cases[] = {
        {"the records' room", TGrowth::Records, 1, true},
        {"the read buffer", TGrowth::ReadBlock, 1, true},
        {"the text table", TGrowth::TextTable, 1, true},
        {"the second block of texts, half-way through the file", TGrowth::TextLines, 2, true},
        {"the first chunk of sort keys", TGrowth::Keys, 1, true},
        {"a later chunk of sort keys", TGrowth::Keys, 12, true},
        {"sorting the keys into groups", TGrowth::Groups, 1, true},
        {"the counted list's entries", TGrowth::SourceEntries, 1, true},
        {"the grid's rows", TGrowth::GridRows, 1, true},
        {"the first helper thread", TGrowth::Thread, 1, false},
        {"the second helper thread", TGrowth::Thread, 2, false},
    };
    std::size_t distinct = 0;
    const std::vector<Rec> recs = ManyTexts(distinct);
    const std::string shown = std::to_string(distinct) + " Sources Displayed.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.dir.WriteDeaths(recs);
        {
            TStepFault fault(c.step, c.nth);
            s.Open(s.dir.DataPath());
            // Helper threads are only started where there is a processor to spare.
            if (c.step != TGrowth::Thread || std::thread::hardware_concurrency() > 1) {
                EXPECT_TRUE(fault.hit);
            }
        }
        if (c.fails) {
            EXPECT_EQ(s.modal.messages,
                      (std::vector<std::string>{"Cannot read file: " + SystemText(kOutOfMemory) +
                                                "\r\nDEATHS.DTA"}));
            EXPECT_EQ(s.Status(), "Open Failed.");
            ExpectNothingHeld(s);
        } else {
            EXPECT_TRUE(s.modal.messages.empty());
            EXPECT_EQ(s.Status(), shown);
            s.ExpectEditing();
        }
        // The same folder opens in full once memory is there.
        s.Open(s.dir.DataPath());
        EXPECT_EQ(s.Status(), shown);
        EXPECT_EQ(s.form.RowsShown, static_cast<int>(distinct));
        EXPECT_EQ(s.form.DeathList.Count(), static_cast<int>(recs.size()));
        s.ExpectEditing();
    }
}

TEST(MemoryFaults, OpenOfAFileTheProcessCannotHoldReadsNothing) {
    struct TTooSmall : TStepFault {
        TTooSmall() : TStepFault(TGrowth::Records, 0) {}
        void Room(TMemoryRoom& room) override { room = TMemoryRoom{1 << 20, 1 << 20}; }
    };
    std::size_t distinct = 0;
    FormSetup s;
    s.dir.WriteDeaths(ManyTexts(distinct)); // 3 MB of records
    {
        TTooSmall small;
        s.Open(s.dir.DataPath());
        EXPECT_EQ(small.reads, 0);
    }
    EXPECT_EQ(s.modal.messages,
              (std::vector<std::string>{"Cannot read file: " + SystemText(kOutOfMemory) +
                                        "\r\nDEATHS.DTA"}));
    EXPECT_EQ(s.Status(), "Open Failed.");
    ExpectNothingHeld(s);
}

namespace {

// Sorted: "1900 Census", "Bible, family", "Census 1900", "Family Bible", "Jones"; two groups of
// similar sources.
std::vector<Rec> Similar() {
    return {Rec::Source("Census 1900", 1), Rec::Source("Bible, family", 2),
            Rec::Source("1900 Census", 3), Rec::Source("Census 1900", 4),
            Rec::Source("Jones", 5),       Rec::Source("Family Bible", 6)};
}

// Undo and Redo under a memory fault: no value changes, both stacks stay, the message says so;
// with the memory there they run as before.
TEST(MemoryFaults, UndoAndRedoStoreNothingWhenMemoryRunsOut) {
    const std::string mem = SystemText(kOutOfMemory);
    FormSetup s;
    s.OpenFixture(Similar());
    s.form.StoreNewValue("Jones", "Smith");
    s.form.StoreNewValue("Census 1900", "US Census");
    s.form.mniEditUndo.Click();
    const std::vector<std::string> values = s.Values();
    const struct {
        const char* what;
        TMenuItem* item;
        std::string message;
    } commands[] = {{"undo", &s.form.mniEditUndo, "Cannot undo: " + mem},
                    {"redo", &s.form.mniEditRedo, "Cannot redo: " + mem}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        s.modal.messages.clear();
        s.form.StatusBar1.SetSimpleText("before");
        {
            TStepFault fault(TGrowth::NewValue, 1);
            c.item->Click();
            EXPECT_TRUE(fault.hit);
        }
        EXPECT_EQ(s.modal.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(s.Status(), "before");
        EXPECT_EQ(s.Values(), values);
        EXPECT_TRUE(s.form.mniEditUndo.Enabled);
        EXPECT_TRUE(s.form.mniEditRedo.Enabled);
    }
    s.modal.messages.clear();
    s.form.mniEditRedo.Click();
    EXPECT_EQ(s.Status(), "1 Changes Redone.");
    s.form.mniEditUndo.Click();
    s.form.mniEditUndo.Click();
    EXPECT_EQ(s.Status(), "1 Changes Undone.");
    for (const std::string& v : s.Values())
        EXPECT_EQ(v.find_first_not_of(' '), std::string::npos) << v;
    EXPECT_TRUE(s.modal.messages.empty());
}

} // namespace

TEST(MemoryFaults, Commands) {
    const std::string mem = SystemText(kOutOfMemory);
    const std::string newFile = std::string("\r\n") + NewDeathFileName;
    const std::string csvHeader = "Source Text,New Value\r\n";
    struct Case {
        const char* what;
        TGrowth step;
        int nth;
        // Runs the command on the open fixture in s (Jones has the new value Smith).
        std::function<void(FormSetup& s)> run;
        // The message shown (empty: none); a change list's message ends in its path.
        std::string message;
        const char* file;   // the change list, or nullptr
        const char* status; // nullptr: as before the command, "=": the grid's count again
    };
    auto apply = [](FormSetup& s) { s.form.btnSave.Click(); };
    auto import = [&](FormSetup& s) {
        s.dir.WriteFile("in.csv", csvHeader + "Census 1900,US Census\r\n1900 Census,US Census\r\n");
        s.modal.openFiles.push_back(s.dir.DataPath() + "in.csv");
        s.form.mniFileImport.Click();
    };
    auto exportTo = [](FormSetup& s) {
        s.modal.saveFiles.push_back(s.dir.DataPath() + "out.csv");
        s.form.mniFileExport.Click();
    };
    // A value typed into row 1 and committed with Enter.
    auto typing = [](FormSetup& s) { s.TypeInRow(1, "Typed"); };
    auto replace = [](FormSetup& s) {
        s.modal.replaceScripts.push_back([](TReplaceModel& m) {
            m.FindWhat = "Census";
            m.ReplaceWith = "Count";
            m.ReplaceAll();
        });
        s.form.mniEditReplace.Click();
    };
    auto upper = [](FormSetup& s) { s.form.mniEditUpper.Click(); };
    // The user ticks every group the dialog shows and merges them.
    auto similar = [](FormSetup& s) {
        s.modal.onSimilar = [](TSimilarModel& model) {
            model.SelectAll();
            model.MergeSelected();
        };
        s.form.mniToolsSimilar.Click();
    };
    const Case cases[] = {
        {"Apply: what it builds before rewriting", TGrowth::ApplyIndex, 1, apply,
         "Cannot write file: " + mem + newFile, nullptr, "Save Failed."},
        {"Apply: the write buffer", TGrowth::WriteBlock, 1, apply,
         "Cannot write file: " + mem + newFile, nullptr, "Save Failed."},
        {"Import: reading the file", TGrowth::ChangeList, 1, import,
         "Cannot read file: " + mem + "\r\n", "in.csv", nullptr},
        {"Import: its lines", TGrowth::ChangeList, 2, import, "Cannot read file: " + mem + "\r\n",
         "in.csv", nullptr},
        {"Import: its values stored", TGrowth::NewValue, 1, import,
         "Cannot read file: " + mem + "\r\n", "in.csv", nullptr},
        {"Typing: the value committed", TGrowth::NewValue, 1, typing,
         "Cannot store the new values: " + mem, nullptr, "55 characters remaining."},
        {"Replace: its values stored", TGrowth::NewValue, 1, replace, "Replace failed: " + mem,
         nullptr, "Replace Failed: Not Enough Memory."},
        {"Change Case: its values stored", TGrowth::NewValue, 1, upper,
         "Change Case failed: " + mem, nullptr, "Change Case Failed: Not Enough Memory."},
        {"Merge Selected: its values stored", TGrowth::NewValue, 1, similar,
         "Cannot store the new values: " + mem, nullptr, nullptr},
        {"Export: the list's text", TGrowth::ChangeList, 1, exportTo,
         "Cannot write file: " + mem + "\r\n", "out.csv", nullptr},
        // The dialog says so itself; nothing is grouped, so nothing is merged.
        {"Similar Sources: the groups", TGrowth::Similar, 1, similar, "", nullptr,
         "0 New Values Filled."},
    };
    const std::vector<Rec> recs = Similar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(recs);
        s.form.StoreNewValue("Jones", "Smith");
        s.form.FillGrid(); // its row shows the value
        s.form.StatusBar1.SetSimpleText("before");
        const std::vector<std::string> values = s.Values();
        const int rows = s.form.RowsShown;
        {
            TStepFault fault(c.step, c.nth);
            c.run(s);
            EXPECT_TRUE(fault.hit);
        }
        const std::string message = c.message + (c.file ? s.dir.DataPath() + c.file : "");
        EXPECT_EQ(s.modal.messages,
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        // A command whose values were taken back shows the grid refilled with them.
        const std::string refilled = std::to_string(rows) + " Sources Displayed.";
        EXPECT_EQ(s.Status(), !c.status                      ? std::string("before")
                              : std::string(c.status) == "=" ? refilled
                                                             : std::string(c.status));
        // Nothing stored, the view as it was and its cells showing the values, still editing;
        // no file written.
        EXPECT_EQ(s.Values(), values);
        EXPECT_EQ(s.form.RowsShown, rows);
        for (int r = 1; r <= s.form.RowsShown; ++r)
            EXPECT_EQ(
                s.form.grdGrid.Cells(3, r),
                s.form.SourceList.EntryValue(s.form.GridEntries[static_cast<std::size_t>(r) - 1]))
                << "row " << r;
        s.ExpectEditing();
        EXPECT_FALSE(s.dir.ReadFile(NewDeathFileName).has_value());
        EXPECT_FALSE(s.dir.ReadFile(NewDeathTempName()).has_value());
        EXPECT_FALSE(s.dir.ReadFile("out.csv").has_value());
        if (c.step == TGrowth::ApplyIndex) {
            // Not a record was rewritten: they are as read.
            for (int i = 0; i < s.form.DeathList.Count(); ++i)
                EXPECT_EQ(std::memcmp(&s.form.DeathList.Item(i).Rec,
                                      recs[static_cast<std::size_t>(i)].bytes.data(), 70),
                          0);
        }
        // The failed command kept no step of its own: Undo takes back the value typed before.
        s.form.mniEditUndo.Click();
        for (const std::string& v : s.Values())
            EXPECT_EQ(v.find_first_not_of(' '), std::string::npos) << v;
        // With the memory there, the command runs.
        s.modal.messages.clear();
        c.run(s);
        EXPECT_TRUE(s.modal.messages.empty());
    }
}

namespace {

using TValueMap = std::map<std::string, std::string>;

// The values as a map of text to value without its trailing blanks.
TValueMap Held(const std::vector<TJournalPair>& pairs) {
    TValueMap held;
    for (auto [name, value] : pairs) {
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        if (!value.empty()) held[std::string(name)] = std::string(value);
    }
    return held;
}

TValueMap ListHeld(const TfrmMain& form) {
    TValueMap held;
    for (int i = 0; i < form.SourceList.Count(); ++i) {
        std::string value = form.SourceList.EntryValue(i);
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        if (!value.empty()) held[form.SourceList.EntryName(i)] = value;
    }
    return held;
}

} // namespace

// Memory that runs out for a journal step: the command goes through, the journal keeps none of
// the step (never some of its values) and says once that the values are not protected; the next
// step makes the journal again from every value there is.
TEST(MemoryFaults, AJournalStepIsKeptWholeOrRefused) {
    const std::string mem = SystemText(kOutOfMemory);
    const struct {
        const char* what;
        std::function<void(FormSetup&)> run;
    } cases[] = {
        {"typing", [](FormSetup& s) { s.TypeInRow(1, "Typed"); }},
        {"Change Case of every text", [](FormSetup& s) { s.form.mniEditUpper.Click(); }},
        {"undo", [](FormSetup& s) { s.form.mniEditUndo.Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(Similar());
        s.form.StoreNewValue("Jones", "Smith");
        s.form.StoreNewValue("Census 1900", "US Census");
        const TValueMap before = Held(s.form.Journal.Values().Pairs());
        ASSERT_EQ(before, ListHeld(s.form));
        {
            TStepFault fault(TGrowth::Journal, 1);
            c.run(s);
            EXPECT_TRUE(fault.hit);
        }
        EXPECT_EQ(s.modal.messages,
                  std::vector<std::string>{
                      "New values typed here are not protected against a crash: " + mem});
        EXPECT_NE(ListHeld(s.form), before);
        EXPECT_EQ(Held(s.form.Journal.Values().Pairs()), before);
        s.form.StoreNewValue("Family Bible", "Bible of the family");
        EXPECT_EQ(s.modal.messages.size(), 1u);
        const TValueMap now = ListHeld(s.form);
        EXPECT_EQ(Held(s.form.Journal.Values().Pairs()), now);
        const std::string path = s.form.Journal.Path().Text();
        s.form.Journal.Release(); // as a crash leaves it
        std::ifstream in(path, std::ios::binary);
        const TJournalRead r = ReadJournal(std::string((std::istreambuf_iterator<char>(in)), {}));
        EXPECT_EQ(Held(r.Values.Pairs()), now);
    }
}
