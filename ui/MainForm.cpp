// The window's layout, captions, menus and tab order, and the wiring of its handlers.
#include "ui/MainForm.h"

namespace knv {

// Layout comes first, so the properties it sets cannot set off the handlers that ConnectHandlers
// attaches afterwards.
TfrmMain::TfrmMain(TModalSeam& modal) : TForm("frmMain"), modal_(modal) {
    BuildLayout();
    ConnectHandlers();
}

TfrmMain::~TfrmMain() = default;

namespace {

void Place(TControl& c, int left, int top, int width, int height) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
}

} // namespace

void TfrmMain::BuildLayout() {
    SetCaption("KNV Source Editor");
    ClientWidth = 618;
    ClientHeight = 528;
    StartMaximized = true;
    // With this on, PreviewKey offers OnKeyDown the keys that no menu shortcut took, before the
    // focused control gets them.
    KeyPreview = true;
    Color = clBtnFace;
    Font = TFont{"Tahoma", 8, false, clBlack};
    BuildTopPanel();
    BuildGridPanel();

    // Tab order: the grid, the search box, Search, Clear Results, Apply Changes.
    grdGrid.TabOrder = 0;
    // The numbers run across the whole form, not per panel. EffectiveTabOrder ranks a container
    // without a number of its own by the lowest one inside it: one that holds 1, 2 and 3 ranks as
    // 1.
    edtSearchFor.TabOrder = 1;
    btnSearch.TabOrder = 2;
    btnClearResults.TabOrder = 3;
    btnSave.TabOrder = 4;

    BuildMenus();
}

void TfrmMain::BuildTopPanel() {
    pnlTop.Align = TAlign::alTop;
    pnlTop.Height = 106;

    Label1.Left = 16;
    Label1.Top = 7;
    Label1.Font.Bold = true;
    Label1.SetCaption("Path to KNV Data :");

    lblPath.Left = 121;
    lblPath.Top = 7;
    lblPath.Font.Size = 9;
    lblPath.Font.Color = clBlue;

    Place(btnSave, 16, 30, 89, 25);
    // The ampersand marks the mnemonic: Alt+A reaches the button through IsDialogMessageA in
    // Route.
    btnSave.SetCaption("&Apply Changes");

    pnlSearch.Align = TAlign::alBottom;
    pnlSearch.Height = 41;

    Place(edtSearchFor, 72, 10, 433, 21);
    edtSearchFor.SetLabelCaption("&Search For:");
    Place(btnSearch, 536, 9, 75, 25);
    btnSearch.SetCaption("Search");
    Place(btnClearResults, 632, 9, 75, 25);
    btnClearResults.SetCaption("Clear Results");
}

void TfrmMain::BuildGridPanel() {
    pnlBottom.Align = TAlign::alClient;

    StatusBar1.Align = TAlign::alBottom;
    StatusBar1.Height = 19;

    grdGrid.Align = TAlign::alClient;
    grdGrid.AccessibleName = "Sources";
    grdGrid.SetColCount(kGridColumns);
    // The count includes the fixed heading row set below, so 22 rows leave 21 for data, numbered 1
    // to 21. The row test in CellPadded relies on row 0 being the heading.
    grdGrid.SetRowCount(22);
    grdGrid.SetFixedCols(1);
    grdGrid.SetFixedRows(1);
    grdGrid.SetDefaultRowHeight(17);
    // Options start from their defaults, so the assignments below must follow this line or they
    // would be lost.
    grdGrid.Options = TGridOptions{};
    grdGrid.Options.RangeSelect = true;
    grdGrid.Options.ColSizing = true;
    grdGrid.Options.Editing = true;
    grdGrid.Options.AlwaysShowEditor = false;
    // Only New Value takes typed text: the other cells are read-only to assistive technology.
    grdGrid.CellEditable = [](int col, int) { return col == kNewValueCol; };
    // A stored new value is padded with blanks to its full length.
    grdGrid.CellPadded = [](int col, int row) { return col == kNewValueCol && row >= 1; };
    ShowSortMark();
}

// The lists hold pointers to items that are members of the form. Their order is also a contract:
// SyncMenuStates and SyncItems match list index to menu position, so a list must not be reordered
// once the bar is built.
void TfrmMain::BuildMenus() {
    mnuFile.Items = {&mniFileOpen,   &mniFileClose,   &N1, &mniFileImport, &mniFilePreview,
                     &mniFileExport, &mniFileReplace, &N2, &mniFileExit};
    mnuTools.Items = {&mniToolsSimilar};
    mnuHelp.Items = {&mniHelpHelp, &mniHelpAbout};
    mnuEdit.Items = {&mniEditUndo, &mniEditRedo, &N3, &mniEditReplace, &mniEditTrim, &mnuEditCase};
    // Filling an item's own list makes it a sub-menu: AddItems then gives mnuEditCase no command
    // id and only its three entries get one.
    mnuEditCase.Items = {&mniEditUpper, &mniEditLower, &mniEditTitle};
    // Setting the flag is enough at this point: AddItems reads it when the bar is built, and
    // SyncMenuStates copies later changes to the window's menu.
    mniEditUndo.Enabled = false;
    mniEditRedo.Enabled = false;
    // Nothing is open yet: the commands on the data are greyed until an open succeeds.
    for (TMenuItem* m : {&mniFileImport, &mniFilePreview, &mniFileExport, &mniFileReplace,
                         &mniEditReplace, &mniEditTrim, &mnuEditCase, &mniEditUpper, &mniEditLower,
                         &mniEditTitle, &mniViewSortSource, &mniViewSortCount, &mniToolsSimilar})
        m->Enabled = false;
    mnuView.Items = {&mniViewSortSource, &mniViewSortCount};
    // RadioItem only changes the mark from a tick to a dot. AddItems and SyncItems copy each
    // Checked flag as it stands, so code that changes the sort must leave exactly one of the two
    // set.
    mniViewSortSource.RadioItem = mniViewSortCount.RadioItem = true;
    mniViewSortSource.Checked = true;
    MainMenu1.Items = {&mnuFile, &mnuEdit, &mnuView, &mnuTools, &mnuHelp};
    // PreviewKey looks for shortcuts through this pointer; while it is null no menu shortcut runs.
    Menu = &MainMenu1;
}

