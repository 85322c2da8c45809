/*
 * Replaces the program's global operator new and delete with versions built on malloc and free, so
 * that a test can count allocations and make a chosen one fail. The forms of new defined here go
 * through Allocate, which consults state shared by the whole program. A TAllocationWatch resets
 * that state and switches counting on, and its destructor switches it off again.
 */
#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<long> count{0}, failAt{0};
std::atomic<bool> failed{false};

void* Allocate(std::size_t size) {
    if (watching.load(std::memory_order_relaxed)) {
        const long n = ++count;
        // Counting starts at 1, so a failAt of 0 matches nothing. With 3, the third allocation
        // throws and the fourth succeeds again.
        if (n == failAt.load(std::memory_order_relaxed)) {
            failed = true;
            throw std::bad_alloc();
        }
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace knv::test {

TAllocationWatch::TAllocationWatch(long fail) {
    count = 0;
    failed = false;
    failAt = fail;
    watching = true;
}
TAllocationWatch::~TAllocationWatch() {
    watching = false;
}
long TAllocationWatch::Count() const {
    return count;
}
bool TAllocationWatch::Failed() const {
    return failed;
}

} // namespace knv::test
