// Key routing: what a standard dialog does for Tab, Enter, Esc and mnemonics, with the menu's
// shortcuts and the form's key preview ahead of it.
#include "toolkit/win32/MessageLoop.h"

#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Guard.h"

namespace knv::win32 {

namespace {
TShiftState CurrentShift() {
    return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

// An EDIT control has the focus: the search box or the grid's cell editor.
bool FocusInEditBox() {
    char cls[16] = "";
    HWND focus = GetFocus();
    return focus && GetClassNameA(focus, cls, sizeof cls) > 0 && lstrcmpiA(cls, "Edit") == 0;
}

// Menu shortcut and key preview; true when the key was used up.
bool PreviewKey(FormWindow& fw, MSG& msg) {
    TForm& form = fw.Form();
    TKey key = static_cast<TKey>(msg.wParam);
    TShiftState shift = CurrentShift();
    if (form.Menu && !(IsTextEditKey(key, shift) && FocusInEditBox())) {
        if (TMenuItem* item = form.Menu->FindShortCut(key, shift)) {
            item->Click();
            return true;
        }
    }
    if (form.KeyPreview && form.OnKeyDown) {
        form.OnKeyDown(&form, key, shift);
        if (key == 0) return true;
        msg.wParam = key;
    }
    return false;
}

void Route(MSG& msg) {
    if (FormWindow* fw = FormWindow::FromWindow(msg.hwnd)) {
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && PreviewKey(*fw, msg))
            return;
        // The handler may have closed the form.
        fw = FormWindow::FromWindow(msg.hwnd);
        if (fw && IsDialogMessageA(fw->Hwnd(), &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// Focus can also move to windows without a peer of ours (the grid and its editor).
void NoticeFocusMove() {
    static HWND last = nullptr;
    HWND focus = GetFocus();
    if (focus == last) return;
    last = focus;
    if (FormWindow* fw = FormWindow::FromWindow(focus)) fw->UpdateDefaultButton();
}
} // namespace

void RouteMessage(MSG& msg) {
    // Shortcuts and the key preview run handlers from here, outside any window procedure.
    Guarded(0, [&] { return Route(msg), NoticeFocusMove(), 0; });
}

bool PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        RouteMessage(msg);
    }
    return true;
}

} // namespace knv::win32
