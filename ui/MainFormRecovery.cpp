// The recovery journal of the open data: every step's values written ahead to disk before the
// window shows them, offered back after a load when an earlier run did not end cleanly, and
// removed when the values have nowhere left to go.
#include <deque>
#include <set>

#include "data/ChangeList.h"
#include "data/RecordFile.h"
#include "system/Clock.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "ui/MainForm.h"

namespace knv {

namespace {
const char* const kNotProtected = "New values typed here are not protected against a crash: ";
const char* const kHeldElsewhere =
    "Another KNVUtil has this folder open.  New values typed here are not protected against a "
    "crash.";
} // namespace

void TfrmMain::JournalWarning(const std::string& text, const TSystemPath& path) {
    if (JournalWarned) return;
    JournalWarned = true;
    if (path.Empty())
        modal_.ShowMessage(text);
    else
        modal_.ShowPathMessage(text, path, "");
}

void TfrmMain::StartJournal() {
    JournalWarned = false;
    if (RecoveryFolder.Empty()) return;
    TJournalOrigin origin;
    origin.Folder = DataPath;
    FileStamp(DataPath + DeathFileName, origin.FileSize, origin.FileTime);
    const TSystemPath path = RecoveryFolder + JournalFileName(DataPath);
    TJournalRead found;
    int error = 0;
    switch (Journal.Start(path, origin, found, error)) {
    case TRecoveryJournal::TStart::Held:
        JournalWarning(kHeldElsewhere);
        break;
    case TRecoveryJournal::TStart::Failed:
        JournalWarning(kNotProtected + ErrorNumberText(error) + "\r\n", path);
        break;
    case TRecoveryJournal::TStart::Found:
        // Loaded again by this window, the journal holds its own values, which it puts back
        // itself and which the next step writes again.
        if (reloading_)
            Journal.Remove();
        else
            OfferRecovery(found, origin);
        break;
    default:
        break;
    }
}

bool TfrmMain::KeepInRecoveryFolder(const std::vector<TJournalPair>& values,
                                    const std::string& name, TSystemPath& path,
                                    std::string& message) {
    const TSystemPath stem = RecoveryFolder + (name + "-" + ClockStamp(ClockNow()));
    path = stem + ".csv";
    for (int k = 2; FileExists(path); ++k)
        path = stem + ("-" + std::to_string(k) + ".csv");
    int error = 0;
    if (RecoveryFolder.Empty() || !MakeFolders(RecoveryFolder, error)) {
        message = FileMessage(TFileStep::OpenForOutput, ErrorNumberText(error), "");
        return false;
    }
    std::string bytes;
    int lines = 0;
    if (!WithinMemory([&] { bytes = WriteChangeList(values, lines); })) {
        message = "Cannot write file: " + NotEnoughMemoryText() + "\r\n";
        return false;
    }
    return SaveTextFileAt(path, bytes, message);
}

void TfrmMain::OfferRecovery(const TJournalRead& found, const TJournalOrigin& origin) {
    std::string question = std::to_string(found.Values.Count()) + " new values typed on " +
                           ClockText(found.LastTime) +
                           " were not saved.  Do you want to restore them?";
    if (found.Origin.FileSize != origin.FileSize || found.Origin.FileTime != origin.FileTime)
        question += "\r\nDEATHS.DTA has changed since then.";
    if (modal_.AskYesNo(question) == TModalResult::mrYes) {
        RestoreValues(found);
        return;
    }
    // Kept as a change list before the journal goes, so that a wrong answer loses nothing.
    TSystemPath path;
    std::string message;
    if (KeepInRecoveryFolder(found.Values.Pairs(), "Recovered", path, message)) {
        Journal.Remove();
        // The status line takes the code page's letters only: the path as near as they come.
        StatusBar1.SetSimpleText("Unrestored values kept in " + path.Text() + ".");
        return;
    }
    modal_.ShowPathMessage(message, path, "");
    Journal.Keep(found.Values);
}

void TfrmMain::RestoreValues(const TJournalRead& found) {
    // The journal goes on with these values; the step that stores them writes them again.
    TValueChanges changes;
    TImportResult result;
    std::vector<TJournalPair> values, notFound;
    if (!WithinMemory([&] {
            Journal.Keep(found.Values);
            values = found.Values.Pairs();
            std::erase_if(values, [](const TJournalPair& v) { return v.second.empty(); });
            result = ImportValues(SourceList, values, changes);
            const std::set<std::string_view> missing(result.NotFound.begin(),
                                                     result.NotFound.end());
            for (const TJournalPair& v : values)
                if (missing.count(v.first) != 0) notFound.push_back(v);
        })) {
        modal_.ShowMessage("Cannot store the new values: " + NotEnoughMemoryText());
        return;
    }
    JournalTime = found.LastTime;
    const bool stored = StoreChanges(changes);
    JournalTime = 0;
    if (!stored) return;
    std::string status = std::to_string(result.Imported) + " New Values Restored";
    if (!result.NotFound.empty())
        status += ", " + std::to_string(result.NotFound.size()) + " Not Found";
    StatusBar1.SetSimpleText(status + ".");
    if (notFound.empty()) return;
    // Values whose text is no longer in the list have nowhere to go here: kept in a file.
    KeepUnplacedValues(notFound, "Not-Found", "values whose text was not found");
}

void TfrmMain::JournalStep(const std::vector<TValueChange>& step, bool undo) {
    if (step.empty() || !Journal.Active()) return;
    int error = 0;
    bool written = false;
    const std::int64_t time = JournalTime != 0 ? JournalTime : ClockNow();
    const bool enough = WithinMemory([&] {
        std::deque<std::string> copies;
        // A step refused for want of memory left the journal without its values: it is made
        // again from every value the list holds.
        if (Journal.Behind())
            written = Journal.Rebuild(time, ListValues(SourceList), error);
        else
            written = Journal.Write(time, StepValues(SourceList, step, undo, copies), error);
    });
    if (!enough)
        JournalWarning(kNotProtected + NotEnoughMemoryText());
    else if (!written)
        JournalWarning(kNotProtected + ErrorNumberText(error) + "\r\n", Journal.Path());
}

} // namespace knv
