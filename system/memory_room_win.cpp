// What the process can still hold on Windows: its largest free block of address space, and the
// address space and commit that it has left.
#include <windows.h>

#include <algorithm>

#include "system/Memory.h"

namespace knv {

int NotEnoughMemoryError() {
    return ERROR_NOT_ENOUGH_MEMORY;
}

TMemoryRoom SystemMemoryRoom() {
    TMemoryRoom room;
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) {
        room.largestBlock = room.total = ~std::uint64_t{0};
        return room;
    }
    room.total = std::min<std::uint64_t>(status.ullAvailVirtual, status.ullAvailPageFile);
    // The free regions of the address space, one VirtualQuery each; a few hundred in a 32-bit
    // process. A 64-bit one has more address space than memory: its total decides.
    if (sizeof(void*) > 4) {
        room.largestBlock = room.total;
        return room;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const char* at = static_cast<const char*>(info.lpMinimumApplicationAddress);
    const char* const end = static_cast<const char*>(info.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_FREE)
            room.largestBlock = std::max<std::uint64_t>(room.largestBlock, region.RegionSize);
        const char* const next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return room;
}

} // namespace knv
