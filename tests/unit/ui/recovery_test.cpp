// The recovery journal in the window: values survive a window that ends without closing (as a
// crash ends it), are offered back on the next Open of the folder, and the journal goes away
// when the values have nowhere left to go; a journal held by another window is left alone, and
// trouble writing it is told once while the steps go on.
#include <fstream>
#include <memory>
#include <regex>

#include "UiFixture.h"
#include "data/ChangeList.h"
#include "data/RecordFile.h"
#include "shell/RecoveryFolder.h"
#include "system/Clock.h"

using namespace knv;
using namespace knvtest;

namespace {

std::vector<Rec> Fixture() {
    return {Rec::Source("Census 1900", 1), Rec::Source("Bible", 2), Rec::Source("CENSUS 1900", 3),
            Rec::Source("Jones", 4),       Rec::NoSource(5),        Rec::Source("Smith", 6)};
}

// A data folder and a recovery folder that outlive the windows opened on them.
struct Folders {
    TempDir data, recovery;
    Folders() { data.WriteDeaths(Fixture()); }
    std::string RecoveryFolder() const {
        return recovery.Path().string() +
               static_cast<char>(std::filesystem::path::preferred_separator);
    }
    std::string JournalPath() const { return RecoveryFolder() + JournalFileName(data.DataPath()); }
    bool JournalExists() const { return std::filesystem::exists(JournalPath()); }
    // The files of the recovery folder whose names start so.
    std::vector<std::string> Kept(const std::string& start) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(recovery.Path()))
            if (e.path().filename().string().rfind(start, 0) == 0)
                names.push_back(e.path().string());
        return names;
    }
    std::vector<std::string> Recovered() const { return Kept("Recovered-"); }
};

// A window on the folders; dropped without Close or Exit, it ends as a crash would.
struct Window : FormSetup {
    explicit Window(const Folders& f, std::deque<TModalResult> answers = {}) {
        form.RecoveryFolder = f.RecoveryFolder();
        modal.answers = std::move(answers);
        Open(f.data.DataPath());
    }
    std::string ValueOf(const std::string& name) const {
        const int i = form.SourceList.FindName(name);
        return i < 0 ? "<none>" : form.SourceList.EntryValue(i);
    }
};

const std::regex
    Question("2 new values typed on .+ were not saved\\.  Do you want to restore them\\?");

TEST(Recovery, ValuesOfAWindowThatDidNotCloseAreRestoredOnYes) {
    Folders f;
    std::vector<std::string> before;
    {
        Window a(f);
        a.form.StoreNewValue("Census 1900", "Census of 1900");
        a.form.StoreNewValue("Bible", "Family Bible");
        a.form.StoreNewValue("Jones", "Jones papers");
        a.form.mniEditUndo.Click(); // Jones back to no value
        a.form.mniEditUndo.Click(); // Bible too
        a.form.mniEditRedo.Click(); // Bible again
        before = a.Values();
        EXPECT_TRUE(a.modal.messages.empty());
    }
    ASSERT_TRUE(f.JournalExists());
    Window b(f, {TModalResult::mrYes});
    ASSERT_EQ(b.modal.questions.size(), 1u);
    EXPECT_TRUE(std::regex_match(b.modal.questions[0], Question)) << b.modal.questions[0];
    EXPECT_EQ(b.Values(), before);
    EXPECT_EQ(b.Status(), "2 New Values Restored.");
}

struct Case {
    const char* what;
    bool changeFile; // DEATHS.DTA rewritten between the two windows
    TModalResult answer;
};

