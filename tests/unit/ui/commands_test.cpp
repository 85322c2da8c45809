// Window creation and the commands: open, close, exit, window close, Apply Changes, Help, About,
// with every box answered by the test.
#include "UiFixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace knv;
using namespace knvtest;

namespace {

// Runs the window's commands against real files in temporary folders, with answers and folders
// queued beforehand for the boxes that the commands open. A test queues its answer, clicks, and
// then compares the messages, the status texts logged since the click, the window's condition and
// the bytes on disk. ThreeTexts supplies most of the data, and its small differences between
// records decide which of them are counted and rewritten. Apply writes to DEATHS.DTA.NEW and
// leaves DEATHS.DTA as it was, so tests compare the new file with an edited copy of the records.
const char* const kQuestion =
    "There are unsaved edits to the Sources.  Do you want to save the changes?";
// The last status of a successful Apply, after the two progress texts.
const char* const kSaved = "Changes Applied and Saved.  No further changes permitted.";

// Seven records that load as three rows. Records 1 and 5 differ only in case and count together as
// "Census 1900" with 2; "Bible" and "Ancestry" have 1 each. The deleted record and the cemetery
// record carry the same texts but are not counted, and the one without a source adds no row.
std::vector<Rec> ThreeTexts() {
    return {Rec::Source("Census 1900", 1), Rec::Deleted("Census 1900", 2),
            Rec::Source("Bible", 3),       Rec::NoSource(4),
            Rec::Source("census 1900", 5), Rec::Cemetery("Bible", 6),
            Rec::Source("Ancestry", 7)};
}

} // namespace

// The fixture has already built the window, so these are the values left by its creation, before
// any command.
TEST_F(FormTest, StartsInTheNoDataCondition) {
    EXPECT_EQ(form.Caption(), "KNV Source Editor");
    EXPECT_TRUE(form.StartMaximized);
    EXPECT_TRUE(form.KeyPreview);
    EXPECT_EQ(Status(), "Open a KNV Data Folder.");
    EXPECT_EQ(form.DataPath, "C:\\");
    EXPECT_FALSE(form.Aborted);
    ExpectNoData();
    EXPECT_EQ(form.grdGrid.RowCount(), 22);
    EXPECT_EQ(form.grdGrid.Cells(1, 0), "Source Text");
    EXPECT_EQ(form.grdGrid.Cells(3, 0), "New Value");
    EXPECT_EQ(form.grdGrid.Row(), 1);
    EXPECT_EQ(form.grdGrid.Col(), 1); // the request for column 3 finds no rows
    EXPECT_EQ(form.LastRow, 0);
    EXPECT_EQ(form.LastCol, 0);
    EXPECT_TRUE(modal.messages.empty());
}

