// Loading, saving, new values and apply: the window's side of the data layer, which does the
// work; here the outcome becomes Aborted and the messages the user sees.
#include "data/RecordFile.h"
#include "data/SourceEdits.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "ui/MainForm.h"

namespace knv {

void TfrmMain::LoadDeaths() {
    Aborted = false;
    // Taken before the read: a change made while it reads shows as a change later.
    loadedStampKnown_ = FileStamp(DataPath + DeathFileName, loadedSize_, loadedTime_);
    const TFileResult r = ReadDeathFile(DataPath, DeathList, SourceList);
    loadedTail_ = r.TailBytes;
    appliedUnsaved_ = false;
    if (!r.Message.empty()) modal_.ShowMessage(r.Message);
    Aborted = r.Aborted();
}

void TfrmMain::SaveDeaths() {
    Aborted = false;
    const TFileResult r = WriteDeathFile(DataPath, DeathList);
    if (!r.Message.empty()) modal_.ShowMessage(r.Message);
    saveIoFailed_ = r.status == TFileResult::IoError;
    Aborted = r.Aborted();
}

void TfrmMain::StoreNewValue(const std::string& name, const std::string& typed) {
    TValueChanges changes;
    TStoreResult r = TStoreResult::Dropped;
    if (!WithinMemory([&] { r = knv::NewValueFor(SourceList, name, typed, changes); })) {
        modal_.ShowMessage("Cannot store the new values: " + NotEnoughMemoryText());
        return;
    }
    // The cell already shows what was typed; only a value that could not be stored is shown
    // again as it is.
    if (!StoreChanges(changes, {}, false)) return;
    if (r == TStoreResult::NoEntry) modal_.ShowMessage(LostOriginalTextMessage);
}

bool TfrmMain::HasUnsavedEdits() const {
    // After an Apply whose save failed the records in memory already carry the values, which
    // are in no file yet.
    return appliedUnsaved_ || knv::HasUnsavedEdits(SourceList, DeathList);
}

void TfrmMain::ApplyChanges() {
    knv::ApplyChanges(SourceList, DeathList);
}

void TfrmMain::ReplaceSourceText(const std::string& oldText, const std::string& newText) {
    knv::ReplaceSourceText(DeathList, oldText, newText);
}

} // namespace knv
