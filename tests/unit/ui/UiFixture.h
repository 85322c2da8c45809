// Shared helpers of the main-window tests: a temp data folder with DEATHS.DTA written byte by
// byte, a scripted modal seam that answers every box, and one log of everything the user would
// have seen (status texts, messages, questions, picker, shell, end of program) in order.
#pragma once

#include "ui/MainForm.h"
#include "ui/ModalSeam.h"
#include "ui/PreviewModel.h"
#include "ui/SimilarModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace knvtest {

// One 70-byte record. Every byte outside the marks and the source field carries a pattern
// derived from seed, so that a record written back can be checked byte for byte.
struct Rec {
    std::string bytes;
    static Rec Source(const std::string& text, int seed = 0);
    static Rec NoSource(int seed = 0);
    static Rec Deleted(const std::string& text, int seed = 0);
    static Rec Cemetery(const std::string& text, int seed = 0);
    // The record as a replacement leaves it: new length, new characters, rest unchanged.
    Rec Replaced(const std::string& text) const;
};

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    // The folder as the window's DataPath: ends in the platform's separator.
    std::string DataPath() const;
    void WriteDeaths(const std::vector<Rec>& recs) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> ReadFile(const std::string& name) const;
    // Sets a file's last-write time `seconds` from DEATHS.DTA's (earlier when negative).
    void AgeAgainstDeaths(const std::string& name, int seconds) const;

  private:
    std::filesystem::path path_;
};

std::string Concat(const std::vector<Rec>& recs);
std::string Pad60(const std::string& s);

// Eight records of five texts, sorted at load: "1900 Census" (1), "Bible, family" (1), "Census
// 1900" (3), "Family Bible" (2), "Parish register" (1). Similar Sources groups the census texts
// (4 records), then the bible texts (3).
std::vector<Rec> SimilarRecs();

struct ScriptedModal : knv::TModalSeam {
    std::vector<std::string>* log = nullptr;
    std::vector<std::string> messages;
    std::deque<knv::TModalResult> answers;
    std::vector<std::string> questions;
    // nullopt cancels the picker.
    std::deque<std::optional<std::string>> folders;
    std::vector<std::string> pickerTitles, pickerInitials;
    std::string shellResult = "OK";
    std::vector<std::string> shellCalls;
    int terminated = 0;
    // Runs when the picker is shown, before it answers.
    std::function<void()> onPicker;

    void ShowMessage(const std::string& text) override;
    // A message that names a file by a path the system gave: noted in messages as the code
    // page shows it, and its path, whole, in messagePaths.
    std::vector<knv::TSystemPath> messagePaths;
    void ShowPathMessage(const std::string& before, const knv::TSystemPath& path,
                         const std::string& after) override;
    knv::TModalResult Confirm(const std::string& text) override;
    // Answered from the same queue as Confirm, noted as "yes/no".
    // The default button of each such question, in order.
    std::vector<knv::TModalResult> yesNoDefaults;
    knv::TModalResult AskYesNo(const std::string& text, knv::TModalResult defaultButton) override;
    bool BrowseForFolder(knv::TfrmMain& owner, const std::string& title, const std::string& initial,
                         std::string& result) override;
    std::string ShellOpen(const std::string& fileName, const std::string& program,
                          bool showMessage) override;
    void Terminate() override;
    // File dialogs: each answer is a path, nullopt cancels. Every call is noted as
    // "save|title|folder|name" or "open|title|folder".
    std::deque<std::optional<std::string>> saveFiles, openFiles;
    std::vector<std::string> fileDialogs;
    bool SaveFileName(knv::TfrmMain& owner, const std::string& title, const std::string& folder,
                      const std::string& fileName, std::string& path) override;
    bool OpenFileName(knv::TfrmMain& owner, const std::string& title, const std::string& folder,
                      std::string& path) override;
    // The Similar Sources dialog: grouped as the real one groups when it shows, then handed to
    // onSimilar, which plays the user; noted as "similar".
    int similarShown = 0;
    std::function<void(knv::TSimilarModel&)> onSimilar;
    void SimilarSources(knv::TfrmMain& owner, knv::TSimilarModel& model) override;
    // The Replace dialog: each opening runs the next script on the model (what the user enters
    // and presses), then the dialog is closed. The model's texts as the dialog opened are noted.
    std::deque<std::function<void(knv::TReplaceModel&)>> replaceScripts;
    std::vector<std::string> replaceOpened;
    void ReplaceDialog(knv::TfrmMain& owner, knv::TReplaceModel& model) override;
    // The Preview Changes dialog: handed to onPreview, which plays the user (nothing: Close);
    // noted as "preview", and the cursor as it shows is kept.
    int previewShown = 0;
    std::vector<knv::TCursor> previewCursors;
    std::function<void(knv::TPreviewModel&)> onPreview;
    void PreviewDialog(knv::TfrmMain& owner, knv::TPreviewModel& model) override;
};

// Records every status text the status line takes, in order, into the shared log.
struct StatusRecorder : knv::TControlPeer {
    std::vector<std::string>* log = nullptr;
    std::string last;
    void PropertyChanged(knv::TControl& c) override;
    void Focus(knv::TControl& c) override;
};

// The window created as the program creates it, with its seam and recorders attached. A test
// that needs a fresh window per table row makes one of these per row.
struct FormSetup {
    std::vector<std::string> log;
    TempDir dir;
    ScriptedModal modal;
    StatusRecorder status;
    knv::TfrmMain form{modal};
    std::vector<knv::TCursor> cursors;

    FormSetup();
    ~FormSetup();
    FormSetup(const FormSetup&) = delete;
    FormSetup& operator=(const FormSetup&) = delete;
    // File/Open answered with this folder (nullopt: picker cancelled).
    void Open(std::optional<std::string> folder);
    void OpenFixture(const std::vector<Rec>& recs);
    // Types text into row's New Value cell as the user does: a click on the cell, the first
    // character (which opens the editor), the whole text; then Enter, unless the editor is to
    // stay open.
    void TypeInRow(int row, const std::string& text, bool enter = true);
    // Status entries of the log from position `from` on.
    std::vector<std::string> StatusSince(std::size_t from) const;
    std::vector<std::string> Values() const; // every entry's value, as stored
    const std::string& Status() const { return form.StatusBar1.SimpleText(); }
    // Control states of the three conditions.
    void ExpectNoData() const;
    void ExpectEditing() const;
    void ExpectSaved() const;
};

struct FormTest : ::testing::Test, FormSetup {};

} // namespace knvtest
