// Pixel scaling for the display's dpi and the fonts and brushes the controls share.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Scaling.h"

#include <functional>
#include <windows.h>

namespace knv::win32 {

// The one way to read a window's scaling: its dots per inch (96 at 100 %), which under
// per-monitor awareness is its monitor's; for no window, the system's. A window that follows
// WM_DPICHANGED keeps the scaling the message gives it from then on.
int WindowDpi(HWND h);
// An RGB value for a TColor, resolving system colours.
COLORREF ColorRef(TColor c);
// High contrast as the system reports it (SPI_GETHIGHCONTRAST), asked each time so that a switch
// shows at the next paint. Tests set the seam: the state cannot be switched on under every system.
extern std::function<bool()> HighContrastSeam;
bool HighContrast();
// The colour to show for `c`: a fixed colour gives way to the system colour `instead` under high
// contrast, where the user's chosen colours must win; system colours are always kept.
TColor ShownColor(TColor c, TColor instead);
// Shared GDI objects; they live until the process ends.
HFONT FontFor(const TFont& f, int dpi);
HBRUSH BrushFor(TColor c);

// Owners of what a paint takes from the system, each given back when its scope ends, by an
// exception too; destroyed in the reverse order of their making, a selection is undone before
// its object is deleted and the DC goes last.

// BeginPaint .. EndPaint.
class TPaintScope {
  public:
    explicit TPaintScope(HWND h) : hwnd_(h), dc_(BeginPaint(h, &ps_)) {}
    ~TPaintScope() { EndPaint(hwnd_, &ps_); }
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;
    HDC Dc() const { return dc_; }
    const RECT& Area() const { return ps_.rcPaint; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A memory DC compatible with another (CreateCompatibleDC .. DeleteDC).
class TMemoryDc {
  public:
    explicit TMemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
    ~TMemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    TMemoryDc(const TMemoryDc&) = delete;
    TMemoryDc& operator=(const TMemoryDc&) = delete;
    HDC Get() const { return dc_; }

  private:
    HDC dc_;
};

// A pen, brush, bitmap or font this code made (DeleteObject).
class TGdiObject {
  public:
    explicit TGdiObject(HGDIOBJ h) : h_(h) {}
    ~TGdiObject() {
        if (h_) DeleteObject(h_);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    HGDIOBJ Get() const { return h_; }

  private:
    HGDIOBJ h_;
};

// An object selected into a DC; the one it replaced is selected back.
class TSelection {
  public:
    TSelection(HDC dc, HGDIOBJ h) : dc_(dc), old_(SelectObject(dc, h)) {}
    ~TSelection() {
        if (old_) SelectObject(dc_, old_);
    }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

} // namespace knv::win32
