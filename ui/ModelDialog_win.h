// The one way the window's own dialogs are built on Windows: a dialog class over its model
// (ui/*Model.h), shown modally from an in-memory template over the main window, centred over it
// as it opens, its control ids numbered from kFirstItemId, and its messages handed to the
// dialog's own members.
#pragma once

#include "toolkit/win32/DialogTemplate.h"
#include "toolkit/win32/Handles.h"
#include "ui/MainForm.h"

#include <windows.h>

namespace knv {

// Control ids start above the system's own (IDOK, IDCANCEL, ...); -1 is a label no code reads.
constexpr int kFirstItemId = 100;

// TDialog derives from TModelDialog<TDialog, TModel> and has
//   static win32::TDialogTemplate Template();
//   INT_PTR OnInit();   // what WM_INITDIALOG returns (TRUE: the system places the focus)
//   INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l);   // every later message
template <class TDialog, class TModel> class TModelDialog {
  public:
    // Shows a dialog over the model until it ends.
    static void Show(TfrmMain& owner, TModel& model) {
        TDialog dialog(model);
        win32::RunModalDialog(win32::HandleOf(owner), TDialog::Template(),
                              [&](HWND dlg, UINT msg, WPARAM w, LPARAM l) {
                                  return dialog.Dispatch(dlg, msg, w, l);
                              });
    }

  protected:
    explicit TModelDialog(TModel& model) : model_(model) {}
    HWND Item(int id) const { return GetDlgItem(dlg_, id); }

    TModel& model_;
    HWND dlg_ = nullptr;

  private:
    INT_PTR Dispatch(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
        auto& self = static_cast<TDialog&>(*this);
        if (msg != WM_INITDIALOG) return dlg_ ? self.OnMessage(msg, w, l) : FALSE;
        dlg_ = dlg;
        win32::CentreOverOwner(dlg_);
        return self.OnInit();
    }
};

} // namespace knv
