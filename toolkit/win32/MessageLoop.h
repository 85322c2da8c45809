// The key routing of the event loop, shared by TApplication::Run and by tests that pump
// messages themselves.
#pragma once

#include <windows.h>

namespace knv::win32 {

// Handles one message taken from the queue: for a key aimed at a form, menu shortcuts first,
// then the form's key preview, then the dialog manager (Tab, Enter, Esc, Alt mnemonics);
// everything else is translated and dispatched.
void RouteMessage(MSG& msg);
// Handles every message now queued; false once WM_QUIT has been taken.
bool PumpMessages();

} // namespace knv::win32