// The cases share one form, so each must leave it without data for the next.
TEST_F(FormTest, OpenOutcomes) {
    struct Case {
        const char* name;
        bool cancelPicker;
        bool writeFile;
        bool folderNamedLikeFile;
        std::vector<std::string> messages;
        std::vector<std::string> statuses; // after the close step of Open
    };
    // The expected statuses leave out the first one, which the test checks and removes separately.
    // A missing DEATHS.DTA, or a folder of that name, is reported by the status alone, without a
    // message box.
    const Case cases[] = {
        {"picker cancelled",
         true,
         true,
         false,
         {"Please select a Folder where Kinvault data resides."},
         {"Open a KNV Data Folder."}},
        {"no DEATHS.DTA",
         false,
         false,
         false,
         {},
         {"Loading...", "0 Sources Displayed.", "Open Failed."}},
        {"folder named DEATHS.DTA",
         false,
         false,
         true,
         {},
         {"Loading...", "0 Sources Displayed.", "Open Failed."}},
        {"success", false, true, false, {}, {"Loading...", "File Loaded.", "3 Sources Displayed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        if (c.writeFile) d.WriteDeaths(ThreeTexts());
        if (c.folderNamedLikeFile) std::filesystem::create_directory(d.Path() / "DEATHS.DTA");
        modal.messages.clear();
        // Marks the end of the log, so that StatusSince returns only what this case's click adds.
        const std::size_t from = log.size();
        // The cast is needed because nullopt and a string have no common type for the conditional
        // operator.
        modal.folders.push_back(c.cancelPicker ? std::nullopt
                                               : std::optional<std::string>(d.DataPath()));
        form.mniFileOpen.Click();
        EXPECT_EQ(modal.messages, c.messages);
        std::vector<std::string> st = StatusSince(from);
        // Stops before front() and erase(), which need at least one element.
        ASSERT_FALSE(st.empty());
        // The close step first shows the empty grid.
        EXPECT_EQ(st.front(), "0 Sources Displayed.");
        st.erase(st.begin());
        EXPECT_EQ(st, c.statuses);
        EXPECT_FALSE(form.Aborted);
        EXPECT_EQ(modal.pickerTitles.back(), "Select a KNV Direcory");
        // The expected last status tells the successful case from the ones that end without data.
        if (c.statuses.back() == "3 Sources Displayed.") {
            ExpectEditing();
            EXPECT_EQ(form.lblPath.Caption(), d.DataPath());
            EXPECT_EQ(form.RowsShown, 3);
            EXPECT_EQ(form.MatchFlags.size(), 3u);
            EXPECT_EQ(form.grdGrid.Row(), 1);
            // After a load the cursor stands in the New Value column of the first row, ready for
            // typing.
            EXPECT_EQ(form.grdGrid.Col(), 3);
            // All seven records are held, including the four that are not the first of a row,
            // because Apply has to write the whole file again.
            EXPECT_EQ(form.DeathList.Count(), 7);
            // Sorted at load; case variants counted under the first text seen.
            const char* names[] = {"Ancestry", "Bible", "Census 1900"};
            // "Census 1900" shows 2 from records 1 and 5; counting the deleted record 2 as well
            // would give 3.
            const char* counts[] = {"1", "1", "2"};
            for (int r = 1; r <= 3; ++r) {
                EXPECT_EQ(form.grdGrid.Cells(0, r), std::to_string(r));
                EXPECT_EQ(form.grdGrid.Cells(1, r), names[r - 1]);
                EXPECT_EQ(form.grdGrid.Cells(2, r), counts[r - 1]);
                EXPECT_EQ(form.grdGrid.Cells(3, r), "");
            }
            form.mniFileClose.Click(); // back to no data for the next case
        } else {
            ExpectNoData();
        }
    }
    // The picker always started from the folder used last.
    ASSERT_EQ(modal.pickerInitials.size(), 4u);
    // The first case runs before a folder has been chosen, so its picker starts from the form's
    // initial DataPath.
    EXPECT_EQ(modal.pickerInitials[0], "C:\\");
}

#ifdef _WIN32
TEST_F(FormTest, OpenOfALockedFileShowsTheSystemError) {
    dir.WriteDeaths(ThreeTexts());
    const std::string file = dir.DataPath() + "DEATHS.DTA";
    // A share mode of 0 refuses other opens for as long as this handle lives, so the handle must
    // stay open until after the Open below.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Open(dir.DataPath());
    CloseHandle(h);
    ASSERT_EQ(modal.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The code 32 is fixed, while the system's wording after it depends on the machine's language
    // and is left unchecked.
    EXPECT_EQ(modal.messages[0].rfind("Cannot open file for Input: 32:", 0), 0u)
        << modal.messages[0];
    EXPECT_TRUE(modal.messages[0].ends_with("\r\nDEATHS.DTA")) << modal.messages[0];
    EXPECT_EQ(Status(), "Open Failed.");
    ExpectNoData();
}
#endif

// Closing still refreshes the empty grid, which is why the status changes to the zero count.
TEST_F(FormTest, CloseWithNothingLoadedAsksNothing) {
    form.mniFileClose.Click();
    EXPECT_TRUE(modal.questions.empty());
    EXPECT_EQ(Status(), "0 Sources Displayed.");
    ExpectNoData();
}

// Close, Exit, window close and Open with an unsaved new value, for each answer.
TEST_F(FormTest, UnsavedEditsQuestion) {
    enum Cmd { Close, Exit, WindowClose, OpenAgain };
    // YesSaveFails is also answered with Yes; the difference lies in the folder, where the file
    // cannot be created.
    enum Answer { Yes, No, Cancel, YesSaveFails };
    struct Case {
        Cmd cmd;
        Answer answer;
    };
    std::vector<Case> cases;
    // Builds the sixteen pairs of four commands and four answers.
    for (Cmd c : {Close, Exit, WindowClose, OpenAgain})
        for (Answer a : {Yes, No, Cancel, YesSaveFails})
            cases.push_back({c, a});
    // Both name lists are indexed by the enum values and must keep the enums' order.
    const char* cmdNames[] = {"Close", "Exit", "WindowClose", "Open"};
    const char* answerNames[] = {"Yes", "No", "Cancel", "Yes, save fails"};

    const std::vector<Rec> recs = ThreeTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cmdNames[c.cmd]) + " / " + answerNames[c.answer]);
        // Each pair gets its own form and folder, since a saved file or an ended program would
        // disturb the next pair.
        FormSetup s;
        const TempDir& d = s.dir;
        ScriptedModal& m = s.modal;
        TfrmMain& f = s.form;
        s.OpenFixture(recs);
        ASSERT_EQ(f.RowsShown, 3);
        // A directory under the output's name makes the save fail at opening the file. It has to
        // exist before the command runs.
        if (c.answer == YesSaveFails)
            std::filesystem::create_directory(d.Path() / "DEATHS.DTA.NEW");
        f.StoreNewValue("Bible", "Holy Bible");
        ASSERT_TRUE(f.HasUnsavedEdits());

        // Queued before the command, because the question is asked and answered inside the click.
        m.answers.push_back(c.answer == Yes || c.answer == YesSaveFails ? TModalResult::mrYes
                            : c.answer == No                            ? TModalResult::mrNo
                                                                        : TModalResult::mrCancel);
        // Records whether the new file was already there when the picker opened, which shows that
        // saving comes before the choice of the next folder.
        bool pickerSawNewFile = false;
        if (c.cmd == OpenAgain) {
            m.folders.push_back(d.DataPath());
            m.onPicker = [&] {
                pickerSawNewFile = std::filesystem::is_regular_file(d.Path() / "DEATHS.DTA.NEW");
            };
        }
        // Only WindowClose sets this; the other commands leave it unused.
        bool closeAllowed = true;
        switch (c.cmd) {
        case Close:
            f.mniFileClose.Click();
            break;
        case Exit:
            f.mniFileExit.Click();
            break;
        case WindowClose:
            closeAllowed = f.CloseQuery();
            break;
        case OpenAgain:
            f.mniFileOpen.Click();
            break;
        }
        // Compares the whole list, so a question asked twice fails as well as one not asked.
        EXPECT_EQ(m.questions, std::vector<std::string>{kQuestion});
        // A failed save counts like Cancel: going on would lose the edits that could not be
        // written.
        const bool goesOn = c.answer == Yes || c.answer == No;
        const auto newFile = d.ReadFile("DEATHS.DTA.NEW");
        if (c.answer == Yes) {
            std::vector<Rec> expected = recs;
            // Index 2 is the live "Bible" record. The cemetery record at index 5 has the same text
            // and must stay unchanged.
            expected[2] = recs[2].Replaced("Holy Bible");
            ASSERT_TRUE(newFile.has_value());
            EXPECT_EQ(*newFile, Concat(expected));
        } else if (c.answer != YesSaveFails) {
            EXPECT_FALSE(newFile.has_value());
        }
        if (c.answer == YesSaveFails) {
            ASSERT_EQ(m.messages.size(), 1u);
            EXPECT_EQ(m.messages[0].rfind("Cannot open file for Output: ", 0), 0u) << m.messages[0];
            EXPECT_TRUE(m.messages[0].ends_with("\r\nDEATHS.DTA.NEW")) << m.messages[0];
        } else {
            EXPECT_TRUE(m.messages.empty());
        }
        // Aborted tells the calling command to stop, and is set both by Cancel and by the failed
        // save.
        EXPECT_EQ(f.Aborted, !goesOn);
        // The program ends once for Exit and for the window's close, and only when the command
        // goes on.
        EXPECT_EQ(m.terminated, (goesOn && (c.cmd == Exit || c.cmd == WindowClose)) ? 1 : 0);
        if (c.cmd == WindowClose) {
            EXPECT_EQ(closeAllowed, goesOn);
        }
        if (c.cmd == OpenAgain) {
            // OpenFixture used the first picker. A second one appears only when the question lets
            // Open go on.
            EXPECT_EQ(m.pickerTitles.size(), goesOn ? 2u : 1u);
            EXPECT_EQ(pickerSawNewFile, c.answer == Yes);
        }
        if (!goesOn) {
            // Nothing changed: data, new value, editing condition.
            EXPECT_TRUE(f.grdGrid.Enabled());
            EXPECT_TRUE(f.btnSave.Enabled());
            EXPECT_EQ(f.SourceList.Count(), 3);
            EXPECT_EQ(f.DeathList.Count(), 7);
            // Entries count from 0 in sorted order, so 1 is "Bible" between "Ancestry" and "Census
            // 1900". A stored value is held padded, hence Pad60.
            EXPECT_EQ(f.SourceList.EntryValue(1), Pad60("Holy Bible"));
            EXPECT_TRUE(f.HasUnsavedEdits());
            EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
            // Cancel leaves the status of the load in place, whereas a failed save has already put
            // up its own progress texts.
            if (c.answer == Cancel) {
                EXPECT_EQ(f.StatusBar1.SimpleText(), "3 Sources Displayed.");
            }
        } else if (c.cmd == OpenAgain) {
            EXPECT_EQ(f.RowsShown, 3);
            // Even after Yes the value is empty, since the folder is read again from DEATHS.DTA
            // and the edit went to the new file.
            EXPECT_EQ(f.SourceList.EntryValue(1), ""); // freshly loaded
        } else {
            EXPECT_EQ(f.SourceList.Count(), 0);
            EXPECT_EQ(f.DeathList.Count(), 0);
            EXPECT_FALSE(f.grdGrid.Enabled());
        }
    }
}

