// Shows the application-wide hourglass for the life of a scope and restores the normal cursor
// when the scope ends, also when it ends through an exception.
#pragma once

#include "toolkit/Controls.h"

namespace knv {

class TBusyCursor {
  public:
    TBusyCursor() { Screen.SetCursor(TCursor::crHourGlass); }
    ~TBusyCursor() { Screen.SetCursor(TCursor::crDefault); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace knv
