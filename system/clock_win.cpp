// The wall clock on Windows: file times, shown through the user's locale formats.
#include <windows.h>

#include <cstdio>

#include "system/Clock.h"

namespace knv {

namespace {
// The 64-bit count is cut into the two halves of a FILETIME: 0x100000005 gives high 1, low 5. It
// then passes through a UTC SYSTEMTIME, the form the zone conversion takes; the null zone stands
// for the system's current one.
bool LocalTime(std::int64_t time, SYSTEMTIME& local) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(time) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(time) >> 32);
    SYSTEMTIME utc;
    return FileTimeToSystemTime(&ft, &utc) &&
           SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
}
} // namespace

std::int64_t ClockNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // The high half must be 64 bits wide before the shift, as shifting a 32-bit DWORD by 32 is
    // undefined.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                     ft.dwLowDateTime);
}

std::string ClockText(std::int64_t time) {
    SYSTEMTIME local;
    if (!LocalTime(time, local)) return {};
    // Zeroed so that a format call that fails leaves an empty part instead of stray bytes.
    char date[128] = {}, clock[128] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, sizeof date);
    GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &local, nullptr, clock, sizeof clock);
    return std::string(date) + " " + clock;
}

// A time that cannot be converted gives a stamp of the same 17-character shape, so a caller never
// receives an empty one.
std::string ClockStamp(std::int64_t time) {
    SYSTEMTIME t;
    if (!LocalTime(time, t)) return "0000-00-00-000000";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

} // namespace knv
