// Caches of the fonts and brushes the windows use: few distinct ones exist, so each is made
// once and kept.
#include "toolkit/win32/Gdi.h"

#include <map>
#include <tuple>

namespace knv::win32 {

int WindowDpi(HWND h) {
    // Windows 10 (1607 on) knows each window's scaling; older systems have one for the screen.
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time because older systems lack the export; the static keeps the answer,
    // null included, for later calls.
    static const auto forWindow = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (h && forWindow) {
        // Zero means the window's scaling could not be read, and the screen's is used instead.
        if (const UINT dpi = forWindow(h)) return static_cast<int>(dpi);
    }
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : kDesignDpi;
}

std::function<bool()> HighContrastSeam;

bool HighContrast() {
    if (HighContrastSeam) return HighContrastSeam();
    HIGHCONTRASTA hc = {};
    // The system call requires the structure's size to be set first; a failed call counts as high
    // contrast off.
    hc.cbSize = sizeof hc;
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) &&
           (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

TColor ShownColor(TColor c, TColor instead) {
    return (c & 0x80000000u) || !HighContrast() ? c : instead;
}

COLORREF ColorRef(TColor c) {
    // The top bit marks a system colour, with its index in the low byte: 0x8000000F asks for index
    // 15, COLOR_BTNFACE.
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c & 0x00FFFFFF);
}

HFONT FontFor(const TFont& f, int dpi) {
    static std::map<std::tuple<std::string, int, bool, int>, HFONT> fonts;
    // The dpi is part of the key, so a scaling change yields a new font and leaves handles already
    // given out valid.
    auto key = std::make_tuple(f.Name, f.Size, f.Bold, dpi);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    LOGFONTA lf{};
    // A negative height sets the character height without internal leading: 8 points give -11 at
    // 96 dpi and -16 at 144.
    lf.lfHeight = -MulDiv(f.Size, dpi, 72);
    lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, f.Name.c_str(), LF_FACESIZE);
    HFONT h = CreateFontIndirectA(&lf);
    fonts.emplace(key, h);
    return h;
}

HBRUSH BrushFor(TColor c) {
    static std::map<TColor, HBRUSH> brushes;
    auto it = brushes.find(c);
    if (it != brushes.end()) return it->second;
    // The cache hands the same brush to every caller, so none may delete it.
    HBRUSH b = (c & 0x80000000u) ? GetSysColorBrush(static_cast<int>(c & 0xFF))
                                 : CreateSolidBrush(ColorRef(c));
    brushes.emplace(c, b);
    return b;
}

} // namespace knv::win32
