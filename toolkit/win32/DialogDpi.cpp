// A dialog follows a change of its scaling: each child's rectangle, the font and the report
// columns of its list views scale by the ratio of the new scaling to the old, then the dialog
// takes the rectangle the system suggests (its own WM_SIZE handling runs then).
#include "toolkit/win32/DialogDpi.h"

#include "toolkit/win32/Gdi.h"

#include <commctrl.h>
#include <vector>

namespace knv::win32 {

namespace {

const char* const kDpiProp = "KnvDialogDpi";
const char* const kPointsProp = "KnvDialogPoints"; // the size of its font, in points

int Prop(HWND dlg, const char* name) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(dlg, name)));
}

void SetProp(HWND dlg, const char* name, int v) {
    SetPropA(dlg, name, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(v)));
}

bool IsClass(HWND h, const char* name) {
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    return lstrcmpiA(cls, name) == 0;
}

int Scaled(int v, int from, int to) {
    return MulDiv(v, to, from);
}

// The dialog's font as made for a scaling (its face and size in points stay).
HFONT FontAt(HWND dlg, int dpi) {
    LOGFONTA lf{};
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    if (!font || !GetObjectA(font, sizeof lf, &lf) || Prop(dlg, kPointsProp) <= 0) return nullptr;
    TFont f;
    f.Name = lf.lfFaceName;
    f.Size = Prop(dlg, kPointsProp);
    f.Bold = lf.lfWeight >= FW_BOLD;
    return FontFor(f, dpi);
}

void ScaleColumns(HWND list, int from, int to) {
    const int count = Header_GetItemCount(ListView_GetHeader(list));
    for (int c = 0; c < count; ++c)
        ListView_SetColumnWidth(list, c, Scaled(ListView_GetColumnWidth(list, c), from, to));
}

void ScaleChild(HWND dlg, HWND child, int from, int to, HFONT font) {
    RECT r{};
    // A drop-down list's window is as high as the list it drops.
    if (IsClass(child, "ComboBox"))
        SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    else
        GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    if (font) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MoveWindow(child, Scaled(r.left, from, to), Scaled(r.top, from, to),
               Scaled(r.right - r.left, from, to), Scaled(r.bottom - r.top, from, to), FALSE);
    if (IsClass(child, WC_LISTVIEWA)) ScaleColumns(child, from, to);
}

} // namespace

void TakeDialogDpi(HWND dlg) {
    const int dpi = WindowDpi(dlg);
    SetProp(dlg, kDpiProp, dpi);
    LOGFONTA lf{};
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
    if (font && GetObjectA(font, sizeof lf, &lf))
        SetProp(dlg, kPointsProp, MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 72, dpi));
    using TSetBehavior = BOOL(WINAPI*)(HWND, int mask, int values);
    static const auto setBehavior = reinterpret_cast<TSetBehavior>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "SetDialogDpiChangeBehavior")));
    constexpr int kDisableAll = 1; // DDC_DISABLE_ALL
    if (setBehavior) setBehavior(dlg, kDisableAll, kDisableAll);
}

int DialogDpi(HWND dlg) {
    const int dpi = Prop(dlg, kDpiProp);
    return dpi > 0 ? dpi : WindowDpi(dlg);
}

void ForgetDialogDpi(HWND dlg) {
    RemovePropA(dlg, kDpiProp);
    RemovePropA(dlg, kPointsProp);
}

void FollowDialogDpi(HWND dlg, int dpi, const RECT& suggested) {
    const int from = DialogDpi(dlg);
    if (dpi <= 0 || dpi == from) return;
    SetProp(dlg, kDpiProp, dpi);
    HFONT font = FontAt(dlg, dpi);
    std::vector<HWND> children, buddies;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (HWND c : children) {
        ScaleChild(dlg, c, from, dpi, font);
        if (IsClass(c, UPDOWN_CLASSA)) buddies.push_back(c);
    }
    // An up-down control sits beside its buddy wherever the buddy went.
    for (HWND u : buddies)
        SendMessageA(u, UDM_SETBUDDY, SendMessageA(u, UDM_GETBUDDY, 0, 0), 0);
    SetWindowPos(dlg, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace knv::win32
