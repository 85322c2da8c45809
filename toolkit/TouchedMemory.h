// An allocator whose large blocks come back with every page already touched, by several threads
// at once: the first write to each fresh page costs the system a page fault, and for a block of
// many megabytes those faults are most of the time it takes to fill it.
#pragma once

#include <cstddef>
#include <new>

namespace knv {

// Writes a zero byte into each page of [p, p + bytes), on several threads for a large block.
void TouchPages(void* p, std::size_t bytes);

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

} // namespace knv