TEST_F(FormTest, ApplyEntersTheSavedCondition) {
    const std::vector<Rec> recs = ThreeTexts();
    OpenFixture(recs);
    // The leading blanks are deliberate: the records below are expected without them.
    form.StoreNewValue("Census 1900", "  US Census 1900");
    const std::size_t from = log.size();
    form.btnSave.Click();
    EXPECT_EQ(StatusSince(from),
              (std::vector<std::string>{"Applying Changes...", "Saving...", kSaved}));
    ExpectSaved();
    // Every record counted in the row is rewritten, "census 1900" as much as "Census 1900"; the
    // deleted record that carries the text is not.
    std::vector<Rec> expected = recs;
    expected[0] = recs[0].Replaced("US Census 1900");
    expected[4] = recs[4].Replaced("US Census 1900");
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA"), Concat(recs)); // the file read is never written
    // In the saved condition nothing asks, although the values are still there.
    form.mniFileClose.Click();
    // Exit after Close must be the one that ends the program, so the count of 1 shows that Close
    // did not.
    form.mniFileExit.Click();
    EXPECT_TRUE(modal.questions.empty());
    EXPECT_EQ(modal.terminated, 1);
}

TEST_F(FormTest, ApplyWithoutNewValuesWritesAnUnchangedCopy) {
    // No new value is stored, so the output must equal the input byte for byte, including the
    // deleted and uncounted records.
    std::vector<Rec> recs = ThreeTexts();
    OpenFixture(recs);
    dir.WriteFile("DEATHS.DTA.NEW", std::string(700, 'x')); // replaced, not appended to
    dir.AgeAgainstDeaths("DEATHS.DTA.NEW", -60);            // and put in place already
    form.btnSave.Click();
    ExpectSaved();
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(recs));
}

