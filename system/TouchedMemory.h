// An allocator whose large blocks come back with every page already touched, by several threads
// at once: the first write to each fresh page costs the system a page fault, and for a block of
// many megabytes those faults are most of the time it takes to fill it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

#include "system/WorkThreads.h"

namespace knv {

// Writes a zero byte into each page of [p, p + bytes), on several threads for a large block.
void TouchPages(void* p, std::size_t bytes);

// Touches the pages of a fresh block from its start on, on a thread of its own, while its owner
// fills the block from the start too. The block is taken a step at a time, in order, by either
// side: the thread takes the next step and writes a zero byte into each of its pages; the owner,
// asking for room the thread has not reached, takes every step up to it and faults those pages
// in with its own writes rather than wait. So the owner waits only for a step under way, never
// for the thread to start or to catch up, and the two never write the same byte. Without a thread
// to spare (or for a small block) the owner's own writes take every fault.
class TPagesAhead {
  public:
    TPagesAhead(void* p, std::size_t bytes);
    ~TPagesAhead(); // stops the thread where it is
    TPagesAhead(const TPagesAhead&) = delete;
    TPagesAhead& operator=(const TPagesAhead&) = delete;

    // Returns once the owner may write the first `bytes` of the block. The owner's alone.
    void WaitFor(std::size_t bytes);

  private:
    void Run();
    char* const p_;
    const std::size_t bytes_;
    std::size_t ready_ = 0; // the owner's: the bytes WaitFor has given it
    std::atomic<std::size_t> done_{0}; // where the thread's last finished step ends
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::condition_variable progress_;
    // Under lock_: the first byte neither side has taken, and the thread's step under way.
    std::size_t next_ = 0;
    std::size_t busyFrom_ = 0, busyTo_ = 0;
    TWorkerThread thread_; // last: joined before the members it reads are gone
};

template <class T> struct TTouchedAllocator {
    using value_type = T;
    static constexpr bool Aligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    TTouchedAllocator() = default;
    template <class U> TTouchedAllocator(const TTouchedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        void* p = Aligned ? ::operator new (n * sizeof(T), std::align_val_t{alignof(T)})
                          : ::operator new(n * sizeof(T));
        TouchPages(p, n * sizeof(T));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) {
        if constexpr (Aligned)
            ::operator delete (p, std::align_val_t{alignof(T)});
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const TTouchedAllocator<U>&) const { return true; }
};

// The allocator of the large tables that a load fills at once: on Windows each fresh page costs a
// fault that touching the block first saves; natively, where freed memory mostly stays in the
// process, touching first costs more than it saves.
#if defined(_WIN32)
constexpr bool TouchTablePages = true;
#else
constexpr bool TouchTablePages = false;
#endif
template <class T>
using TTableAllocator =
    std::conditional_t<TouchTablePages, TTouchedAllocator<T>, std::allocator<T>>;

} // namespace knv
