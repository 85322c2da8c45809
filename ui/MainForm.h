// TfrmMain, the one window of the program: its controls and menus, the state shared by its
// handlers (the two lists, the data path and the window flags) and every operation on them.
// The member functions are split by concern over MainForm*.cpp.
#pragma once

#include "data/DeathList.h"
#include "data/EditHistory.h"
#include "data/RecoveryJournal.h"
#include "data/StringListEx.h"
#include "toolkit/Controls.h"
#include "toolkit/StringGrid.h"
#include "ui/ModalSeam.h"
#include "ui/ReplaceModel.h"
#include "ui/SimilarModel.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace knv {

// The source grid's columns: the row's number, the source text, its record count, the new value.
enum TGridColumn : int { kNumberCol, kSourceCol, kCountCol, kNewValueCol, kGridColumns };

class TfrmMain : public TForm {
  public:
    explicit TfrmMain(TModalSeam& modal);
    ~TfrmMain() override;

    // --- Controls, in creation order (parents first) ---
    TPanel pnlTop{this, "pnlTop"};
    TLabel Label1{&pnlTop, "Label1"};
    TLabel lblPath{&pnlTop, "lblPath"};
    TButton btnSave{&pnlTop, "btnSave"};
    TPanel pnlSearch{&pnlTop, "pnlSearch"};
    TLabeledEdit edtSearchFor{&pnlSearch, "edtSearchFor"};
    TButton btnSearch{&pnlSearch, "btnSearch"};
    TButton btnClearResults{&pnlSearch, "btnClearResults"};
    TPanel pnlBottom{this, "pnlBottom"};
    TStatusBar StatusBar1{&pnlBottom, "StatusBar1"};
    TStringGrid grdGrid{&pnlBottom, "grdGrid"};

    TMainMenu MainMenu1;
    TMenuItem mnuFile{"mnuFile", "&File"};
    TMenuItem mniFileOpen{"mniFileOpen", "&Open...", {'O', true}};
    TMenuItem mniFileClose{"mniFileClose", "&Close", {'W', true}};
    TMenuItem N1{"N1", "-"};
    TMenuItem mniFileImport{"mniFileImport", "&Import Changes..."};
    TMenuItem mniFilePreview{"mniFilePreview", "Pre&view Changes..."};
    TMenuItem mniFileExport{"mniFileExport", "&Export Changes..."};
    TMenuItem mniFileReplace{"mniFileReplace", "&Replace DEATHS.DTA..."};
    TMenuItem N2{"N2", "-"};
    TMenuItem mniFileExit{"mniFileExit", "E&xit"};
    TMenuItem mnuEdit{"mnuEdit", "&Edit"};
    TMenuItem mniEditUndo{"mniEditUndo", "&Undo", {'Z', true}};
    TMenuItem mniEditRedo{"mniEditRedo", "&Redo", {'Y', true}};
    TMenuItem N3{"N3", "-"};
    TMenuItem mniEditReplace{"mniEditReplace", "Re&place...", {'H', true}};
    TMenuItem mniEditTrim{"mniEditTrim", "Trim and Collapse &Blanks"};
    TMenuItem mnuEditCase{"mnuEditCase", "Change &Case"};
    TMenuItem mniEditUpper{"mniEditUpper", "&UPPER CASE"};
    TMenuItem mniEditLower{"mniEditLower", "&lower case"};
    TMenuItem mniEditTitle{"mniEditTitle", "&Title Case"};
    TMenuItem mnuView{"mnuView", "&View"};
    TMenuItem mniViewSortSource{"mniViewSortSource", "Sort by &Source Text"};
    TMenuItem mniViewSortCount{"mniViewSortCount", "Sort by &Count"};
    TMenuItem mnuTools{"mnuTools", "&Tools"};
    TMenuItem mniToolsSimilar{"mniToolsSimilar", "&Similar Sources..."};
    TMenuItem mnuHelp{"mnuHelp", "&Help"};
    TMenuItem mniHelpHelp{"mniHelpHelp", "&Help", {0x70 /* F1 */, false}};
    TMenuItem mniHelpAbout{"mniHelpAbout", "&About..."};

