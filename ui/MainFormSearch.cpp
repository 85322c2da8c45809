// The search filter: match flags, Search, Clear Results and the search box's button roles.
#include "data/SourceEdits.h"
#include "search/SearchMatch.h"
#include "ui/BusyCursor.h"
#include "ui/MainForm.h"

namespace knv {

// A search marks matching entries in MatchFlags, indexed as SourceList is, and FillGrid then lists
// just the marked ones, asking MatchAt while SearchActive is set. Flags and SearchActive must both
// be settled before FillGrid runs. Clearing resets both and refills the grid from the whole list.
void TfrmMain::ResetMatchFlags() {
    const int count = SourceList.Count();
    for (int i = 0; i < count && i < static_cast<int>(MatchFlags.size()); ++i)
        MatchFlags[static_cast<std::size_t>(i)] = false;
}

// An index beyond the flags counts as no match, so a filtered grid leaves that entry out.
bool TfrmMain::MatchAt(int i) const {
    return i >= 0 && i < static_cast<int>(MatchFlags.size()) &&
           MatchFlags[static_cast<std::size_t>(i)];
}

void TfrmMain::ClearMatches() {
    ResetMatchFlags();
}

void TfrmMain::RunSearch(const std::string& expression) {
    ClearMatches();
    const int count = SourceList.Count();
    for (int i = 0; i < count && i < static_cast<int>(MatchFlags.size()); ++i)
        if (MatchesSearch(expression, SourceList.Strings(i), false) == 1)
            MatchFlags[static_cast<std::size_t>(i)] = true;
}

void TfrmMain::btnSearchClick(TControl*) {
    StatusBar1.SetSimpleText("Searching...");
    TBusyCursor busy;
    RunSearch(edtSearchFor.Text());
    btnClearResults.SetEnabled(true);
    btnSearch.SetEnabled(true);
    SearchActive = true;
    FillGrid();
}

void TfrmMain::btnClearResultsClick(TControl*) {
    TBusyCursor busy;
    ClearMatches();
    btnClearResults.SetEnabled(false);
    btnSearch.SetEnabled(true);
    SearchActive = false;
    FillGrid();
    edtSearchFor.SetFocus();
    edtSearchFor.SelectAll();
}

// Typing changes button roles only: the grid keeps its rows until Search or Clear Results runs.
void TfrmMain::edtSearchForChange(TControl*) {
    const std::string& t = edtSearchFor.Text();
    const bool blank = TrimControls(t).empty();
    btnSearch.SetEnabled(!blank);
    btnSearch.SetDefault(!blank);
    btnClearResults.SetCancel(!blank);
}

} // namespace knv