// The second window asks, then does what the answer says.
TEST(Recovery, TheQuestionAndEachAnswer) {
    for (const Case c : {Case{"yes", false, TModalResult::mrYes},
                         Case{"yes, file changed", true, TModalResult::mrYes},
                         Case{"no", false, TModalResult::mrNo}}) {
        SCOPED_TRACE(c.what);
        Folders f;
        std::vector<std::string> typed;
        {
            Window a(f);
            a.form.StoreNewValue("Census 1900", "Census of 1900");
            a.form.StoreNewValue("Bible", "Family Bible");
            typed = a.Values();
        }
        if (c.changeFile) {
            std::vector<Rec> recs = Fixture();
            recs[1] = Rec::Source("Bible of the family", 2); // "Bible" is no longer there
            f.data.WriteDeaths(recs);
        }
        FormSetup b;
        b.form.RecoveryFolder = f.RecoveryFolder();
        b.modal.answers.push_back(c.answer);
        b.Open(f.data.DataPath());
        ASSERT_EQ(b.modal.questions.size(), 1u);
        const std::string& q = b.modal.questions[0];
        const std::string changed = "\r\nDEATHS.DTA has changed since then.";
        const bool saysChanged = q.size() > changed.size() && q.ends_with(changed);
        EXPECT_EQ(saysChanged, c.changeFile) << q;
        EXPECT_TRUE(
            std::regex_match(saysChanged ? q.substr(0, q.size() - changed.size()) : q, Question))
            << q;
        if (c.answer == TModalResult::mrYes && c.changeFile) {
            // "Bible" is no longer a text of the file: its value is kept in a change list.
            const std::vector<std::string> kept = f.Kept("Not-Found-");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(b.modal.messages,
                      std::vector<std::string>{"1 values whose text was not found are kept in " +
                                               kept[0] + "."});
            std::ifstream in(kept[0], std::ios::binary);
            const TChangeListParse parsed =
                ReadChangeList(std::string((std::istreambuf_iterator<char>(in)), {}));
            ASSERT_TRUE(parsed.Ok());
            ASSERT_EQ(parsed.Lines.size(), 1u);
            EXPECT_EQ(parsed.Lines[0].Text, "Bible");
            EXPECT_EQ(parsed.Lines[0].Value, "Family Bible");
        } else {
            EXPECT_TRUE(b.modal.messages.empty());
            EXPECT_TRUE(f.Kept("Not-Found-").empty());
        }
        if (c.answer == TModalResult::mrYes) {
            EXPECT_EQ(b.Status(), c.changeFile ? "1 New Values Restored, 1 Not Found."
                                               : "2 New Values Restored.");
            const int census = b.form.SourceList.FindName("Census 1900");
            EXPECT_EQ(b.form.SourceList.EntryValue(census), Pad60("Census of 1900"));
            if (!c.changeFile) {
                EXPECT_EQ(b.Values(), typed);
            }
            // Restored as one step, and the journal goes on with it.
            EXPECT_TRUE(b.form.mniEditUndo.Enabled);
            EXPECT_TRUE(f.JournalExists());
            b.form.mniEditUndo.Click();
            EXPECT_EQ(b.form.SourceList.EntryValue(census), "");
            EXPECT_TRUE(f.Recovered().empty());
        } else {
            const std::vector<std::string> kept = f.Recovered();
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(b.Status(), "Unrestored values kept in " + kept[0] + ".");
            std::ifstream in(kept[0], std::ios::binary);
            const std::string csv((std::istreambuf_iterator<char>(in)), {});
            const TChangeListParse parsed = ReadChangeList(csv);
            ASSERT_TRUE(parsed.Ok());
            ASSERT_EQ(parsed.Lines.size(), 2u);
            EXPECT_EQ(parsed.Lines[0].Text, "Census 1900");
            EXPECT_EQ(parsed.Lines[0].Value, "Census of 1900");
            EXPECT_EQ(parsed.Lines[1].Text, "Bible");
            EXPECT_EQ(parsed.Lines[1].Value, "Family Bible");
            for (const std::string& v : b.Values())
                EXPECT_EQ(v, "");
            EXPECT_FALSE(b.form.mniEditUndo.Enabled);
            EXPECT_FALSE(f.JournalExists());
        }
    }
}

// Close, Exit, Apply and No end the journal: the next Open asks nothing, also when the journal
// cannot be deleted (a scanner holds it): it is emptied first.
TEST(Recovery, TheJournalGoesWhenTheValuesHaveNowhereToGo) {
    struct End {
        const char* what;
        std::function<void(Window&)> run;
    };
    const std::vector<End> ends = {
        {"close, unsaved edits dropped",
         [](Window& w) {
             w.modal.answers.push_back(TModalResult::mrNo);
             w.form.mniFileClose.Click();
         }},
        {"close with everything undone",
         [](Window& w) {
             w.form.mniEditUndo.Click();
             w.form.mniFileClose.Click();
         }},
        {"apply", [](Window& w) { w.form.btnSave.Click(); }},
        {"exit, saved",
         [](Window& w) {
             w.modal.answers.push_back(TModalResult::mrYes);
             w.form.mniFileExit.Click();
         }},
    };
    struct TUndeletable : TFileFaults {
        int Before(TFileOp op, const std::string&, std::size_t&) override {
            return op == TFileOp::Delete ? 32 : 0;
        }
    } undeletable;
    for (const bool deletes : {true, false})
        for (const End& e : ends) {
            SCOPED_TRACE(std::string(e.what) + (deletes ? "" : ", not deleted"));
            Folders f;
            {
                Window a(f);
                a.form.StoreNewValue("Bible", "Family Bible");
                ASSERT_TRUE(f.JournalExists());
                TFileFaults* previous = SetFileFaults(deletes ? nullptr : &undeletable);
                e.run(a);
                SetFileFaults(previous);
                EXPECT_EQ(f.JournalExists(), !deletes);
            }
            Window b(f);
            EXPECT_TRUE(b.modal.questions.empty());
        }
}