    // --- Window state ---
    TStringListEx SourceList;
    TDeathList DeathList;
    std::string DataPath;
    bool Aborted = false;
    std::vector<bool> MatchFlags;
    bool SearchActive = false;
    int RowsShown = 0;
    // Row r of the grid (from 1) shows entry GridEntries[r - 1] of SourceList; the grid asks
    // for the texts of its rows as it paints them (GridCellText).
    std::vector<int> GridEntries;
    bool GridFilling = false;
    int LastRow = 0, LastCol = 0;
    static constexpr const char* VersionText = "v0.3";
    // The steps that changed new values, for Undo and Redo; emptied by Open, Close and Apply.
    TEditHistory History;
    // The order of the grid's rows: the list's own order, or by count (most or fewest records
    // first, ties in list order). Only the rows move; the list keeps its order. Kept across Open.
    enum class TGridOrder { List, CountDown, CountUp };
    TGridOrder GridOrder = TGridOrder::List;
    // What the Replace dialog last held; it opens with it again.
    TReplaceModel ReplaceModel;
    // Every step's values written ahead to disk while data is open, in RecoveryFolder (the
    // user's local application data; none when empty).
    TRecoveryJournal Journal;
    TSystemPath RecoveryFolder;
    // The journal's trouble has been told for the open data.
    bool JournalWarned = false;
    // The time the journal gives the steps stored now: 0 for the clock's. A restore is no typing:
    // its step keeps the time its values were typed.
    std::int64_t JournalTime = 0;

    // --- Handlers ---
    void formCreate(TControl* sender);
    void formClose(TControl* sender, TCloseAction& action);
    void FormKeyDown(TControl* sender, TKey& key, TShiftState shift);
    void mniFileOpenClick(TMenuItem* sender);
    void mniFileCloseClick(TMenuItem* sender);
    void mniFileExitClick(TMenuItem* sender);
    void mniHelpHelpClick(TMenuItem* sender);
    void mniHelpAboutClick(TMenuItem* sender);
    void mniFileImportClick(TMenuItem* sender);
    void mniFileExportClick(TMenuItem* sender);
    void mniFileReplaceClick(TMenuItem* sender);
    void mniFilePreviewClick(TMenuItem* sender);
    void mniToolsSimilarClick(TMenuItem* sender);
    void mniEditUndoClick(TMenuItem* sender);
    void mniEditRedoClick(TMenuItem* sender);
    void mniEditReplaceClick(TMenuItem* sender);
    void mniEditTrimClick(TMenuItem* sender);
    void mniEditCaseClick(TMenuItem* sender);
    void mniViewSortClick(TMenuItem* sender);
    void grdGridHeadingClick(TControl* sender, int col);
    void btnSaveClick(TControl* sender);
    void btnSearchClick(TControl* sender);
    void btnClearResultsClick(TControl* sender);
    void edtSearchForChange(TControl* sender);
    void grdGridSelectCell(TControl* sender, int col, int row, bool& canSelect);
    void grdGridGetEditMask(TControl* sender, int col, int row, std::string& mask);
    void grdGridGetEditText(TControl* sender, int col, int row, std::string& text);
    void grdGridSetEditText(TControl* sender, int col, int row, const std::string& text);