TEST_F(FormTest, ApplyThatCannotCreateTheFileKeepsEditing) {
    OpenFixture(ThreeTexts());
    std::filesystem::create_directory(dir.Path() / "DEATHS.DTA.NEW");
    form.StoreNewValue("Bible", "Holy Bible");
    form.btnSave.Click();
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].rfind("Cannot open file for Output: ", 0), 0u);
    EXPECT_TRUE(form.Aborted);
    // The failure comes while the output is being opened, so the status stays at the progress
    // text.
    EXPECT_EQ(Status(), "Saving...");
    ExpectEditing();
    // Pressed again once the obstacle is gone, it succeeds.
    std::filesystem::remove(dir.Path() / "DEATHS.DTA.NEW");
    // The value is not typed again: the failed attempt must have kept it.
    form.btnSave.Click();
    ExpectSaved();
}

TEST_F(FormTest, SearchThenOpenAnotherFolderShowsNoRowsUntilClearResults) {
    OpenFixture(ThreeTexts());
    // Lower case on purpose: it finds "Bible", so the search ignores case.
    form.edtSearchFor.SetText("bible");
    form.btnSearch.Click();
    EXPECT_EQ(form.RowsShown, 1);
    TempDir other;
    // This folder also holds a "Bible", yet no row appears below: the search stays active across
    // Open but is not run again on the new data.
    other.WriteDeaths({Rec::Source("Bible"), Rec::Source("Parish register")});
    Open(other.DataPath());
    EXPECT_EQ(Status(), "0 Sources Displayed.");
    EXPECT_EQ(form.RowsShown, 0);
    EXPECT_TRUE(form.SearchActive);
    EXPECT_EQ(form.edtSearchFor.Text(), "bible");
    EXPECT_TRUE(form.btnSearch.Enabled());
    EXPECT_TRUE(form.btnClearResults.Enabled());
    // Ends the search and shows both texts of the second folder, without another load.
    form.btnClearResults.Click();
    EXPECT_EQ(Status(), "2 Sources Displayed.");
    EXPECT_EQ(form.grdGrid.Cells(1, 2), "Parish register");
}

