// Undo and redo of the steps that changed new values, and the commit of an open cell editor
// that every command on the values runs first.
#include "system/Memory.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

#include <string>

namespace knv {

void TfrmMain::CommitEditor() {
    if (!grdGrid.EditorShowing() && !grdGrid.EditorMode()) return;
    // A menu takes no focus, so nothing else ends the editor before the command runs.
    if (LastRow > 0 && !GridFilling) CommitCell(LastCol, LastRow);
    grdGrid.CommitEditor();
}

void TfrmMain::UpdateEditMenu() {
    // Text typed into an open editor is a step once committed, which Undo does first.
    mniEditUndo.Enabled = History.CanUndo() || (grdGrid.EditorShowing() && grdGrid.Enabled());
    mniEditRedo.Enabled = History.CanRedo();
    UpdateCommandMenus();
}

void TfrmMain::UpdateCommandMenus() {
    const bool data = !NoData();
    // The grid takes values only in the editing condition: not without data, not after Apply.
    const bool editing = data && grdGrid.Enabled();
    for (TMenuItem* m :
         {&mniFileImport, &mniFilePreview, &mniEditReplace, &mniEditTrim, &mnuEditCase,
          &mniEditUpper, &mniEditLower, &mniEditTitle, &mniToolsSimilar})
        m->Enabled = editing;
    // The changes are still there to export after Apply, DEATHS.DTA.NEW to put in place, and the
    // rows can still be ordered.
    for (TMenuItem* m : {&mniFileExport, &mniFileReplace, &mniViewSortSource, &mniViewSortCount})
        m->Enabled = data;
}

void TfrmMain::ShowValues(const std::vector<int>& entries) {
    const bool shown = WithinMemory([&] {
        std::vector<char> changed(static_cast<std::size_t>(SourceList.Count()), 0);
        for (const int i : entries)
            if (i >= 0 && i < SourceList.Count()) changed[static_cast<std::size_t>(i)] = 1;
        for (int r = 1; r <= RowsShown && static_cast<std::size_t>(r) <= GridEntries.size(); ++r) {
            const int i = GridEntries[static_cast<std::size_t>(r) - 1];
            if (i >= 0 && i < SourceList.Count() && changed[static_cast<std::size_t>(i)])
                grdGrid.SetCells(kNewValueCol, r, SourceList.EntryValue(i));
        }
    });
    if (!shown && !WithinMemory([this] { FillGrid(); })) ResetGrid();
}

void TfrmMain::ShowValues(const std::vector<TValueChange>& step) {
    std::vector<int> entries;
    if (!WithinMemory([&] {
            entries.reserve(step.size());
            for (const TValueChange& c : step)
                entries.push_back(c.Entry);
        }))
        entries.clear();
    ShowValues(entries);
}

void TfrmMain::ShowValues(const TValueChanges& changes) {
    std::vector<int> entries;
    if (!WithinMemory([&] {
            entries.reserve(changes.Size());
            for (std::size_t k = 0; k < changes.Size(); ++k)
                entries.push_back(changes.Entry(k));
        }))
        entries.clear();
    ShowValues(entries);
}

void TfrmMain::RunHistory(bool undo) {
    if (NoData()) return;
    CommitEditor();
    if (undo ? !History.CanUndo() : !History.CanRedo()) return;
    const std::vector<TValueChange>* step = nullptr;
    bool done;
    {
        TBusyCursor busy;
        done = WithinMemory(
            [&] { step = &(undo ? History.Undo(SourceList) : History.Redo(SourceList)); });
        if (done) {
            JournalStep(*step, undo);
            ShowValues(*step);
        }
    }
    if (!done) {
        modal_.ShowMessage(std::string(undo ? "Cannot undo: " : "Cannot redo: ") +
                           NotEnoughMemoryText());
        return;
    }
    UpdateEditMenu();
    StatusBar1.SetSimpleText(std::to_string(step->size()) +
                             (undo ? " Changes Undone." : " Changes Redone."));
}

void TfrmMain::mniEditUndoClick(TMenuItem*) {
    RunHistory(true);
}

void TfrmMain::mniEditRedoClick(TMenuItem*) {
    RunHistory(false);
}

} // namespace knv
