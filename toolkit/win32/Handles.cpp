// Map from controls to their windows, kept by the form code as windows come and go.
#include "toolkit/win32/Handles.h"

#include <unordered_map>

namespace knv::win32 {

namespace {
std::unordered_map<const TControl*, HWND>& Table() {
    static std::unordered_map<const TControl*, HWND> table;
    return table;
}
} // namespace

HWND HandleOf(const TControl& c) {
    auto it = Table().find(&c);
    return it == Table().end() ? nullptr : it->second;
}

void SetHandleOf(const TControl& c, HWND h) {
    if (h)
        Table()[&c] = h;
    else
        Table().erase(&c);
}

} // namespace knv::win32
