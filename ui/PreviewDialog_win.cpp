// The Preview Changes dialog on Windows, built from an in-memory template. The rows are a
// standard virtual list view (report view, owner data): the control asks for the texts of the rows
// it paints, so a preview of 100,000 rows shows at once and screen readers read it as any list.
#include "ui/PreviewDialog_win.h"

#include "ui/ModelDialog_win.h"
#include "ui/PreviewModel.h"

#include <commctrl.h>
#include <windows.h>

namespace knv {

namespace {

enum : int { IdSummary = kFirstItemId, IdRows, IdApply };

class TPreviewDialog : public TModelDialog<TPreviewDialog, TPreviewModel> {
  public:
    explicit TPreviewDialog(TPreviewModel& model) : TModelDialog(model) {}

    static win32::TDialogTemplate Template() {
        win32::TDialogTemplate t("Preview Changes", 420, 250);
        const DWORD tab = WS_TABSTOP;
        t.Add({"STATIC", "", SS_LEFT | SS_NOPREFIX, 7, 7, 406, 9, IdSummary})
            .Add(win32::ReportListItem(7, 19, 406, 202, IdRows))
            .Add({"BUTTON", "&Apply Changes", tab | BS_PUSHBUTTON, 7, 229, 70, 14, IdApply})
            .Add({"BUTTON", "&Close", tab | BS_DEFPUSHBUTTON, 353, 229, 60, 14, IDCANCEL});
        return t;
    }

    INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l) {
        switch (msg) {
        case WM_COMMAND:
            return OnCommand(LOWORD(w));
        case WM_NOTIFY: {
            auto* n = reinterpret_cast<NMHDR*>(l);
            if (n->idFrom != IdRows || n->code != LVN_GETDISPINFOA) return FALSE;
            DisplayInfo(reinterpret_cast<NMLVDISPINFOA*>(n)->item);
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

    INT_PTR OnInit() {
        SetWindowTextA(Item(IdSummary), model_.Summary().c_str());

        HWND list = Item(IdRows);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        const int widths[TPreviewModel::ColumnCount] = {220, 60, 220, 150};
        const int formats[TPreviewModel::ColumnCount] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT,
                                                         LVCFMT_LEFT};
        std::vector<win32::TListColumn> cols;
        for (int c = 0; c < TPreviewModel::ColumnCount; ++c)
            cols.push_back({TPreviewModel::ColumnTitle(c), widths[c], formats[c]});
        win32::AddListColumns(list, cols);
        ListView_SetItemCountEx(list, model_.RowCount(), 0);
        if (model_.RowCount() > 0)
            ListView_SetItemState(list, 0, LVIS_FOCUSED | LVIS_SELECTED,
                                  LVIS_FOCUSED | LVIS_SELECTED);
        // Nothing to apply from here when the window takes no changes.
        EnableWindow(Item(IdApply), model_.CanApply());
        return TRUE;
    }

  private:
    INT_PTR OnCommand(int id) {
        switch (id) {
        case IdApply:
            // Apply runs while the dialog still shows: its messages and hourglass belong over it.
            if (model_.Apply()) EndDialog(dlg_, IdApply);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg_, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }

    void DisplayInfo(LVITEMA& item) {
        if (item.iItem < 0 || item.iItem >= model_.RowCount()) return;
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            lstrcpynA(item.pszText, model_.CellText(item.iItem, item.iSubItem).c_str(),
                      item.cchTextMax);
    }
};

} // namespace

void ShowPreviewDialog(TfrmMain& owner, TPreviewModel& model) {
    TPreviewDialog::Show(owner, model);
}

} // namespace knv