TEST_F(FormTest, HelpReportsTheLauncherResult) {
    struct Case {
        std::string result, status;
    };
    // "OK" becomes a fixed status; other results are shown as they come behind "Help: ".
    const Case cases[] = {
        {"OK", "Help Launched."},
        {"File Not Found: \r\nKNVUtil_help.html", "Help: File Not Found: \r\nKNVUtil_help.html"},
    };
    for (const Case& c : cases) {
        modal.shellResult = c.result;
        form.mniHelpHelp.Click();
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(modal.shellCalls.back(), "KNVUtil_help.html||quiet");
    }
    EXPECT_TRUE(modal.messages.empty());
    // F1 reaches the same command.
    form.DispatchKey(0x70, {});
    // Two clicks in the loop and the key make three launches.
    EXPECT_EQ(modal.shellCalls.size(), 3u);
}

TEST_F(FormTest, AboutShowsOneBox) {
    form.mniHelpAbout.Click();
    ASSERT_EQ(modal.messages.size(), 1u);
    const std::string& t = modal.messages[0];
    EXPECT_EQ(t.rfind("KNVUtil v0.3\r\n\r\nKinvault Plus Source mass-edit tool.\r\n", 0), 0u);
    EXPECT_TRUE(t.ends_with(" for support.  \r\n"));
    EXPECT_NE(t.find("\r\nloyal KNV+ fans everywhere!  Not affiliated\r\n"), std::string::npos);
    EXPECT_NE(t.find("Kinvault Plus.\r\n"), std::string::npos);
    // 13 lines, each ended by CR LF, and no bare line feed.
    std::size_t crlf = 0;
    // Moves on by two characters, past the pair just found, so each CR LF is counted once.
    for (std::size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2))
        ++crlf;
    EXPECT_EQ(crlf, 13u);
    // As many line feeds as pairs means that none stands alone.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 13);
}