// No keeps the values in a change list, then the journal goes even when it cannot be deleted.
TEST(Recovery, NoEmptiesAJournalThatCannotBeDeleted) {
    struct TUndeletable : TFileFaults {
        int Before(TFileOp op, const std::string&, std::size_t&) override {
            return op == TFileOp::Delete ? 32 : 0;
        }
    } undeletable;
    Folders f;
    {
        Window a(f);
        a.form.StoreNewValue("Bible", "Family Bible");
    }
    TFileFaults* previous = SetFileFaults(&undeletable);
    {
        Window b(f, {TModalResult::mrNo});
        EXPECT_EQ(b.modal.questions.size(), 1u);
        EXPECT_EQ(f.Recovered().size(), 1u);
    }
    SetFileFaults(previous);
    Window c(f);
    EXPECT_TRUE(c.modal.questions.empty());
}

// The question gives the time of the newest typed step: a restore is no typing, and the time
// stays through the rewrites it brings.
TEST(Recovery, TheQuestionGivesTheTimeOfTheNewestTypedStep) {
    Folders f;
    const std::int64_t typed = ClockNow() / 2;
    ASSERT_NE(ClockText(typed), ClockText(ClockNow()));
    {
        TJournalOrigin origin;
        origin.Folder = f.data.DataPath();
        FileStamp(f.data.DataPath() + DeathFileName, origin.FileSize, origin.FileTime);
        std::string bytes = JournalHeader(origin);
        AppendJournalStep(bytes, typed, {{"Bible", "Family Bible"}, {"Jones", "Jones papers"}});
        std::filesystem::create_directories(f.recovery.Path());
        std::ofstream out(f.JournalPath(), std::ios::binary);
        out << bytes;
    }
    { Window b(f, {TModalResult::mrYes}); }
    Window c(f, {TModalResult::mrNo});
    ASSERT_EQ(c.modal.questions.size(), 1u);
    EXPECT_EQ(c.modal.questions[0], "2 new values typed on " + ClockText(typed) +
                                        " were not saved.  Do you want to restore them?");
}

// Cancel keeps the data open, and with it the journal.
TEST(Recovery, CancelKeepsTheJournal) {
    Folders f;
    Window a(f);
    a.form.StoreNewValue("Bible", "Family Bible");
    a.modal.answers.push_back(TModalResult::mrCancel);
    a.form.mniFileClose.Click();
    EXPECT_TRUE(f.JournalExists());
}

TEST(Recovery, AJournalHeldByAnotherWindowIsLeftAlone) {
    Folders f;
    Window a(f);
    a.form.StoreNewValue("Bible", "Family Bible");
    const auto size = std::filesystem::file_size(f.JournalPath());
    Window b(f);
    EXPECT_TRUE(b.modal.questions.empty());
    ASSERT_EQ(b.modal.messages.size(), 1u);
    EXPECT_EQ(b.modal.messages[0], "Another KNVUtil has this folder open.  New values typed here "
                                   "are not protected against a crash.");
    b.form.StoreNewValue("Jones", "Jones papers");
    b.form.StoreNewValue("Smith", "Smith papers");
    EXPECT_EQ(b.modal.messages.size(), 1u);
    EXPECT_EQ(b.ValueOf("Smith"), Pad60("Smith papers"));
    EXPECT_EQ(std::filesystem::file_size(f.JournalPath()), size);
}

TEST(Recovery, AnUnreadableJournalIsSetAside) {
    Folders f;
    std::filesystem::create_directories(f.recovery.Path());
    {
        std::ofstream out(f.JournalPath(), std::ios::binary);
        out << "not a journal";
    }
    Window b(f);
    EXPECT_TRUE(b.modal.questions.empty());
    EXPECT_TRUE(b.modal.messages.empty());
    EXPECT_EQ(b.Status(), "4 Sources Displayed.");
    EXPECT_TRUE(std::filesystem::exists(f.JournalPath() + ".damaged"));
}

