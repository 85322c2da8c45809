// The window's commands: creation, open, close, exit, window close, Apply Changes, Help, About.
#include "data/RecordFile.h"
#include "shell/RecoveryFolder.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

namespace knv {

namespace {
const char* const kOpenFolder = "Open a KNV Data Folder.";
const char* const kUnsavedQuestion =
    "There are unsaved edits to the Sources.  Do you want to save the changes?";
const char* const kPickerTitle = "Select a KNV Direcory";
const char* const kPickerCancelled = "Please select a Folder where Kinvault data resides.";
const char* const kHelpDocument = "KNVUtil_help.html";
} // namespace

void TfrmMain::formCreate(TControl*) {
    // The two lists live as members for the window's whole life; a load fills them.
    SourceList.Clear();
    SourceList.SetNameValueSeparator(ValueSeparator);
    DeathList.Clear();
    DataPath = "C:\\";
    RecoveryFolder = RecoveryFolderPath();
    CloseData();
    Aborted = false;
    ResetGrid();
    StatusBar1.SetSimpleText(kOpenFolder);
    LastRow = 0;
    LastCol = 0;
}

bool TfrmMain::SaveOrDropEdits() {
    Aborted = false;
    // Text typed into the open cell editor counts, as a move to another cell would store it.
    if (grdGrid.Enabled()) CommitEditor();
    if (!grdGrid.Enabled() || !HasUnsavedEdits()) return true;
    switch (modal_.Confirm(kUnsavedQuestion)) {
    case TModalResult::mrYes:
        btnSaveClick(&btnSave);
        // A failed or refused save keeps the data and its new values; Aborted tells the caller.
        return !Aborted;
    case TModalResult::mrNo:
        return true;
    default:
        Aborted = true;
        return false;
    }
}

void TfrmMain::CloseData() {
    if (!SaveOrDropEdits()) return;
    // An editor still open (on a locked grid) goes with the data: left open it would come back
    // over the next data's first row.
    grdGrid.HideEditor();
    // Whatever the answer was, the values have nowhere left to go.
    Journal.Stop();
    {
        TBusyCursor busy;
        SourceList.Clear();
        lblPath.SetCaption("");
        DeathList.Clear();
        edtSearchFor.SetEnabled(false);
        btnSearch.SetEnabled(false);
        btnClearResults.SetEnabled(false);
        SetGridEditable(false);
        btnSave.SetEnabled(false);
    }
    History.Clear();
    UpdateEditMenu();
    FillGrid();
}

void TfrmMain::OpenData() {
    const std::string initial = DataPath;
    if (!modal_.BrowseForFolder(*this, kPickerTitle, initial, DataPath)) {
        modal_.ShowMessage(kPickerCancelled);
        CloseData();
        if (!Aborted) StatusBar1.SetSimpleText(kOpenFolder);
        return;
    }
    LoadFolder();
}

bool TfrmMain::LoadFolder() {
    // The close before it emptied the lists; the load empties them again.
    TBusyCursor busy;
    ResetGrid();
    edtSearchFor.SetEnabled(true);
    btnSearch.SetEnabled(true);
    btnClearResults.SetEnabled(true);
    StatusBar1.SetSimpleText("Loading...");
    History.Clear();
    UpdateEditMenu();
    LoadDeaths();
    // Memory that runs out while the grid is filled fails the open as the load would have.
    if (!Aborted && !WithinMemory([this] { ShowLoadedData(); })) {
        modal_.ShowMessage(FileMessage(TFileStep::Read, NotEnoughMemoryText(), DeathFileName));
        Aborted = true;
    }
    if (Aborted) {
        CloseData();
        StatusBar1.SetSimpleText("Open Failed.");
        return false;
    }
    grdGrid.SetVisible(true);
    SetGridEditable(true);
    btnSave.SetEnabled(true);
    grdGrid.SetRow(1);
    grdGrid.SetCol(kNewValueCol);
    UpdateCommandMenus();
    StartJournal();
    ReportPartRecord();
    return true;
}

void TfrmMain::ShowLoadedData() {
    lblPath.SetCaption(DataPath);
    StatusBar1.SetSimpleText("File Loaded.");
    MatchFlags.assign(static_cast<std::size_t>(SourceList.Count()), false);
    ResetMatchFlags();
    FillGrid();
}

void TfrmMain::ExitProgram() {
    CloseData();
    if (Aborted) return;
    SourceList.Clear();
    DeathList.Clear();
    modal_.Terminate();
}

void TfrmMain::mniFileOpenClick(TMenuItem*) {
    CloseData();
    if (Aborted) return;
    OpenData();
}

void TfrmMain::mniFileCloseClick(TMenuItem*) {
    CloseData();
}

void TfrmMain::mniFileExitClick(TMenuItem*) {
    ExitProgram();
}

void TfrmMain::formClose(TControl*, TCloseAction& action) {
    ExitProgram();
    if (Aborted) action = TCloseAction::caNone;
}

void TfrmMain::btnSaveClick(TControl*) {
    if (!MayWriteNewFile()) return;
    bool applied = false;
    {
        TBusyCursor busy;
        StatusBar1.SetSimpleText("Applying Changes...");
        // Apply takes all it needs before it rewrites the first record: without the memory for
        // it, no record changes and nothing is written.
        const bool changes = HasUnsavedEdits();
        applied = WithinMemory([this] { ApplyChanges(); });
        appliedUnsaved_ |= applied && changes;
        if (applied) {
            StatusBar1.SetSimpleText("Saving...");
            SaveDeaths();
        }
    }
    if (!applied) {
        modal_.ShowMessage(FileMessage(TFileStep::Write, NotEnoughMemoryText(), NewDeathFileName));
        Aborted = true;
        StatusBar1.SetSimpleText("Save Failed.");
        return;
    }
    if (Aborted) {
        // A file that could not be created leaves "Saving..."; a write that failed part-way says
        // so, since the new file is then incomplete.
        if (saveIoFailed_) StatusBar1.SetSimpleText("Save Failed.");
        return;
    }
    appliedUnsaved_ = false;
    StatusBar1.SetSimpleText("Changes Applied and Saved.  No further changes permitted.");
    // The values are in DEATHS.DTA.NEW now.
    Journal.Remove();
    SetGridEditable(false);
    btnSave.SetEnabled(false);
    History.Clear();
    UpdateEditMenu();
}

void TfrmMain::mniHelpHelpClick(TMenuItem*) {
    const std::string result = modal_.ShellOpen(kHelpDocument, "", false);
    StatusBar1.SetSimpleText(result == "OK" ? "Help Launched." : "Help: " + result);
}

std::string TfrmMain::AboutText() {
    static const char* const lines[] = {
        "",
        "Kinvault Plus Source mass-edit tool.",
        "Use at your own risk.  Be sure to ",
        "make a backup of your data before ",
        "using!   See HELP for additional ",
        "instructions.  ",
        "",
        "A small utility made for all the ",
        "loyal KNV+ fans everywhere!  Not affiliated",
        "with the makers of Kinvault Plus.",
        "",
        "KNVUtil_help.html for support.  ",
    };
    std::string text = std::string("KNVUtil ") + VersionText + "\r\n";
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TfrmMain::mniHelpAboutClick(TMenuItem*) {
    modal_.ShowMessage(AboutText());
}

} // namespace knv
