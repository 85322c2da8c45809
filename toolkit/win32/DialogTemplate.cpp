// The in-memory template is the documented layout: DLGTEMPLATE, then the menu, class and title
// arrays, the font, and each DLGITEMTEMPLATE on a DWORD boundary with its class, text and an
// empty creation-data block.
#include "toolkit/win32/DialogTemplate.h"

#include "toolkit/win32/DialogDpi.h"
#include "toolkit/win32/Gdi.h"
#include "toolkit/win32/Guard.h"
#include "toolkit/win32/WindowText.h"

#include <commctrl.h>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace knv::win32 {

namespace {

// Collects the template as 16-bit words. Each field is one or two words long, so the parity of the
// word count is enough to tell whether the next field falls on a DWORD boundary.
class TWords {
  public:
    void Word(WORD w) { words_.push_back(w); }
    // The low word goes first, which is how a DWORD lies in memory on Windows.
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    // A zero-terminated UTF-16 string widened from the ANSI code page.
    void Text(const std::string& s) {
        if (!s.empty()) {
            const std::wstring w = Widen(s);
            // An empty result for a text that is not empty means the conversion failed; without
            // the check the dialog would silently show no text.
            if (w.empty()) throw std::runtime_error("a dialog text cannot be converted");
            for (wchar_t c : w)
                Word(static_cast<WORD>(c));
        }
        Word(0);
    }
    void AlignDword() {
        // Three words are 6 bytes, so one zero word brings the next field to offset 8.
        if (words_.size() % 2) Word(0);
    }
    // Returned as DWORDs so that the buffer itself starts on a DWORD boundary; the padding inside
    // counts from its start. Aligning first makes the word count even, so the halved size loses
    // nothing.
    std::vector<DWORD> Take() {
        AlignDword();
        std::vector<DWORD> out(words_.size() / 2);
        std::memcpy(out.data(), words_.data(), words_.size() * sizeof(WORD));
        return out;
    }

  private:
    std::vector<WORD> words_;
};

short Short(int v) {
    return static_cast<short>(v);
}

// The handler's address arrives with WM_INITDIALOG and is kept in the dialog's DWLP_USER slot.
// Messages sent earlier, such as WM_SETFONT, find no handler and get the default treatment.
INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    auto* handler = reinterpret_cast<TDialogHandler*>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        handler = reinterpret_cast<TDialogHandler*>(l);
        SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(handler));
        TakeDialogDpi(dlg);
    }
    if (!handler) return FALSE;
    // The slot is cleared before the last call, but the local pointer still lets the handler see
    // this message.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        ForgetDialogDpi(dlg);
    }
    const INT_PTR r = Guarded<INT_PTR>(TRUE, [&] { return (*handler)(dlg, msg, w, l); });
    // The handler has seen the old scaling go (and kept what it lays out from); then the dialog
    // follows the new one.
    if (msg == WM_DPICHANGED)
        Guarded(0, [&] { return FollowDialogDpi(dlg, LOWORD(w), *reinterpret_cast<RECT*>(l)), 0; });
    return msg == WM_DPICHANGED ? TRUE : r;
}

} // namespace

// DS_SETFONT is forced because Build always writes a point size and font name; without the flag
// the system would take them for the start of the items.
TDialogTemplate::TDialogTemplate(std::string caption, int cx, int cy, DWORD style, std::string font,
                                 int pointSize)
    : caption_(std::move(caption)), font_(std::move(font)), cx_(cx), cy_(cy), pointSize_(pointSize),
      style_(style | DS_SETFONT) {}

TDialogTemplate& TDialogTemplate::Add(TDialogItem item) {
    items_.push_back(std::move(item));
    return *this;
}

// The order and width of the fields are fixed by the system's format, so none can be left out,
// even when zero.
std::vector<DWORD> TDialogTemplate::Build() const {
    TWords t;
    t.Dword(style_);
    t.Dword(0); // extended style
    t.Word(static_cast<WORD>(items_.size()));
    t.Word(0); // x, y: the owner's handler places the dialog
    t.Word(0);
    t.Word(static_cast<WORD>(Short(cx_)));
    t.Word(static_cast<WORD>(Short(cy_)));
    t.Word(0); // no menu
    t.Word(0); // the predefined dialog class
    t.Text(caption_);
    t.Word(static_cast<WORD>(pointSize_));
    t.Text(font_);
    for (const TDialogItem& item : items_) {
        // Texts vary in length, so the previous item may end on an odd word.
        t.AlignDword();
        t.Dword(item.style | WS_CHILD | WS_VISIBLE);
        t.Dword(item.exStyle);
        t.Word(static_cast<WORD>(Short(item.x)));
        t.Word(static_cast<WORD>(Short(item.y)));
        t.Word(static_cast<WORD>(Short(item.cx)));
        t.Word(static_cast<WORD>(Short(item.cy)));
        t.Word(static_cast<WORD>(item.id));
        t.Text(item.className);
        t.Text(item.text);
        t.Word(0); // no creation data
    }
    return t.Take();
}

// The call returns only once the dialog has ended, which is why the handler can be passed by the
// address of a parameter. The handler ends the dialog with EndDialog, whose value is returned
// here.
INT_PTR RunModalDialog(HWND owner, const TDialogTemplate& tmpl, TDialogHandler handler) {
    const std::vector<DWORD> bytes = tmpl.Build();
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                   reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner,
                                   DialogProc, reinterpret_cast<LPARAM>(&handler));
}

// With LVS_OWNERDATA the list stores no rows: the dialog's handler has to set the item count and
// supply the texts when the list asks for them.
TDialogItem ReportListItem(int x, int y, int cx, int cy, int id) {
    return {WC_LISTVIEWA,
            "",
            WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
            x,
            y,
            cx,
            cy,
            id};
}

// Without an owner the work area of the primary screen is used. For an owner from 100 to 900 and a
// dialog 300 wide, the left edge is 100 + (800 - 300) / 2 = 350.
void CentreOverOwner(HWND dlg) {
    const HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(dlg, GWLP_HWNDPARENT));
    RECT o{}, r{};
    if (owner)
        GetWindowRect(owner, &o);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &o, 0);
    GetWindowRect(dlg, &r);
    SetWindowPos(dlg, nullptr, o.left + ((o.right - o.left) - (r.right - r.left)) / 2,
                 o.top + ((o.bottom - o.top) - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

void AddListColumns(HWND list, const std::vector<TListColumn>& columns) {
    // The scaling noted for the dialog is used, since FollowDialogDpi later scales the columns
    // from that same value.
    const int dpi = DialogDpi(GetAncestor(list, GA_ROOT));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        col.fmt = columns[c].format;
        col.cx = Scale(columns[c].width, dpi);
        // The structure also serves for reading columns, so its text pointer is not const;
        // inserting only reads the title.
        col.pszText = const_cast<char*>(columns[c].title);
        col.iSubItem = static_cast<int>(c);
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
    }
}

} // namespace knv::win32