// A journal that cannot be written: each step still happens, and the user is told once.
TEST(Recovery, AJournalThatCannotBeWrittenIsToldOnce) {
    struct TFull : TFileFaults {
        std::string path;
        int Before(TFileOp op, const std::string& p, std::size_t& n) override {
            if (op == TFileOp::Write && p.rfind(path, 0) == 0) n = 0;
            return 0;
        }
    } full;
    Folders f;
    full.path = f.JournalPath();
    Window a(f);
    TFileFaults* previous = SetFileFaults(&full);
    a.form.StoreNewValue("Bible", "Family Bible");
    a.form.StoreNewValue("Jones", "Jones papers");
    a.form.mniEditUndo.Click();
    SetFileFaults(previous);
    ASSERT_EQ(a.modal.messages.size(), 1u);
    EXPECT_EQ(
        a.modal.messages[0].rfind("New values typed here are not protected against a crash: ", 0),
        0u)
        << a.modal.messages[0];
    EXPECT_EQ(a.ValueOf("Bible"), Pad60("Family Bible"));
    EXPECT_EQ(a.ValueOf("Jones"), "");
    // Once the disk takes writes again, the next step writes every value.
    a.form.StoreNewValue("Smith", "Smith papers");
    a.form.Journal.Release(); // as a crash: the file is left for others to read
    std::ifstream in(f.JournalPath(), std::ios::binary);
    const TJournalRead r = ReadJournal(std::string((std::istreambuf_iterator<char>(in)), {}));
    EXPECT_EQ(r.Values.Count(), 2u);
}

// The local application data folder of a user whose name holds letters outside the ANSI code page
// (a Polish name on a Western system): the journal, its lock and the change lists live in that
// very folder, and the journal goes when the values have nowhere left to go.
TEST(Recovery, ARecoveryFolderNamedOutsideTheCodePage) {
    namespace fs = std::filesystem;
    Folders f;
    const fs::path base = f.recovery.Path() / fs::path(u8"\u0141\u00f3d\u017a \u6771\u4eac");
    fs::create_directories(base);
    const fs::path folder = base / "KNVUtil" / "Recovery";
    const fs::path journal = folder / JournalFileName(f.data.DataPath());
    const auto kept = [&](const std::string& start) {
        std::vector<fs::path> found;
        if (fs::is_directory(folder))
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().rfind(start, 0) == 0) found.push_back(e.path());
        return found;
    };
    const auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return ReadChangeList(std::string((std::istreambuf_iterator<char>(in)), {}));
    };
    const auto window = [&](std::deque<TModalResult> answers) {
        auto w = std::make_unique<FormSetup>();
        w->form.RecoveryFolder = RecoveryFolderIn(base.native());
        w->modal.answers = std::move(answers);
        w->Open(f.data.DataPath());
        return w;
    };
    {
        const auto a = window({});
        a->form.StoreNewValue("Census 1900", "Census of 1900");
        a->form.StoreNewValue("Bible", "Family Bible");
        EXPECT_EQ(a->modal.messages, std::vector<std::string>{});
        EXPECT_TRUE(fs::is_regular_file(journal));
        EXPECT_TRUE(fs::is_regular_file(journal.native() + fs::path(".lock").native()));
    } // ends as a crash would
    std::vector<Rec> recs = Fixture();
    recs[1] = Rec::Source("Bible of the family", 2); // "Bible" is no longer there
    f.data.WriteDeaths(recs);
    {
        const auto b = window({TModalResult::mrYes});
        EXPECT_EQ(b->modal.questions.size(), 1u);
        EXPECT_EQ(b->Status(), "1 New Values Restored, 1 Not Found.");
        const std::vector<fs::path> notFound = kept("Not-Found-");
        ASSERT_EQ(notFound.size(), 1u);
        const TChangeListParse parsed = read(notFound[0]);
        ASSERT_TRUE(parsed.Ok());
        ASSERT_EQ(parsed.Lines.size(), 1u);
        EXPECT_EQ(parsed.Lines[0].Text, "Bible");
        EXPECT_EQ(parsed.Lines[0].Value, "Family Bible");
        // The message names the file by its whole path.
        const TSystemPath shown(notFound[0].native());
        EXPECT_EQ(b->modal.messages,
                  std::vector<std::string>{"1 values whose text was not found are kept in " +
                                           shown.Text() + "."});
        EXPECT_EQ(b->modal.messagePaths, std::vector<TSystemPath>{shown});
        b->modal.answers.push_back(TModalResult::mrNo); // the unsaved edits dropped
        b->form.mniFileClose.Click();
        EXPECT_FALSE(fs::exists(journal));
    }
    {
        const auto c = window({});
        EXPECT_TRUE(c->modal.questions.empty());
        c->form.StoreNewValue("Jones", "Jones papers");
    }
    const auto d = window({TModalResult::mrNo});
    const std::vector<fs::path> recovered = kept("Recovered-");
    ASSERT_EQ(recovered.size(), 1u);
    const TChangeListParse parsed = read(recovered[0]);
    ASSERT_TRUE(parsed.Ok());
    ASSERT_EQ(parsed.Lines.size(), 1u);
    EXPECT_EQ(parsed.Lines[0].Text, "Jones");
    EXPECT_EQ(parsed.Lines[0].Value, "Jones papers");
    EXPECT_EQ(d->Status(),
              "Unrestored values kept in " + TSystemPath(recovered[0].native()).Text() + ".");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(d->modal.messages.empty());
}

} // namespace
