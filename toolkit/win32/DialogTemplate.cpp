// The in-memory template is the documented layout: DLGTEMPLATE, then the menu, class and title
// arrays, the font, and each DLGITEMTEMPLATE on a DWORD boundary with its class, text and an
// empty creation-data block.
#include "toolkit/win32/DialogTemplate.h"

#include "toolkit/win32/Guard.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace knv::win32 {

namespace {

class TWords {
  public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    // A zero-terminated UTF-16 string widened from the ANSI code page.
    void Text(const std::string& s) {
        if (!s.empty()) {
            const int n =
                MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
            if (n <= 0) throw std::runtime_error("a dialog text cannot be converted");
            std::vector<wchar_t> w(static_cast<std::size_t>(n));
            MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
            for (wchar_t c : w)
                Word(static_cast<WORD>(c));
        }
        Word(0);
    }
    void AlignDword() {
        if (words_.size() % 2) Word(0);
    }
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

INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    auto* handler = reinterpret_cast<TDialogHandler*>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        handler = reinterpret_cast<TDialogHandler*>(l);
        SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(handler));
    }
    if (!handler) return FALSE;
    if (msg == WM_NCDESTROY) SetWindowLongPtrA(dlg, DWLP_USER, 0);
    return Guarded<INT_PTR>(TRUE, [&] { return (*handler)(dlg, msg, w, l); });
}

} // namespace

TDialogTemplate::TDialogTemplate(std::string caption, int cx, int cy, DWORD style, std::string font,
                                 int pointSize)
    : caption_(std::move(caption)), font_(std::move(font)), cx_(cx), cy_(cy), pointSize_(pointSize),
      style_(style | DS_SETFONT) {}

TDialogTemplate& TDialogTemplate::Add(TDialogItem item) {
    items_.push_back(std::move(item));
    return *this;
}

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

INT_PTR RunModalDialog(HWND owner, const TDialogTemplate& tmpl, TDialogHandler handler) {
    const std::vector<DWORD> bytes = tmpl.Build();
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                   reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner,
                                   DialogProc, reinterpret_cast<LPARAM>(&handler));
}

} // namespace knv::win32
