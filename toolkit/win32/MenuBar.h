// The form's menu bar built from a TMainMenu, with the shortcut shown beside each item.
#pragma once

#include "toolkit/Controls.h"

#include <map>
#include <string>
#include <windows.h>

namespace knv::win32 {

// "Ctrl+O", "F1", ...; empty for no shortcut.
std::string ShortCutText(TShortCut s);
// Builds the menu bar; each item's command id (from firstId up) is recorded in `ids`.
HMENU BuildMenuBar(const TMainMenu& menu, int firstId, std::map<int, TMenuItem*>& ids);

} // namespace knv::win32
