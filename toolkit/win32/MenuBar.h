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
// Gives the items of a bar made by BuildMenuBar the Enabled and Checked states their TMenuItems
// hold now, sub-menus' own items included (a greyed sub-menu does not open). The bar's own
// menus are left as they are.
void SyncMenuStates(HMENU bar, const TMainMenu& menu);

} // namespace knv::win32
