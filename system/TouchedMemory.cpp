// Touching the pages of a fresh block on several threads.
#include "system/TouchedMemory.h"

#include <algorithm>
#if defined(_WIN32)
#include <windows.h>
#endif

namespace knv {

namespace {

constexpr std::size_t Page = 4096;
// Below this, a thread costs more than the faults it would take over.
constexpr std::size_t BytesPerThread = std::size_t{8} << 20;

void TouchRange(volatile char* p, std::size_t bytes) {
#if defined(_WIN32)
    // Locking a range brings all its pages in with one call to the system instead of one fault
    // per page; they stay in when it is unlocked. Small steps keep within the lock quota. A
    // locked page may still be a shared zero page that faults again on its first write, so each
    // page is written too.
    constexpr std::size_t Step = std::size_t{2} << 20;
    for (std::size_t at = 0; at < bytes; at += Step) {
        char* const from = const_cast<char*>(p) + at;
        const std::size_t n = std::min(Step, bytes - at);
        if (VirtualLock(from, n)) VirtualUnlock(from, n);
    }
#endif
    for (std::size_t at = 0; at < bytes; at += Page)
        p[at] = 0;
}

} // namespace

void TouchPages(void* p, std::size_t bytes) {
    const std::size_t threads =
        std::clamp<std::size_t>(bytes / BytesPerThread, 1, WorkThreadLimit());
#if defined(_WIN32)
    // One lock of a block of a few megabytes still saves a fault per page.
    if (threads < 2) {
        if (bytes >= (std::size_t{1} << 20)) TouchRange(static_cast<char*>(p), bytes);
        return;
    }
#endif
    if (threads < 2) return; // a small block: the writes that fill it fault in its pages
    // Shares of whole pages, taken one at a time by whichever thread is free.
    char* const base = static_cast<char*>(p);
    const std::size_t share = (bytes / threads + Page - 1) / Page * Page;
    RunPieces(static_cast<unsigned>(threads), (bytes + share - 1) / share,
              [&](std::size_t k, unsigned) {
                  TouchRange(base + k * share, std::min(bytes - k * share, share));
              });
}

TPagesAhead::TPagesAhead(void* p, std::size_t bytes) : p_(static_cast<char*>(p)), bytes_(bytes) {
    // Below a few megabytes the owner's own faults cost less than starting a thread.
    if (bytes < BytesPerThread || !thread_.Start([this] { Run(); })) ready_ = bytes;
}

TPagesAhead::~TPagesAhead() {
    stop_ = true;
    thread_.Join();
}

void TPagesAhead::Run() {
    // A step is locked and written in one go (TouchRange), outside the lock.
    constexpr std::size_t Step = std::size_t{1} << 20;
    for (;;) {
        std::size_t from, to;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (stop_.load(std::memory_order_relaxed) || next_ >= bytes_) return;
            from = next_;
            to = std::min(bytes_, from + Step);
            next_ = to;
            busyFrom_ = from;
            busyTo_ = to;
        }
        TouchRange(p_ + from, to - from);
        {
            const std::lock_guard<std::mutex> hold(lock_);
            busyFrom_ = busyTo_ = 0;
            done_.store(to, std::memory_order_release);
        }
        progress_.notify_all();
    }
}

void TPagesAhead::WaitFor(std::size_t bytes) {
    bytes = std::min(bytes, bytes_);
    if (bytes <= ready_) return;
    // The thread's steps end in order: once one ends at or past `bytes`, every byte before it is
    // a step it finished or one the owner took.
    if (done_.load(std::memory_order_acquire) >= bytes) {
        ready_ = bytes;
        return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    // The steps the thread has not taken, up to whole pages past `bytes`, are the owner's now.
    if (next_ < bytes) next_ = std::min(bytes_, (bytes + Page - 1) / Page * Page);
    // Every step the thread took before is done but the one under way.
    progress_.wait(hold, [&] { return busyFrom_ == busyTo_ || busyFrom_ >= bytes; });
    ready_ = bytes;
}

} // namespace knv
