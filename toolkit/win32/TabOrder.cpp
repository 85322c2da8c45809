// Tab order of nested containers, whether the form numbers its controls per container or
// across the whole form.
#include "toolkit/win32/TabOrder.h"

#include <algorithm>
#include <climits>

namespace knv::win32 {

int EffectiveTabOrder(const TControl& c) {
    if (c.TabOrder >= 0) return c.TabOrder;
    int best = INT_MAX;
    for (const TControl* ch : c.Children())
        best = std::min(best, EffectiveTabOrder(*ch));
    return best;
}

std::vector<TControl*> ChildrenInTabOrder(const TControl& parent) {
    std::vector<TControl*> kids = parent.Children();
    std::stable_sort(kids.begin(), kids.end(), [](const TControl* a, const TControl* b) {
        return EffectiveTabOrder(*a) < EffectiveTabOrder(*b);
    });
    return kids;
}

} // namespace knv::win32