    // --- Operations ---
    void CloseData();
    // CloseData's question: an open cell editor committed, then, while the grid takes edits and
    // Apply would change a record, Yes applies, No goes on, Cancel stops. False (Aborted set)
    // when the caller must stop.
    bool SaveOrDropEdits();
    void OpenData();
    // OpenData after the picker: the folder in DataPath loaded into the editing condition (true),
    // or the no-data condition with "Open Failed." (false; Aborted is clear again, as the close
    // after a failed load leaves it).
    bool LoadFolder();
    void ExitProgram();
    void LoadDeaths();
    void SaveDeaths();
    void StoreNewValue(const std::string& name, const std::string& typed);
    bool HasUnsavedEdits() const;
    void ApplyChanges();
    void ReplaceSourceText(const std::string& oldText, const std::string& newText);
    void RunSearch(const std::string& expression);
    void ClearMatches();
    void ResetMatchFlags();
    std::string GridCellText(int col, int row) const;
    void ResetGrid();
    void FillGrid();
    void CommitCell(int col, int row);
    // The Similar Sources dialog over the rows shown; a merge in it is one undo step.
    void ShowSimilarSources();
    bool SimilarMerged(const TValueChanges& changes, int filled);
    void ExportChanges();
    // The Preview Changes dialog: what Apply Changes would write, before it runs.
    void ShowPreview();
    void ImportChanges();
    // What a move to another cell does to an open cell editor: the cell is committed (same
    // checks, same messages) and the editor closed. Every command on the values runs it first.
    void CommitEditor();
    // The one way the window changes values: every value of changes stored as one undo step,
    // the rows that show them given their values (unless the cells already show them, as a
    // typed cell does) and the Edit menu updated; or, when memory runs out, nothing stored, the
    // history as it was, the rows as the values are, and `failure` shown (a plain wording when
    // empty). False then.
    bool StoreChanges(const TValueChanges& changes, const std::string& failure = {},
                      bool showValues = true);
    // The rows that show these entries take their values as they are now; when the memory for
    // that runs out, the grid is filled again (or emptied).
    void ShowValues(const std::vector<int>& entries);
    void ShowValues(const std::vector<TValueChange>& step);
    void ShowValues(const TValueChanges& changes);
    void UpdateEditMenu();
    // The commands that cannot act in the present condition are greyed: without data all that
    // work on it; after Apply those that change values. Called by UpdateEditMenu.
    void UpdateCommandMenus();
    // Undo (or Redo) of the last step, after the commit of an open editor.
    void RunHistory(bool undo);
    // After a load: the data folder's journal taken, and values an earlier run left offered back.
    void StartJournal();
    void OfferRecovery(const TJournalRead& found, const TJournalOrigin& origin);
    // Yes to the offer: the values stored as one step, those whose text is gone kept in a file.
    void RestoreValues(const TJournalRead& found);
    // Keeps values (source text, value) that have nowhere else to go as a change list in the
    // recovery folder, named <name>-<date and time>.csv (with -2, -3, ... when that name is
    // taken): true with its path; false with its path and the message that says why not, up to
    // the file's name (the path ends it).
    bool KeepInRecoveryFolder(const std::vector<TJournalPair>& values, const std::string& name,
                              TSystemPath& path, std::string& message);
    // A step kept by the history written to the journal (the values undo put back, for undo).
    void JournalStep(const std::vector<TValueChange>& step, bool undo);
    // Shown once for each open data; the text ends with the path when one is given.
    void JournalWarning(const std::string& text, const TSystemPath& path = {});
    // A transform of the rows shown, as one undo step; the status tells the outcome.
    void TransformShownValues(const TTextTransform& transform, const std::string& command);
    // Shows the rows in this order (the View menu follows) and makes row 1 current.
    void SortGrid(TGridOrder order);
    // The sorted column's heading shows GridOrder's arrow.
    void ShowSortMark();
    // GridEntries put in GridOrder.
    void OrderGridEntries();

    // Before Apply writes: DEATHS.DTA must be the file that was loaded (else the question to
    // load it again, keeping the values), and a DEATHS.DTA.NEW written after DEATHS.DTA is
    // replaced only on the user's word. False (Aborted set, nothing written) to stop.
    bool MayWriteNewFile();
    // DEATHS.DTA loaded again as Open loads it, every value put back by the text it was typed
    // for as one undo step; values whose text is gone are kept in a change list.
    void ReloadKeepingValues();
    // Values that have no row to go to, kept as a change list in the recovery folder
    // (KeepInRecoveryFolder, the file named after `name`), and the message that names it
    // ("<n> <what> are kept in <path>.") or why it could not be written.
    void KeepUnplacedValues(const std::vector<TJournalPair>& values, const std::string& name,
                            const std::string& what);
    // DEATHS.DTA.NEW put in the place of DEATHS.DTA, the old file kept under a backup name.
    void ReplaceDeathFile();
    // After a load whose file ends in part of a record: says that those bytes are not written.
    void ReportPartRecord();

    // The About box's text, one CR LF after every line.
    static std::string AboutText();

  private:
    // BuildLayout's steps: the panel above the grid (path, Apply Changes, the search bar), the
    // grid with the status bar, the menus.
    void BuildLayout();
    void BuildTopPanel();
    void BuildGridPanel();
    void BuildMenus();
    // FillGrid's rows, from the list or the view.
    void FillRows();
    // The end of a successful load: the path, the match flags and the grid of the new data.
    void ShowLoadedData();
    void ConnectHandlers();
    // The grid's enabled state and colour go together in every condition.
    void SetGridEditable(bool on);
    // The no-data condition: nothing is open (the search box is enabled only while data is).
    bool NoData() const;
    // Flag i, false for a position the flags do not cover.
    bool MatchAt(int i) const;

    TModalSeam& modal_;
    // The last save failed while writing (not while creating the file).
    bool saveIoFailed_ = false;
    // DEATHS.DTA's size and last-write time as the last load found them, before it read.
    bool loadedStampKnown_ = false;
    std::int64_t loadedSize_ = 0, loadedTime_ = 0;
    // Bytes after the last whole record of the last load.
    int loadedTail_ = 0;
    // An Apply changed records in memory and no save of them has succeeded since.
    bool appliedUnsaved_ = false;
    // Set while the folder is loaded again by this window: its own journal is no crash's.
    bool reloading_ = false;
    // The Similar Sources dialog opens with the method and size it was last left with.
    TSimilarChoice similarChoice_;
};

} // namespace knv
