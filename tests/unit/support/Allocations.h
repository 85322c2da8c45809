// The program's allocations through operator new, seen by a test: counted while a
// TAllocationWatch lives, and the nth of them failed with std::bad_alloc, as memory running out
// in the middle of some work would fail it. A test program that uses it links Allocations.cpp,
// which replaces the global operator new and delete. One watch at a time, on one thread.
#pragma once

namespace knv::test {

class TAllocationWatch {
  public:
    // failAt: the allocation (1 for the first after this watch starts) that fails; 0 for none.
    explicit TAllocationWatch(long failAt = 0);
    ~TAllocationWatch();
    TAllocationWatch(const TAllocationWatch&) = delete;
    TAllocationWatch& operator=(const TAllocationWatch&) = delete;
    // Allocations asked for since the watch started, the failed one included.
    long Count() const;
    bool Failed() const;
};

} // namespace knv::test
