// The wall clock: the time now, and a time shown as the user's locale writes dates and times.
#pragma once

#include <cstdint>
#include <string>

namespace knv {

// Now, in the system's own units (only compared and handed back to the functions below).
std::int64_t ClockNow();
// The local date and time in the user's short formats, such as "17.12.2026 14:05:09".
std::string ClockText(std::int64_t time);
// The local date and time as yyyy-mm-dd-hhmmss, for file names.
std::string ClockStamp(std::int64_t time);

} // namespace knv
