// Dialogs at their monitor's scaling. The dialog manager's own rescaling (Windows 10 1703 on) is
// turned off, so that every system and every dialog follows WM_DPICHANGED in one way: the place
// the system suggests, each control's place and size and the font scaled, and the list views'
// columns with them.
#pragma once

#include <windows.h>

namespace knv::win32 {

// At WM_INITDIALOG: notes the dialog's scaling and takes its changes over from the system.
void TakeDialogDpi(HWND dlg);
// The scaling the dialog is laid out for now.
int DialogDpi(HWND dlg);
// At WM_NCDESTROY.
void ForgetDialogDpi(HWND dlg);
// At WM_DPICHANGED, after the dialog's own handler has seen it.
void FollowDialogDpi(HWND dlg, int dpi, const RECT& suggested);

} // namespace knv::win32
