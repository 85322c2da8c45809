// The Replace dialog of the real program, built from an in-memory template: the two edits, the
// two check boxes, Replace All (the default button: Enter presses it) and Close (Esc). It keeps
// the model in step with what the user enters; Replace All runs the model's action and the
// dialog stays open.
#include "ui/ReplaceDialog_win.h"

#include "toolkit/win32/WindowText.h"
#include "ui/ModelDialog_win.h"
#include "ui/ReplaceModel.h"

#include <windows.h>

namespace knv {

namespace {

enum : int { IdFind = kFirstItemId, IdWith, IdMatchCase, IdWholeWords, IdReplaceAll };

class TReplaceDialog : public TModelDialog<TReplaceDialog, TReplaceModel> {
  public:
    explicit TReplaceDialog(TReplaceModel& model) : TModelDialog(model) {}

    static win32::TDialogTemplate Template() {
        win32::TDialogTemplate t("Replace", 262, 76);
        const DWORD tab = WS_TABSTOP;
        t.Add({"STATIC", "Fi&nd what:", SS_LEFT, 7, 9, 52, 8, -1})
            .Add({"EDIT", "", ES_AUTOHSCROLL | WS_BORDER | tab, 62, 7, 128, 12, IdFind})
            .Add({"STATIC", "Re&place with:", SS_LEFT, 7, 26, 52, 8, -1})
            .Add({"EDIT", "", ES_AUTOHSCROLL | WS_BORDER | tab, 62, 24, 128, 12, IdWith})
            .Add({"BUTTON", "Match &case", BS_AUTOCHECKBOX | tab, 7, 44, 120, 10, IdMatchCase})
            .Add({"BUTTON", "&Whole words only", BS_AUTOCHECKBOX | tab, 7, 58, 120, 10,
                  IdWholeWords})
            .Add({"BUTTON", "Replace &All", BS_DEFPUSHBUTTON | tab, 198, 7, 57, 14, IdReplaceAll})
            .Add({"BUTTON", "Close", BS_PUSHBUTTON | tab, 198, 24, 57, 14, IDCANCEL});
        return t;
    }

    INT_PTR OnInit() {
        loading_ = true;
        SetWindowTextA(Item(IdFind), model_.FindWhat.c_str());
        SetWindowTextA(Item(IdWith), model_.ReplaceWith.c_str());
        CheckDlgButton(dlg_, IdMatchCase, model_.MatchCase ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg_, IdWholeWords, model_.WholeWords ? BST_CHECKED : BST_UNCHECKED);
        loading_ = false;
        ShowControls();
        // The focus starts in Find what, its text selected.
        SetFocus(Item(IdFind));
        SendMessageA(Item(IdFind), EM_SETSEL, 0, -1);
        return FALSE; // the focus is placed
    }

    INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM) {
        if (msg != WM_COMMAND) return FALSE;
        OnCommand(LOWORD(w), HIWORD(w));
        return TRUE;
    }

  private:
    void ShowControls() { EnableWindow(Item(IdReplaceAll), model_.CanReplaceAll()); }

    void OnCommand(int id, int code) {
        if ((id == IdFind || id == IdWith) && code == EN_CHANGE && !loading_) {
            (id == IdFind ? model_.FindWhat : model_.ReplaceWith) = win32::WindowText(Item(id));
            ShowControls();
        } else if (id == IdMatchCase || id == IdWholeWords) {
            const bool on = IsDlgButtonChecked(dlg_, id) == BST_CHECKED;
            (id == IdMatchCase ? model_.MatchCase : model_.WholeWords) = on;
        } else if (id == IdReplaceAll || id == IDOK) {
            model_.ReplaceAll();
        } else if (id == IDCANCEL) {
            EndDialog(dlg_, IDCANCEL);
        }
    }

    bool loading_ = false;
};

} // namespace

void ShowReplaceDialog(TfrmMain& owner, TReplaceModel& model) {
    TReplaceDialog::Show(owner, model);
}

} // namespace knv