TEST_F(FormTest, LongStepsShowTheHourglassAndEndWithTheNormalCursor) {
    // Drops the cursor changes made while the fixture was built, so front() belongs to the open.
    cursors.clear();
    OpenFixture(ThreeTexts());
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.front(), TCursor::crHourGlass);
    EXPECT_EQ(cursors.back(), TCursor::crDefault);
    // Search runs before Apply because Apply ends the editing condition.
    for (auto* step : {&form.btnSearch, &form.btnSave}) {
        form.edtSearchFor.SetText("a");
        cursors.clear();
        step->Click();
        ASSERT_FALSE(cursors.empty());
        EXPECT_EQ(cursors.front(), TCursor::crHourGlass);
        EXPECT_EQ(cursors.back(), TCursor::crDefault);
    }
}

// A source text holding the separator character is a text like any other: its whole text names
// its row, nothing counts as edited until the user types, and an edit reaches its records only.
TEST_F(FormTest, ASourceTextHoldingTheSeparatorIsItsOwnEntry) {
    const std::string sep(1, '\x03');
    const std::vector<Rec> recs = {Rec::Source("AB" + sep + "CD", 1), Rec::Source("AB", 2),
                                   Rec::Source("ab" + sep + "cd", 3), Rec::Source(sep, 4),
                                   Rec::Source("AB" + sep + "CD", 5)};
    OpenFixture(recs);
    ASSERT_EQ(form.RowsShown, 3);
    // Joins text, count and new value of a row with bars, so one comparison covers the three
    // columns.
    std::vector<std::string> shown;
    for (int r = 1; r <= form.RowsShown; ++r)
        shown.push_back(form.grdGrid.Cells(1, r) + "|" + form.grdGrid.Cells(2, r) + "|" +
                        form.grdGrid.Cells(3, r));
    // The lone separator sorts before the letters, and "AB" before the longer text that starts
    // with it. Records 1, 3 and 5 make the count of 3.
    EXPECT_EQ(shown, (std::vector<std::string>{sep + "|1|", "AB|1|", "AB" + sep + "CD|3|"}));
    EXPECT_FALSE(form.HasUnsavedEdits());

    // Nothing typed: Apply writes the records back as they were.
    form.btnSave.Click();
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(recs));
    EXPECT_TRUE(modal.questions.empty());

    // Typed into its row, the value is the entry's, and Apply rewrites the records counted in it
    // ("ab<sep>cd" is counted under "AB<sep>CD"). (The copy above counts as put in place.)
    dir.AgeAgainstDeaths("DEATHS.DTA.NEW", -60);
    Open(dir.DataPath());
    // Grid rows count from 1 and entries from 0, so row 3 is entry 2 in the checks below.
    TypeInRow(3, "N");
    EXPECT_TRUE(modal.messages.empty());
    EXPECT_EQ(form.SourceList.EntryName(2), "AB" + sep + "CD");
    EXPECT_EQ(form.SourceList.EntryValue(2), Pad60("N"));
    // Entry 1 is "AB", the one a value cut at the separator would have reached.
    EXPECT_EQ(form.SourceList.EntryValue(1), "");
    EXPECT_TRUE(form.HasUnsavedEdits());
    form.btnSave.Click();
    std::vector<Rec> expected = recs;
    // Records 1, 3 and 5 change; "AB" and the lone separator keep their bytes.
    expected[0] = recs[0].Replaced("N");
    expected[2] = recs[2].Replaced("N");
    expected[4] = recs[4].Replaced("N");
    EXPECT_EQ(dir.ReadFile("DEATHS.DTA.NEW"), Concat(expected));
}
