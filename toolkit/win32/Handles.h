// The real window behind a control, for code that must hand a window to the system (the owner
// of a shell dialog) or talk to a control directly (tests).
#pragma once

#include "toolkit/Controls.h"

#include <windows.h>

namespace knv::win32 {

// The control's window; nullptr while it has none.
HWND HandleOf(const TControl& c);
// Records (or, with nullptr, forgets) the window of a control; the form code calls it.
void SetHandleOf(const TControl& c, HWND h);

} // namespace knv::win32
