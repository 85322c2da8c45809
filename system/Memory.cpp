// The process-wide allocation seam and the out-of-memory text; without installed faults every
// allocation goes through.
#include "system/Memory.h"

#include <atomic>

#include "system/FileAccess.h"

namespace knv {

namespace {
// Atomic because growth steps ask it from helper threads too, while another thread may be
// exchanging it.
std::atomic<TMemoryFaults*> installed{nullptr};
} // namespace

TMemoryFaults* SetMemoryFaults(TMemoryFaults* faults) {
    return installed.exchange(faults);
}

void BeforeGrowth(TGrowth step) {
    // Loaded once, so the null test and the call use the same pointer even if SetMemoryFaults
    // swaps it in between.
    TMemoryFaults* const faults = installed.load(std::memory_order_acquire);
    if (faults && faults->Fails(step)) throw std::bad_alloc();
}

TMemoryRoom MemoryRoom() {
    TMemoryRoom room = SystemMemoryRoom();
    if (TMemoryFaults* const faults = installed.load(std::memory_order_acquire)) faults->Room(room);
    return room;
}

bool IsOutOfMemory(std::exception_ptr e) {
    try {
        // An exception_ptr shows its type only when thrown again, so the catch clauses sort it; e
        // must not be null.
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::length_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string NotEnoughMemoryText() {
    return ErrorNumberText(NotEnoughMemoryError());
}

} // namespace knv
