// What the process can still hold on Linux: the address space its limit leaves, and the memory
// and swap that the system reports as available.
#include <errno.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "system/Memory.h"

namespace knv {

namespace {

// A field of /proc/meminfo in bytes, 0 when it is not there.
std::uint64_t MemInfo(const char* name) {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    std::uint64_t kb = 0;
    const std::size_t len = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, len) == 0 && line[len] == ':') {
            unsigned long long v = 0;
            if (std::sscanf(line + len + 1, "%llu", &v) == 1) kb = v;
            break;
        }
    std::fclose(f);
    return kb * 1024;
}

// The address space the process has taken so far.
std::uint64_t AddressSpaceUsed() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
    std::fclose(f);
    return pages * 4096;
}

} // namespace

int NotEnoughMemoryError() {
    return ENOMEM;
}

TMemoryRoom SystemMemoryRoom() {
    // Half the pointer range: what the user side of a process has at the most.
    std::uint64_t space = std::uint64_t{std::numeric_limits<std::uintptr_t>::max() / 2};
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t used = AddressSpaceUsed();
        const std::uint64_t cap = static_cast<std::uint64_t>(limit.rlim_cur);
        space = std::min(space, cap > used ? cap - used : 0);
    }
    TMemoryRoom room;
    room.largestBlock = space;
    const std::uint64_t available = MemInfo("MemAvailable") + MemInfo("SwapFree");
    // Without /proc the system cannot say: only the address space counts.
    room.total = available > 0 ? std::min(space, available) : space;
    return room;
}

} // namespace knv
