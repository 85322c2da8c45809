// The order in which a container's children get their windows: by tab order, so that the
// z-order the dialog manager walks for Tab and mnemonics is the tab order.
#pragma once

#include "toolkit/Controls.h"

#include <vector>

namespace knv::win32 {

// A control's place in its parent's tab order: its own TabOrder, or for a container without
// one the lowest of its descendants'; controls that are no tab stops come last.
int EffectiveTabOrder(const TControl& c);
// The children in window-creation order (stable: equal keys keep their declaration order).
std::vector<TControl*> ChildrenInTabOrder(const TControl& parent);

} // namespace knv::win32
