// Work shared out among a few threads. Every thread started here is joined before the call that
// started it returns or, for a TWorkerThread, before its owner is gone; a thread that cannot be
// started leaves its share to the threads that did start, down to the calling thread alone.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace knv {

// The most threads one piece of work uses at once: one per processor, at most 8.
unsigned WorkThreadLimit();

// Calls work(slot) for slot 0 to threads - 1, each on a thread of its own, slot 0 on the calling
// thread, and returns when every call has returned. Calls for the slots whose thread could not be
// started are not made: work must share itself out, each call taking pieces until none are left,
// so that any number of calls from 1 up does all of it. An exception from a call is rethrown here
// once every call has returned (the first, by slot); work should make the other calls stop soon
// after one fails.
void RunShared(unsigned threads, const std::function<void(unsigned slot)>& work);

// Calls work(piece, slot) once for each piece from 0 to pieces - 1 through RunShared on up to
// `threads` threads, each thread taking the next piece whenever it is free, so pieces are begun
// in rising order. Once a call has thrown, no further piece is begun and the exception is rethrown
// here.
void RunPieces(unsigned threads, std::size_t pieces,
               const std::function<void(std::size_t piece, unsigned slot)>& work);

// One thread running beside its owner, joined when it is dropped; the owner makes the work stop
// first (a flag it checks) so that the join does not wait long.
class TWorkerThread {
  public:
    TWorkerThread() = default;
    ~TWorkerThread() { Join(); }
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Starts work on the thread; false, with nothing started, when no thread can be had.
    bool Start(std::function<void()> work);
    bool Running() const { return thread_.joinable(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::thread thread_;
};

// Tests only: the thread starts that succeed from now on, after which every start fails as when
// the system has no thread to give; negative: every start succeeds.
void SetThreadStartsLeft(int starts);

} // namespace knv
