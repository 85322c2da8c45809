// The data folder's files around Apply: DEATHS.DTA must still be the file that was loaded, a
// DEATHS.DTA.NEW not yet put in place is replaced only on the user's word, and Replace DEATHS.DTA
// puts DEATHS.DTA.NEW in its place with the old file kept.
#include "data/ChangeList.h"
#include "data/RecordFile.h"
#include "data/SourceEdits.h"
#include "system/Clock.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

#include <string_view>

namespace knv {

namespace {
const char* const kChangedQuestion = "DEATHS.DTA has changed since it was opened.  Do you want to "
                                     "open it again and keep your new values?";
const char* const kNothingWritten = "Nothing Written.";
const char* const kInUse = "DEATHS.DTA is in use by another program.  Close it and try again.";
const char* const kNoNewFile = "There is no DEATHS.DTA.NEW to put in place.";

// The views borrow the characters of values, so the result may be used only while values lives
// unchanged. The callers below build it inside the call that takes it.
std::vector<std::pair<std::string_view, std::string_view>>
Views(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<std::string_view, std::string_view>> views;
    views.reserve(values.size());
    for (const auto& [name, value] : values)
        views.emplace_back(name, value);
    return views;
}
} // namespace

// The result and Aborted agree on every path: true leaves Aborted clear, false sets it.
// btnSaveClick returns on false, and SaveOrDropEdits then reads Aborted to stop the close that
// asked.
bool TfrmMain::MayWriteNewFile() {
    Aborted = false;
    std::int64_t size = 0, time = 0;
    const bool found = FileStamp(DataPath + DeathFileName, size, time);
    // A file that is gone counts as changed, and so does one of the same size with another time.
    // When the load got no stamp there is nothing to compare with, and the test is passed over.
    if (loadedStampKnown_ && (!found || size != loadedSize_ || time != loadedTime_)) {
        if (modal_.AskYesNo(kChangedQuestion) == TModalResult::mrYes)
            ReloadKeepingValues();
        else
            StatusBar1.SetSimpleText(kNothingWritten);
        // Set after the reload, because a successful LoadFolder leaves Aborted clear. Even then
        // this Apply stops: the values stand in the newly loaded list and wait for another Apply.
        Aborted = true;
        return false;
    }
    std::int64_t newSize = 0, newTime = 0;
    const std::string newFile = DataPath + NewDeathFileName;
    // The time of DEATHS.DTA means something only when found is true. A new file of the same time
    // or older is replaced without a question.
    if (found && FileExists(newFile) && FileStamp(newFile, newSize, newTime) && newTime > time) {
        const std::string question = std::string("DEATHS.DTA.NEW holds changes written on ") +
                                     ClockText(newTime) +
                                     " that are not in DEATHS.DTA yet.  Do you want to replace it?";
        if (modal_.AskYesNo(question, TModalResult::mrNo) != TModalResult::mrYes) {
            StatusBar1.SetSimpleText(kNothingWritten);
            Aborted = true;
            return false;
        }
    }
    return true;
}

void TfrmMain::ReloadKeepingValues() {
    CommitEditor();
    std::vector<std::pair<std::string, std::string>> values;
    // The texts are copied into strings of their own because LoadFolder empties SourceList. If
    // memory runs out here, nothing has been closed yet and the open data stays as it is.
    if (!WithinMemory([&] {
            for (int i = 0; i < SourceList.Count(); ++i) {
                const TEntryParts e(SourceList, i);
                if (!AppliedText(e.Value()).empty())
                    values.emplace_back(std::string(e.Name()), std::string(e.Value()));
            }
        })) {
        modal_.ShowMessage("Cannot store the new values: " + NotEnoughMemoryText());
        return;
    }
    // The journal stays on the disk with every value until the load below takes it again, so a
    // crash in between loses nothing; the history belongs to the data that goes.
    Journal.Release();
    grdGrid.HideEditor();
    History.Clear();
    // Set around LoadFolder alone, since that is what calls StartJournal, and cleared whether or
    // not the load succeeds, so that a later Open is not taken for a reload.
    reloading_ = true;
    const bool loaded = LoadFolder();
    reloading_ = false;
    // The failed load has closed the data, so the copies have no rows to return to and go to a
    // file instead.
    if (!loaded) {
        KeepUnplacedValues(Views(values), "Recovered", "new values");
        return;
    }
    TValueChanges changes;
    TImportResult result;
    if (!WithinMemory([&] { result = ImportValues(SourceList, Views(values), changes); })) {
        modal_.ShowMessage("Cannot store the new values: " + NotEnoughMemoryText());
        KeepUnplacedValues(Views(values), "Recovered", "new values");
        return;
    }
    // StoreChanges has already shown why it failed, so only the keeping of the values is left to
    // do.
    if (!StoreChanges(changes)) {
        KeepUnplacedValues(Views(values), "Recovered", "new values");
        return;
    }
    // With Imported at 10 and two texts in NotFound the status reads "10 New Values Kept, 2 Not
    // Found."
    std::string status = std::to_string(result.Imported) + " New Values Kept";
    if (!result.NotFound.empty()) {
        status += ", " + std::to_string(result.NotFound.size()) + " Not Found";
        // NotFound holds the source texts alone, so the pairs are picked out of values again to
        // keep each text with its value.
        std::vector<std::pair<std::string, std::string>> lost;
        for (const auto& [name, value] : values)
            if (SourceList.FindName(name) < 0) lost.emplace_back(name, value);
        KeepUnplacedValues(Views(lost), "Not-Found", "values whose text was not found");
    }
    StatusBar1.SetSimpleText(status + ".");
}

void TfrmMain::KeepUnplacedValues(const std::vector<TJournalPair>& values, const std::string& name,
                                  const std::string& what) {
    if (values.empty()) return;
    TSystemPath path;
    std::string message;
    // Three values give "3 new values are kept in", then the path and a full stop. On failure the
    // message comes first and the path ends it.
    if (KeepInRecoveryFolder(values, name, path, message))
        modal_.ShowPathMessage(std::to_string(values.size()) + " " + what + " are kept in ", path,
                               ".");
    else
        modal_.ShowPathMessage(message, path, "");
}

void TfrmMain::mniFileReplaceClick(TMenuItem*) {
    ReplaceDeathFile();
}

void TfrmMain::ReplaceDeathFile() {
    const std::string file = DataPath + DeathFileName;
    const std::string replacement = DataPath + NewDeathFileName;
    if (!FileExists(replacement)) {
        modal_.ShowMessage(kNoNewFile);
        return;
    }
    // The unsaved-edits question first: Yes writes DEATHS.DTA.NEW, Cancel stops here.
    if (!SaveOrDropEdits()) return;
    // Taken once, before the question, so that the name the user agrees to is the name the old
    // file gets.
    const std::string backupName =
        std::string(DeathFileName) + "." + ClockStamp(ClockNow()) + ".bak";
    if (modal_.AskYesNo("DEATHS.DTA.NEW will take the place of DEATHS.DTA, which is kept as " +
                            backupName +
                            ".  Close every program that uses DEATHS.DTA first.  Do you want to "
                            "go on?",
                        TModalResult::mrNo) != TModalResult::mrYes)
        return;
    {
        // Opened only to learn whether another program holds the file. The block ends the handle's
        // life before the replacement starts, which would otherwise meet this window's own hold on
        // the file.
        TFileHandle alone;
        if (!alone.OpenExistingAlone(file)) {
            modal_.ShowMessage(IsSharingError(alone.LastError())
                                   ? std::string(kInUse)
                                   : FileMessage(TFileStep::OpenForInput,
                                                 ErrorNumberText(alone.LastError()),
                                                 DeathFileName));
            return;
        }
    }
    int error = 0;
    bool replaced = false;
    {
        TBusyCursor busy;
        replaced = ReplaceKeepingBackup(replacement, file, DataPath + backupName, error);
    }
    // Nothing has been closed at this point, so after a failure the data is still open with its
    // new values.
    if (!replaced) {
        modal_.ShowMessage("Cannot replace DEATHS.DTA: " + ErrorNumberText(error) +
                           "\r\nDEATHS.DTA is as it was.");
        return;
    }
    // The values are in the file now; the data goes without a question and comes back as it
    // is on the disk.
    SetGridEditable(false);
    // SaveOrDropEdits asks only while the grid is enabled, so the lock has to come before this
    // call. Without it, values the user answered No to above would raise the same question again.
    CloseData();
    // LoadFolder writes its own status, so this text must follow it; a failed load keeps "Open
    // Failed."
    if (LoadFolder())
        StatusBar1.SetSimpleText("DEATHS.DTA Replaced.  The old file is kept as " + backupName +
                                 ".");
}

// Relies on loadedTail_ from the latest LoadDeaths; zero means the file ended on a whole record
// and nothing is shown. LoadFolder calls it last, when the rows are already on view.
void TfrmMain::ReportPartRecord() {
    if (loadedTail_ <= 0) return;
    modal_.ShowMessage("DEATHS.DTA ends in " + std::to_string(loadedTail_) +
                       " bytes that are not a whole record.  They are not written to "
                       "DEATHS.DTA.NEW.");
}

} // namespace knv
