// Pixel scaling for the display's dpi and the fonts and brushes the controls share.
#pragma once

#include "toolkit/Controls.h"

#include <functional>
#include <windows.h>

namespace knv::win32 {

// The display's dots per inch (96 at 100 %).
int ScreenDpi();
// A design size at 96 dpi in pixels at `dpi`.
inline int Scale(int v, int dpi) {
    return MulDiv(v, dpi, 96);
}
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

} // namespace knv::win32
