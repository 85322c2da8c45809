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
// The pump of a long piece of work that shows its progress: handles what is queued while the
// work goes on. False when the user asked to stop it (Esc) or the program is to end (WM_QUIT,
// which is queued again for the event loop).
bool PumpWhileBusy();

} // namespace knv::win32
