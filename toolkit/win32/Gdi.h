// Pixel scaling for the display's dpi and the fonts and brushes the controls share.
#pragma once

#include "toolkit/Controls.h"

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
// Shared GDI objects; they live until the process ends.
HFONT FontFor(const TFont& f, int dpi);
HBRUSH BrushFor(TColor c);

} // namespace knv::win32
