// The wall clock on POSIX systems: nanoseconds since 1970, shown through the C locale's formats.
#include <time.h>

#include "system/Clock.h"

namespace knv {

namespace {
// The division drops the fraction of a second: 1,999,999,999 ns is shown as second 1.
bool LocalTime(std::int64_t time, struct tm& local) {
    const time_t seconds = static_cast<time_t>(time / 1000000000);
    return localtime_r(&seconds, &local) != nullptr;
}
// Empty when the time cannot be broken down, and also when the text with its terminator exceeds
// the 128 bytes, since strftime then returns 0.
std::string Format(std::int64_t time, const char* format) {
    struct tm local;
    char text[128];
    if (!LocalTime(time, local)) return {};
    const std::size_t n = strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}
} // namespace

std::int64_t ClockNow() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The seconds are widened first so that the multiplication is done in 64 bits.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string ClockText(std::int64_t time) {
    return Format(time, "%x %X");
}

std::string ClockStamp(std::int64_t time) {
    return Format(time, "%Y-%m-%d-%H%M%S");
}

} // namespace knv
