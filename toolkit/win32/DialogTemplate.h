// Dialogs built in memory: a dialog template (DLGTEMPLATE and its items) assembled from a list
// of controls, and a modal run that hands the dialog's messages to a callback. Texts are ANSI
// bytes of the system code page; the template's UTF-16 strings are made from them, and the
// dialog itself is an ANSI window like every other window of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <windows.h>

namespace knv::win32 {

// One control of a dialog: its window class ("BUTTON", "EDIT", "STATIC", "COMBOBOX",
// WC_LISTVIEWA, ...), its text, styles, place in dialog units and control id.
struct TDialogItem {
    std::string className;
    std::string text;
    DWORD style = 0; // WS_CHILD | WS_VISIBLE are always added
    int x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    DWORD exStyle = 0;
};

// A list view that shows its rows in columns, asks the dialog for their texts (LVS_OWNERDATA)
// and keeps one selected row in view while the focus is elsewhere.
TDialogItem ReportListItem(int x, int y, int cx, int cy, int id);

class TDialogTemplate {
  public:
    // A dialog of cx by cy dialog units captioned `caption`, in the given font. The default
    // style is a modal frame with a caption and a system menu; DS_SETFONT is always added.
    TDialogTemplate(std::string caption, int cx, int cy,
                    DWORD style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                    std::string font = "MS Shell Dlg", int pointSize = 8);
    TDialogTemplate& Add(TDialogItem item);
    const std::vector<TDialogItem>& Items() const { return items_; }
    // The template's bytes (DWORD-aligned), as DialogBoxIndirectParam takes them.
    std::vector<DWORD> Build() const;

  private:
    std::string caption_, font_;
    int cx_, cy_, pointSize_;
    DWORD style_;
    std::vector<TDialogItem> items_;
};

// The dialog's messages: the return value is what a dialog procedure returns (TRUE when the
// message was handled; for WM_INITDIALOG, TRUE lets the system focus the first tab stop). A
// handler's exception is shown in a message box and the message counts as handled.
using TDialogHandler = std::function<INT_PTR(HWND dlg, UINT msg, WPARAM w, LPARAM l)>;

// Shows the dialog modally over owner until the handler calls EndDialog; returns EndDialog's
// value, or -1 when the dialog could not be created.
INT_PTR RunModalDialog(HWND owner, const TDialogTemplate& tmpl, TDialogHandler handler);

// Centres the dialog over its owner window, or over the work area when it has none.
void CentreOverOwner(HWND dlg);

// A report column of a list view: its title, width in pixels at 96 dpi (shown scaled to the
// list's scaling) and alignment (LVCFMT_LEFT, ...).
struct TListColumn {
    const char* title;
    int width;
    int format;
};
// Adds the columns to the list view, in order.
void AddListColumns(HWND list, const std::vector<TListColumn>& columns);

} // namespace knv::win32