// Every lambda captures this, so the handlers hold only while the form lives at the same address.
// Arguments taken by plain reference carry an answer back to the caller and must be passed on as
// references, not copies.
void TfrmMain::ConnectHandlers() {
    OnCreate = [this](TControl* s) { formCreate(s); };
    OnClose = [this](TControl* s, TCloseAction& a) { formClose(s, a); };
    // The key goes by reference because a handler that sets it to 0 uses it up: PreviewKey then
    // drops the message, and any other value replaces the key that is routed on.
    OnKeyDown = [this](TControl* s, TKey& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    mniFileOpen.OnClick = [this](TMenuItem* s) { mniFileOpenClick(s); };
    mniFileClose.OnClick = [this](TMenuItem* s) { mniFileCloseClick(s); };
    mniFileExit.OnClick = [this](TMenuItem* s) { mniFileExitClick(s); };
    mniHelpHelp.OnClick = [this](TMenuItem* s) { mniHelpHelpClick(s); };
    mniHelpAbout.OnClick = [this](TMenuItem* s) { mniHelpAboutClick(s); };
    mniFileImport.OnClick = [this](TMenuItem* s) { mniFileImportClick(s); };
    mniFileExport.OnClick = [this](TMenuItem* s) { mniFileExportClick(s); };
    mniFileReplace.OnClick = [this](TMenuItem* s) { mniFileReplaceClick(s); };
    mniFilePreview.OnClick = [this](TMenuItem* s) { mniFilePreviewClick(s); };
    mniEditUndo.OnClick = [this](TMenuItem* s) { mniEditUndoClick(s); };
    mniEditRedo.OnClick = [this](TMenuItem* s) { mniEditRedoClick(s); };
    mniEditReplace.OnClick = [this](TMenuItem* s) { mniEditReplaceClick(s); };
    mniEditTrim.OnClick = [this](TMenuItem* s) { mniEditTrimClick(s); };
    // The three case commands share one handler, and the sort commands below share another; the
    // sender passed along is all that tells the items apart.
    for (TMenuItem* m : {&mniEditUpper, &mniEditLower, &mniEditTitle})
        m->OnClick = [this](TMenuItem* s) { mniEditCaseClick(s); };
    for (TMenuItem* m : {&mniViewSortSource, &mniViewSortCount})
        m->OnClick = [this](TMenuItem* s) { mniViewSortClick(s); };
    grdGrid.OnHeadingClick = [this](TControl* s, int c) { grdGridHeadingClick(s, c); };
    mniToolsSimilar.OnClick = [this](TMenuItem* s) { mniToolsSimilarClick(s); };
    btnSave.OnClick = [this](TControl* s) { btnSaveClick(s); };
    btnSearch.OnClick = [this](TControl* s) { btnSearchClick(s); };
    btnClearResults.OnClick = [this](TControl* s) { btnClearResultsClick(s); };
    edtSearchFor.OnChange = [this](TControl* s) { edtSearchForChange(s); };
    // The last argument of this and the next two handlers is filled in for the grid: whether the
    // cell may be selected, its edit mask and its edit text. OnSetEditText goes the other way and
    // gets the text as const.
    grdGrid.OnSelectCell = [this](TControl* s, int c, int r, bool& ok) {
        grdGridSelectCell(s, c, r, ok);
    };
    grdGrid.OnGetEditMask = [this](TControl* s, int c, int r, std::string& m) {
        grdGridGetEditMask(s, c, r, m);
    };
    grdGrid.OnGetEditText = [this](TControl* s, int c, int r, std::string& t) {
        grdGridGetEditText(s, c, r, t);
    };
    grdGrid.OnSetEditText = [this](TControl* s, int c, int r, const std::string& t) {
        grdGridSetEditText(s, c, r, t);
    };
}

// Locks or unlocks the grid as a whole, not just the New Value column, and shows the state by
// colour: silver when locked, the normal window colour otherwise.
void TfrmMain::SetGridEditable(bool on) {
    // A locked grid keeps no editor: its focused edit window would still take typed text.
    if (!on) grdGrid.HideEditor();
    grdGrid.SetEnabled(on);
    grdGrid.SetColor(on ? clWindow : clSilver);
}

} // namespace knv
