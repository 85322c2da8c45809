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

bool PumpWhileBusy() {
    MSG msg;
    bool goOn = true;
    // The system hands WM_QUIT to a look at any range of messages: wherever it comes, it is
    // queued again for the event loop and the work stops.
    auto take = [&msg](UINT first, UINT last) {
        return PeekMessageA(&msg, nullptr, first, last, PM_REMOVE) != FALSE;
    };
    // Input is taken and comes to nothing, save Esc, which asks the work to stop.
    const UINT input[][2] = {{WM_KEYFIRST, WM_KEYLAST},
                             {WM_MOUSEFIRST, WM_MOUSELAST},
                             {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK},
                             {WM_QUIT, WM_QUIT}};
    for (const auto& range : input) {
        while (take(range[0], range[1])) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) goOn = false;
        }
    }
    // Only painting goes on: a command, a close or a message of the program's own could reach
    // the lists that the work holds positions in. They stay queued for the event loop. A window
    // that leaves its area invalid is painted once a pump here, not again and again.
    for (int i = 0; i < 64 && take(WM_PAINT, WM_PAINT); ++i) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        DispatchMessageA(&msg);
    }
    return goOn;
}

} // namespace knv::win32
