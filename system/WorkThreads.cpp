// Starting, sharing out and joining the work threads.
#include "system/WorkThreads.h"

#include "system/Memory.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <vector>

namespace knv {

namespace {

std::atomic<int> startsLeft{-1};

// A thread for f, or an empty thread object when the system (or a test) gives none: the error
// that std::thread reports and the allocation of its start are both a thread not had.
std::thread TryStart(std::function<void()> f) {
    for (int left = startsLeft.load(); left >= 0;) {
        if (left == 0) return {};
        if (startsLeft.compare_exchange_weak(left, left - 1)) break;
    }
    try {
        BeforeGrowth(TGrowth::Thread);
        return std::thread(std::move(f));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return {};
}

} // namespace

unsigned WorkThreadLimit() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void RunShared(unsigned threads, const std::function<void(unsigned slot)>& work) {
    threads = std::max(threads, 1u);
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads - 1);
    } catch (const std::bad_alloc&) {
        threads = 1; // no room to hold them: the calling thread does it all
    }
    for (unsigned slot = 1; slot < threads; ++slot) {
        std::thread t = TryStart([&work, &failures, slot] {
            try {
                work(slot);
            } catch (...) {
                failures[slot] = std::current_exception();
            }
        });
        if (!t.joinable()) break;
        helpers.push_back(std::move(t)); // within the reserved room: cannot throw
    }
    try {
        work(0);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& t : helpers)
        t.join();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
}

void RunPieces(unsigned threads, std::size_t pieces,
               const std::function<void(std::size_t piece, unsigned slot)>& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    RunShared(static_cast<unsigned>(std::min<std::size_t>(threads, pieces)), [&](unsigned slot) {
        try {
            for (std::size_t piece;
                 !failed.load(std::memory_order_relaxed) && (piece = next.fetch_add(1)) < pieces;)
                work(piece, slot);
        } catch (...) {
            failed = true;
            throw;
        }
    });
}

bool TWorkerThread::Start(std::function<void()> work) {
    Join();
    thread_ = TryStart(std::move(work));
    return thread_.joinable();
}

void SetThreadStartsLeft(int starts) {
    startsLeft = starts;
}

} // namespace knv
