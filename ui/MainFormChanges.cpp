// Change lists: Export Changes writes the unsaved new values to a CSV file, Import Changes
// stores the values of such a file as if they were typed into their rows.
#include "data/ChangeList.h"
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
    bool saved;
    {
        TBusyCursor busy;
        saved = SaveTextFile(path, WriteChangeList(SourceList, lines), message);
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
    {
        TBusyCursor busy;
        if (LoadTextFile(path, bytes, message)) parse = ReadChangeList(bytes);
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
    TEditStep step(SourceList);
    const TImportResult result = knv::ImportChanges(SourceList, parse.Lines, &step);
    AddStep(step);
    FillGrid(); // the current view, with the values just stored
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
