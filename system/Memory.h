// Running out of memory as a failure like any other: the test seam in the allocations that grow
// with the data, what this process can still hold, and the system's number and text for the
// error that a command then reports.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace knv {

// The allocations whose size grows with the data, each a step that a test can make fail.
enum class TGrowth {
    Records,       // the records' room, reserved before the file is read
    ReadBlock,     // the buffer the file is read through
    TextTable,     // the table the texts of a load are counted in
    TextLines,     // a block of distinct texts, taken as the records are counted
    Keys,          // a chunk of sort keys, on whichever thread makes it
    Groups,        // sorting the keys into the groups of the counted list
    SourceEntries, // the entries of the counted list
    Thread,        // a helper thread (its start falls back to fewer threads)
    GridRows,      // the rows that the grid shows
    ApplyIndex,    // what Apply builds before it rewrites the first record
    WriteBlock,    // the buffer the records are written through
    NewValue,      // an entry's text with a stored value
    ChangeList,    // the text of a change list, read or written, and its lines
    Similar,       // the fingerprints and groups of Similar Sources
    Journal,       // the recovery journal's room for the values of a step
};

// What this process can still take: the largest free block of its address space and the memory
// that it can still have in all (address space, and the memory and swap the system has left).
struct TMemoryRoom {
    std::uint64_t largestBlock = 0;
    std::uint64_t total = 0;
};

// The test seam: when installed, it is asked before each allocation of a step; true makes that
// allocation fail as the system's would, with std::bad_alloc. It may be asked from any thread.
class TMemoryFaults {
  public:
    virtual ~TMemoryFaults() = default;
    virtual bool Fails(TGrowth step) = 0;
    // May change what MemoryRoom reports, as if the process had that much left.
    virtual void Room(TMemoryRoom& room) { (void)room; }
};

// Installs faults for the whole process (nullptr removes them); returns the previous one.
TMemoryFaults* SetMemoryFaults(TMemoryFaults* faults);
// Throws std::bad_alloc when the installed faults fail this step.
void BeforeGrowth(TGrowth step);

// Whether the exception is memory running out: an allocation failed (std::bad_alloc) or a
// container refused a length (std::length_error).
bool IsOutOfMemory(std::exception_ptr e);

// Runs work and returns true; false when memory ran out in it: an allocation failed or a
// container refused a length. Every other exception goes on to the caller.
template <class F> bool WithinMemory(F&& work) {
    try {
        work();
        return true;
    } catch (...) {
        if (!IsOutOfMemory(std::current_exception())) throw;
        return false;
    }
}

// The system's error number for "not enough memory" (ERROR_NOT_ENOUGH_MEMORY, ENOMEM).
int NotEnoughMemoryError();
// That number, ":" and the system's text for it, as the file errors show theirs.
std::string NotEnoughMemoryText();

// The system's answer, as the installed faults leave it.
TMemoryRoom MemoryRoom();
// The system's answer alone (one per platform).
TMemoryRoom SystemMemoryRoom();

} // namespace knv
