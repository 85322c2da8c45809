// What lies between the grid and the files: text still open in the cell editor when the data
// goes, a DEATHS.DTA that changed since the load, a DEATHS.DTA.NEW not yet put in place, Replace
// DEATHS.DTA with its backup, and a file that ends in part of a record.
#include "UiFixture.h"

#include "data/RecordFile.h"
#include "system/FileAccess.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

using namespace knv;
using namespace knvtest;
namespace fs = std::filesystem;

namespace {

const char* const kUnsaved =
    "There are unsaved edits to the Sources.  Do you want to save the changes?";
const char* const kChanged = "DEATHS.DTA has changed since it was opened.  Do you want to open "
                             "it again and keep your new values?";
const char* const kSaved = "Changes Applied and Saved.  No further changes permitted.";

#ifdef _WIN32
constexpr int kHeld = ERROR_SHARING_VIOLATION;
constexpr int kDenied = ERROR_ACCESS_DENIED;
#else
constexpr int kHeld = EWOULDBLOCK;
constexpr int kDenied = EACCES;
#endif

std::vector<Rec> Texts() {
    return {Rec::Source("Census 1900", 1), Rec::Source("Bible", 2), Rec::NoSource(3),
            Rec::Source("census 1900", 4), Rec::Source("Ancestry", 5)};
}

// DEATHS.DTA written again by another program: other records, another time.
void ChangeDeaths(const TempDir& dir, const std::vector<Rec>& recs) {
    const auto t = fs::last_write_time(dir.Path() / "DEATHS.DTA");
    dir.WriteDeaths(recs);
    fs::last_write_time(dir.Path() / "DEATHS.DTA", t + std::chrono::seconds(5));
}

// Fails every call of one operation on files whose name ends in `file`.
struct TFault : TFileFaults {
    TFileOp op;
    std::string file;
    int code;
    int nth;
    int seen = 0;
    TFault(TFileOp o, std::string f, int c, int n = 1)
        : op(o), file(std::move(f)), code(c), nth(n) {
        SetFileFaults(this);
    }
    ~TFault() override { SetFileFaults(nullptr); }
    int Before(TFileOp o, const std::string& path, std::size_t&) override {
        if (o != op || !path.ends_with(file)) return 0;
        return ++seen == nth ? code : 0;
    }
};

std::vector<std::string> FilesIn(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(prefix))
            names.push_back(e.path().filename().string());
    return names;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

// Close, Exit, the window's close button and Open count what is typed in the open cell editor:
// the question comes, and Yes writes it.
TEST(ClosePath, CountsTheOpenEditor) {
    enum Cmd { Close, Exit, WindowClose, Open };
    const char* names[] = {"Close", "Exit", "window close", "Open"};
    for (Cmd cmd : {Close, Exit, WindowClose, Open})
        for (TModalResult answer : {TModalResult::mrCancel, TModalResult::mrYes}) {
            SCOPED_TRACE(std::string(names[cmd]) +
                         (answer == TModalResult::mrYes ? " / Yes" : " / Cancel"));
            FormSetup s;
            const std::vector<Rec> recs = Texts();
            s.OpenFixture(recs);
            ASSERT_EQ(s.form.RowsShown, 3);
            s.TypeInRow(3, "Holy Bible", false); // rows: Ancestry, Bible, Census 1900
            ASSERT_TRUE(s.form.grdGrid.EditorShowing());
            s.modal.answers.push_back(answer);
            if (cmd == Open) s.modal.folders.push_back(std::nullopt);
            switch (cmd) {
            case Close:
                s.form.mniFileClose.Click();
                break;
            case Exit:
                s.form.mniFileExit.Click();
                break;
            case WindowClose:
                s.form.CloseQuery();
                break;
            case Open:
                s.form.mniFileOpen.Click();
                break;
            }
            EXPECT_EQ(s.modal.questions, std::vector<std::string>{kUnsaved});
            if (answer == TModalResult::mrYes) {
                std::vector<Rec> expected = recs;
                expected[0] = recs[0].Replaced("Holy Bible");
                expected[3] = recs[3].Replaced("Holy Bible");
                EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));
            } else {
                EXPECT_TRUE(s.form.Aborted);
                EXPECT_EQ(s.form.SourceList.EntryValue(2), Pad60("Holy Bible"));
                EXPECT_FALSE(s.dir.ReadFile("DEATHS.DTA.NEW").has_value());
            }
        }
}

