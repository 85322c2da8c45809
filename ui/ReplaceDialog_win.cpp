// The Replace dialog of the real program, built from an in-memory template: the two edits, the
// two check boxes, Replace All (the default button: Enter presses it) and Close (Esc). It keeps
// the model in step with what the user enters; Replace All runs the model's action and the
// dialog stays open.
#include "toolkit/win32/DialogTemplate.h"
#include "toolkit/win32/Handles.h"
#include "ui/MainForm.h"
#include "ui/ReplaceDialog.h"

#include <vector>

namespace knv {

namespace {

constexpr int kFind = 1001, kWith = 1002, kMatchCase = 1003, kWholeWords = 1004, kReplaceAll = 1005;

std::string ItemText(HWND dlg, int id) {
    HWND h = GetDlgItem(dlg, id);
    const int n = GetWindowTextLengthA(h);
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    GetWindowTextA(h, buf.data(), n + 1);
    return std::string(buf.data());
}

win32::TDialogTemplate ReplaceTemplate() {
    using win32::TDialogItem;
    win32::TDialogTemplate t("Replace", 262, 76,
                             DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Add(TDialogItem{"STATIC", "Fi&nd what:", SS_LEFT, 7, 9, 52, 8, -1});
    t.Add(TDialogItem{"EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 62, 7, 128, 12, kFind});
    t.Add(TDialogItem{"STATIC", "Re&place with:", SS_LEFT, 7, 26, 52, 8, -1});
    t.Add(TDialogItem{"EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 62, 24, 128, 12, kWith});
    t.Add(TDialogItem{"BUTTON", "Match &case", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 44, 120, 10,
                      kMatchCase});
    t.Add(TDialogItem{"BUTTON", "&Whole words only", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 58, 120, 10,
                      kWholeWords});
    t.Add(TDialogItem{"BUTTON", "Replace &All", BS_DEFPUSHBUTTON | WS_TABSTOP, 198, 7, 57, 14,
                      kReplaceAll});
    t.Add(TDialogItem{"BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP, 198, 24, 57, 14, IDCANCEL});
    return t;
}

} // namespace

void RunReplaceDialog(TfrmMain& owner, TReplaceModel& model) {
    bool loading = false;
    const auto sync = [&](HWND dlg) {
        EnableWindow(GetDlgItem(dlg, kReplaceAll), model.CanReplaceAll());
    };
    win32::RunModalDialog(
        win32::HandleOf(owner), ReplaceTemplate(),
        [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> INT_PTR {
            switch (msg) {
            case WM_INITDIALOG:
                loading = true;
                SetDlgItemTextA(dlg, kFind, model.FindWhat.c_str());
                SetDlgItemTextA(dlg, kWith, model.ReplaceWith.c_str());
                CheckDlgButton(dlg, kMatchCase, model.MatchCase ? BST_CHECKED : BST_UNCHECKED);
                CheckDlgButton(dlg, kWholeWords, model.WholeWords ? BST_CHECKED : BST_UNCHECKED);
                loading = false;
                sync(dlg);
                // The focus starts in Find what, its text selected.
                SetFocus(GetDlgItem(dlg, kFind));
                SendDlgItemMessageA(dlg, kFind, EM_SETSEL, 0, -1);
                return FALSE;
            case WM_COMMAND: {
                const int id = LOWORD(w), code = HIWORD(w);
                if ((id == kFind || id == kWith) && code == EN_CHANGE && !loading) {
                    (id == kFind ? model.FindWhat : model.ReplaceWith) = ItemText(dlg, id);
                    sync(dlg);
                } else if (id == kMatchCase || id == kWholeWords) {
                    const bool on = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
                    (id == kMatchCase ? model.MatchCase : model.WholeWords) = on;
                } else if (id == kReplaceAll || id == IDOK) {
                    model.ReplaceAll();
                } else if (id == IDCANCEL) {
                    EndDialog(dlg, IDCANCEL);
                }
                return TRUE;
            }
            default:
                return FALSE;
            }
        });
}

} // namespace knv
