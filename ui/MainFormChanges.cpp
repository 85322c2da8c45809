// Change lists: Export Changes writes the unsaved new values to a CSV file, Import Changes
// stores the values of such a file as if they were typed into their rows.
#include "data/ChangeList.h"
#include "system/FileAccess.h"
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

namespace knv {

namespace {
constexpr std::size_t kNotFoundListed = 10;
} // namespace

void TfrmMain::mniFileExportClick(TMenuItem*) {
    if (NoData()) return;
    CommitEditor();
    ExportChanges();
}

void TfrmMain::mniFileImportClick(TMenuItem*) {
    // Only the editing condition takes new values.
    if (NoData() || !grdGrid.Enabled()) return;
    CommitEditor();
    ImportChanges();
}

void TfrmMain::ExportChanges() {
    std::string path;
    if (!modal_.SaveFileName(*this, "Export Changes", DataPath, ChangeListFileName, path)) return;
    int lines = 0;
    std::string message;
    bool saved = false;
    {
        TBusyCursor busy;
        std::string text;
        // The list is built before the file is made: without the memory for it, no file is left.
        if (WithinMemory([&] { text = WriteChangeList(SourceList, lines); }))
            saved = SaveTextFile(path, text, message);
        else
            message = FileMessage(TFileStep::Write, NotEnoughMemoryText(), path);
    }
    if (!saved) {
        modal_.ShowMessage(message);
        return;
    }
    StatusBar1.SetSimpleText(std::to_string(lines) + " Changes Exported.");
}

void TfrmMain::ImportChanges() {
    std::string path;
    if (!modal_.OpenFileName(*this, "Import Changes", DataPath, path)) return;
    std::string bytes, message;
    TChangeListParse parse;
    const std::string noMemory = FileMessage(TFileStep::Read, NotEnoughMemoryText(), path);
    {
        TBusyCursor busy;
        if (!WithinMemory([&] {
                if (LoadTextFile(path, bytes, message)) parse = ReadChangeList(bytes);
            }))
            message = noMemory;
    }
    if (!message.empty()) {
        modal_.ShowMessage(message);
        return;
    }
    if (!parse.Ok()) {
        // Nothing is stored from a file that is not read whole.
        modal_.ShowMessage("Cannot import the changes: " + parse.Error + ".\r\n" + path +
                           ", line " + std::to_string(parse.ErrorLine));
        return;
    }
    TImportResult result;
    TValueChanges changes;
    if (!WithinMemory([&] { result = knv::ImportChanges(SourceList, parse.Lines, changes); })) {
        modal_.ShowMessage(noMemory);
        return;
    }
    if (!StoreChanges(changes, noMemory)) return;
    std::string status = std::to_string(result.Imported) + " Changes Imported, " +
                         std::to_string(result.NotFound.size()) + " Not Found";
    if (result.ReplacedTyped > 0)
        status += ", " + std::to_string(result.ReplacedTyped) + " Replaced Typed Values";
    StatusBar1.SetSimpleText(status + ".");
    if (result.NotFound.empty()) return;
    std::string list = "Source Texts not found:\r\n";
    for (std::size_t k = 0; k < result.NotFound.size() && k < kNotFoundListed; ++k)
        list += result.NotFound[k] + "\r\n";
    if (result.NotFound.size() > kNotFoundListed)
        list += "and " + std::to_string(result.NotFound.size() - kNotFoundListed) + " more.\r\n";
    modal_.ShowMessage(list);
}

} // namespace knv