// A text over 60 characters in the open editor goes as it goes on a move to another cell: its
// first 60 characters are stored and the editor says once more that it is too long; the close
// then asks about what is stored.
TEST_F(FormTest, CloseCommitsAnOverlongEditorTextAsAMoveDoes) {
    OpenFixture(Texts());
    TypeInRow(2, std::string(61, 'x'), false);
    modal.messages.clear();
    modal.answers.push_back(TModalResult::mrCancel);
    form.mniFileClose.Click();
    EXPECT_EQ(modal.messages,
              std::vector<std::string>{"Source text is restricted to 60 characters."});
    EXPECT_EQ(modal.questions, std::vector<std::string>{kUnsaved});
    EXPECT_EQ(form.SourceList.EntryValue(1), std::string(60, 'x'));
}

// The unsaved-edits question comes for the values that Apply would write, also where the trimmed
// value equals the trimmed text: Trim and Collapse Blanks on " SSDI", or a row's own text typed
// over its other spellings.
TEST(ClosePath, AsksWheneverApplyWouldWrite) {
    const struct {
        const char* what;
        std::vector<Rec> recs;
        int row;
        std::string typed;
        bool asks;
    } cases[] = {
        {"blanks dropped", {Rec::Source(" SSDI", 1), Rec::Source("Will", 2)}, 1, "SSDI", true},
        {"the row's text over CENSUS 1900",
         {Rec::Source("Census 1900", 1), Rec::Source("CENSUS 1900", 2)},
         1,
         "Census 1900",
         true},
        {"the row's own text", {Rec::Source("SSDI", 1), Rec::Source("Will", 2)}, 1, "SSDI", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(c.recs);
        s.TypeInRow(c.row, c.typed);
        if (c.asks) s.modal.answers.push_back(TModalResult::mrCancel);
        s.form.mniFileClose.Click();
        EXPECT_EQ(s.modal.questions.size(), c.asks ? 1u : 0u);
        // Cancel keeps the data; without a question it is closed.
        EXPECT_EQ(s.form.SourceList.Count() > 0, c.asks);
    }
}

// DEATHS.DTA changed since the load: nothing is written, and Yes loads it again with the values.
TEST(ChangedDeathFile, NoWritesNothing) {
    FormSetup s;
    s.OpenFixture(Texts());
    s.form.StoreNewValue("Bible", "Holy Bible");
    std::vector<Rec> now = Texts();
    now.push_back(Rec::Source("Obituary", 9));
    ChangeDeaths(s.dir, now);
    s.modal.answers.push_back(TModalResult::mrNo);
    s.form.btnSave.Click();
    EXPECT_EQ(s.modal.questions, std::vector<std::string>{kChanged});
    EXPECT_EQ(s.modal.yesNoDefaults, std::vector<TModalResult>{TModalResult::mrYes});
    EXPECT_EQ(s.Status(), "Nothing Written.");
    EXPECT_FALSE(s.dir.ReadFile("DEATHS.DTA.NEW").has_value());
    EXPECT_TRUE(s.form.Aborted);
    s.ExpectEditing();
    EXPECT_EQ(s.form.DeathList.Count(), 5);
    EXPECT_EQ(s.form.SourceList.EntryValue(1), Pad60("Holy Bible"));
}

TEST(ChangedDeathFile, YesLoadsItAgainKeepingTheValues) {
    const struct {
        const char* what;
        bool textGone;
        const char* status;
    } cases[] = {
        {"every text still there", false, "2 New Values Kept."},
        {"one text gone", true, "1 New Values Kept, 1 Not Found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(Texts());
        s.form.StoreNewValue("Bible", "Holy Bible");
        s.form.StoreNewValue("Ancestry", "Ancestry.com");
        std::vector<Rec> now = {Rec::Source("Census 1900", 1), Rec::Source("Ancestry", 5),
                                Rec::Source("Obituary", 9)};
        if (!c.textGone) now.push_back(Rec::Source("Bible", 2));
        ChangeDeaths(s.dir, now);
        s.modal.answers.push_back(TModalResult::mrYes);
        s.form.btnSave.Click();
        EXPECT_EQ(s.modal.questions, std::vector<std::string>{kChanged});
        EXPECT_FALSE(s.dir.ReadFile("DEATHS.DTA.NEW").has_value());
        EXPECT_EQ(s.Status(), c.status);
        s.ExpectEditing();
        EXPECT_EQ(s.form.DeathList.Count(), static_cast<int>(now.size()));
        EXPECT_EQ(s.form.SourceList.EntryValue(s.form.SourceList.FindName("Ancestry")),
                  Pad60("Ancestry.com"));
        const std::vector<std::string> kept = FilesIn(s.dir.Path() / "Recovery", "Not-Found-");
        if (c.textGone) {
            ASSERT_EQ(kept.size(), 1u);
            const std::string path = (s.form.RecoveryFolder + kept[0]).Text();
            EXPECT_EQ(s.modal.messages,
                      std::vector<std::string>{"1 values whose text was not found are kept in " +
                                               path + "."});
            EXPECT_NE(ReadAll(path).find("Bible,Holy Bible"), std::string::npos);
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(s.modal.messages.empty());
        }
        // One step: Undo takes every value back.
        s.form.mniEditUndo.Click();
        EXPECT_FALSE(s.form.HasUnsavedEdits());
        // Now Apply writes, from the file as it is now.
        s.form.mniEditRedo.Click();
        s.form.btnSave.Click();
        EXPECT_EQ(s.Status(), kSaved);
    }
}

// A close whose Yes meets a changed DEATHS.DTA stays with its data either way.
TEST(ChangedDeathFile, ACloseThatAskedStays) {
    for (TModalResult answer : {TModalResult::mrYes, TModalResult::mrNo}) {
        FormSetup s;
        s.OpenFixture(Texts());
        s.form.StoreNewValue("Bible", "Holy Bible");
        ChangeDeaths(s.dir, Texts());
        s.modal.answers = {TModalResult::mrYes, answer};
        s.form.mniFileClose.Click();
        EXPECT_EQ(s.modal.questions, (std::vector<std::string>{kUnsaved, kChanged}));
        EXPECT_TRUE(s.form.Aborted);
        s.ExpectEditing();
        EXPECT_TRUE(s.form.HasUnsavedEdits());
        EXPECT_FALSE(s.dir.ReadFile("DEATHS.DTA.NEW").has_value());
    }
}

// A DEATHS.DTA.NEW written after DEATHS.DTA holds changes not in place yet: replaced only on Yes.
TEST(UnplacedNewFile, AsksBeforeItIsReplaced) {
    const struct {
        const char* what;
        int age; // of DEATHS.DTA.NEW against DEATHS.DTA, in seconds
        bool asks;
        TModalResult answer;
    } cases[] = {
        {"older than DEATHS.DTA", -60, false, TModalResult::mrNone},
        {"newer, No", 60, true, TModalResult::mrNo},
        {"newer, Yes", 60, true, TModalResult::mrYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        s.OpenFixture(Texts());
        s.dir.WriteFile("DEATHS.DTA.NEW", "Monday's changes");
        s.dir.AgeAgainstDeaths("DEATHS.DTA.NEW", c.age);
        s.form.StoreNewValue("Bible", "Holy Bible");
        if (c.asks) s.modal.answers.push_back(c.answer);
        s.form.btnSave.Click();
        ASSERT_EQ(s.modal.questions.size(), c.asks ? 1u : 0u);
        const bool written = !c.asks || c.answer == TModalResult::mrYes;
        if (c.asks) {
            EXPECT_TRUE(
                s.modal.questions[0].starts_with("DEATHS.DTA.NEW holds changes written on "));
            EXPECT_TRUE(s.modal.questions[0].ends_with(
                " that are not in DEATHS.DTA yet.  Do you want to replace it?"));
            EXPECT_EQ(s.modal.yesNoDefaults, std::vector<TModalResult>{TModalResult::mrNo});
        }
        EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA.NEW") == "Monday's changes", !written);
        EXPECT_EQ(s.Status(), written ? kSaved : "Nothing Written.");
        if (written)
            s.ExpectSaved();
        else
            s.ExpectEditing();
    }
}

TEST(ReplaceDeathFile, WithoutDeathsDtaNewChangesNothing) {
    FormSetup s;
    s.OpenFixture(Texts());
    s.form.mniFileReplace.Click();
    EXPECT_EQ(s.modal.messages,
              std::vector<std::string>{"There is no DEATHS.DTA.NEW to put in place."});
    EXPECT_TRUE(s.modal.questions.empty());
    EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA"), Concat(Texts()));
}

TEST(ReplaceDeathFile, PutsDeathsDtaNewInPlaceKeepingTheOldFile) {
    FormSetup s;
    const std::vector<Rec> recs = Texts();
    s.OpenFixture(recs);
    s.form.StoreNewValue("Bible", "Holy Bible");
    s.form.btnSave.Click();
    ASSERT_EQ(s.Status(), kSaved);
    const std::string written = *s.dir.ReadFile("DEATHS.DTA.NEW");
    // No first: nothing changes.
    s.modal.answers = {TModalResult::mrNo};
    s.form.mniFileReplace.Click();
    ASSERT_EQ(s.modal.questions.size(), 1u);
    EXPECT_EQ(s.modal.yesNoDefaults, std::vector<TModalResult>{TModalResult::mrNo});
    const std::string& q = s.modal.questions[0];
    EXPECT_TRUE(q.starts_with("DEATHS.DTA.NEW will take the place of DEATHS.DTA, which is kept as "
                              "DEATHS.DTA."))
        << q;
    EXPECT_TRUE(q.ends_with(".bak.  Close every program that uses DEATHS.DTA first.  Do you want "
                            "to go on?"))
        << q;
    EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA"), Concat(recs));
    EXPECT_TRUE(FilesIn(s.dir.Path(), "DEATHS.DTA.2").empty());
    // Yes: the new file takes the name, the old one keeps every byte under the backup name.
    s.modal.answers = {TModalResult::mrYes};
    s.form.mniFileReplace.Click();
    const std::vector<std::string> backups = FilesIn(s.dir.Path(), "DEATHS.DTA.2");
    ASSERT_EQ(backups.size(), 1u);
    const std::string& backup = backups[0];
    EXPECT_EQ(backup.size(), std::string("DEATHS.DTA.yyyy-mm-dd-hhmmss.bak").size()) << backup;
    EXPECT_NE(s.modal.questions[1].find("kept as " + backup + ".  Close"), std::string::npos);
    EXPECT_EQ(s.dir.ReadFile(backup), Concat(recs));
    EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA"), written);
    EXPECT_FALSE(s.dir.ReadFile("DEATHS.DTA.NEW").has_value());
    EXPECT_EQ(s.Status(), "DEATHS.DTA Replaced.  The old file is kept as " + backup + ".");
    // The folder is loaded again, as it is now.
    s.ExpectEditing();
    EXPECT_GE(s.form.SourceList.FindName("Holy Bible"), 0);
    EXPECT_LT(s.form.SourceList.FindName("Bible"), 0);
}

TEST(ReplaceDeathFile, RefusedOrFailedLeavesDeathsDtaAsItWas) {
    const struct {
        const char* what;
        TFileOp op;
        const char* file;
        int code;
        int nth;
        const char* message; // its start
    } cases[] = {
        {"held by another program", TFileOp::OpenExisting, "DEATHS.DTA", kHeld, 1,
         "DEATHS.DTA is in use by another program.  Close it and try again."},
        {"refused at once", TFileOp::Backup, "DEATHS.DTA", kDenied, 1,
         "Cannot replace DEATHS.DTA: "},
#ifndef _WIN32
        // Where the replace is two steps of ours (a second name, then the rename), the second
        // fails and the first is undone. Windows replaces in one call.
        {"failed once the backup was made", TFileOp::Backup, ".bak", kDenied, 1,
         "Cannot replace DEATHS.DTA: "},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSetup s;
        const std::vector<Rec> recs = Texts();
        s.OpenFixture(recs);
        s.dir.WriteFile("DEATHS.DTA.NEW", "new");
        s.modal.answers = {TModalResult::mrYes};
        {
            TFault fault(c.op, c.file, c.code, c.nth);
            s.form.mniFileReplace.Click();
            EXPECT_EQ(fault.seen, c.nth);
        }
        ASSERT_EQ(s.modal.messages.size(), 1u);
        EXPECT_TRUE(s.modal.messages[0].starts_with(c.message)) << s.modal.messages[0];
        EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA"), Concat(recs));
        EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA.NEW"), "new");
        EXPECT_TRUE(FilesIn(s.dir.Path(), "DEATHS.DTA.2").empty());
        s.ExpectEditing();
    }
}

// The unsaved-edits question comes first; Cancel stops before anything else.
TEST(ReplaceDeathFile, AsksAboutUnsavedEditsFirst) {
    FormSetup s;
    s.OpenFixture(Texts());
    s.dir.WriteFile("DEATHS.DTA.NEW", "new");
    s.dir.AgeAgainstDeaths("DEATHS.DTA.NEW", -60);
    s.form.StoreNewValue("Bible", "Holy Bible");
    s.modal.answers = {TModalResult::mrCancel};
    s.form.mniFileReplace.Click();
    EXPECT_EQ(s.modal.questions, std::vector<std::string>{kUnsaved});
    EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA.NEW"), "new");
    EXPECT_EQ(s.form.SourceList.EntryValue(1), Pad60("Holy Bible"));
    // Yes applies first, then puts the file just written in place.
    s.modal.answers = {TModalResult::mrYes, TModalResult::mrYes};
    s.form.mniFileReplace.Click();
    std::vector<Rec> expected = Texts();
    expected[1] = expected[1].Replaced("Holy Bible");
    EXPECT_EQ(s.dir.ReadFile("DEATHS.DTA"), Concat(expected));
}

// A file that ends in part of a record says so after the load; a whole one says nothing.
TEST(PartRecord, ToldAfterTheLoad) {
    for (int tail : {0, 5, 69}) {
        SCOPED_TRACE(tail);
        FormSetup s;
        s.dir.WriteFile("DEATHS.DTA",
                        Concat(Texts()) + std::string(static_cast<std::size_t>(tail), 'z'));
        s.Open(s.dir.DataPath());
        s.ExpectEditing();
        if (tail == 0)
            EXPECT_TRUE(s.modal.messages.empty());
        else
            EXPECT_EQ(s.modal.messages,
                      std::vector<std::string>{"DEATHS.DTA ends in " + std::to_string(tail) +
                                               " bytes that are not a whole record.  They are "
                                               "not written to DEATHS.DTA.NEW."});
    }
}

// DEATHS.DTA gone since the load: Yes cannot load it again, and the values go to a change list.
TEST(ChangedDeathFile, GoneKeepsTheValuesInAChangeList) {
    FormSetup s;
    s.OpenFixture(Texts());
    s.form.StoreNewValue("Bible", "Holy Bible");
    s.form.StoreNewValue("Ancestry", "Ancestry.com");
    fs::remove(s.dir.Path() / "DEATHS.DTA");
    s.modal.answers.push_back(TModalResult::mrYes);
    s.form.btnSave.Click();
    EXPECT_EQ(s.modal.questions, std::vector<std::string>{kChanged});
    EXPECT_EQ(s.Status(), "Open Failed.");
    const std::vector<std::string> kept = FilesIn(s.dir.Path() / "Recovery", "Recovered-");
    ASSERT_EQ(kept.size(), 1u);
    const std::string path = (s.form.RecoveryFolder + kept[0]).Text();
    EXPECT_EQ(s.modal.messages, std::vector<std::string>{"2 new values are kept in " + path + "."});
    EXPECT_EQ(ReadAll(path),
              "Source Text,New Value\r\nAncestry,Ancestry.com\r\nBible,Holy Bible\r\n");
}
