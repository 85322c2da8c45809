// Panels: plain containers in button face that pass their children's notifications to the form.
#include "toolkit/win32/ControlPeers.h"
#include "toolkit/win32/Guard.h"

namespace knv::win32 {

const char* const kPanelClass = "KnvPanel";

namespace {
// Controls send these messages to their direct parent, here the panel. GA_ROOT climbs past nested
// panels in one step, and the result must go back to the sender: for the WM_CTLCOLOR messages it
// is the brush to paint with.
LRESULT PanelMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
        // The form handles every control's notifications, whichever panel holds it.
        return SendMessageA(GetAncestor(h, GA_ROOT), msg, w, l);
    default:
        return DefWindowProcA(h, msg, w, l);
    }
}

LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return Guarded<LRESULT>(0, [&] { return PanelMessage(h, msg, w, l); });
}
} // namespace

void RegisterPanelClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A class background may be a system colour index plus one, which keeps index 0 apart from a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPanelClass;
    RegisterClassA(&wc);
    done = true;
}

void PanelPeer::Create(HWND parent, int id) {
    RegisterPanelClass();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (control_.Visible() ? WS_VISIBLE : 0);
    // WS_EX_CONTROLPARENT lets the dialog manager step into the panel for Tab; without it the
    // children would be passed over. The size is zero until Place sets it.
    HWND h = CreateWindowExA(WS_EX_CONTROLPARENT, kPanelClass, "", style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    Attach(h);
}

} // namespace knv::win32
