// The work threads: when the system gives fewer threads than asked for, down to none, the work
// still gets done in full, the same result comes out, and every thread started is joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "system/TouchedMemory.h"
#include "system/WorkThreads.h"
#include "tests/unit/support/ThreadStarts.h"

namespace knv {
namespace {

using test::TThreadStarts;

TEST(WorkThreads, FewerThreadsThanAskedForStillDoAllTheWork) {
    struct {
        unsigned threads;
        int starts; // -1: as many as asked for
    } cases[] = {{4, -1}, {4, 0}, {4, 1}, {4, 2}, {1, 0}, {3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.starts) +
                     " starts");
        constexpr unsigned Pieces = 5000;
        std::vector<unsigned> done(Pieces, 0);
        std::vector<std::atomic<bool>> slotRan(c.threads);
        std::atomic<unsigned> next{0};
        {
            const TThreadStarts starts(c.starts);
            RunShared(c.threads, [&](unsigned slot) {
                slotRan[slot] = true;
                for (unsigned p; (p = next.fetch_add(1)) < Pieces;)
                    done[p] += p + 1;
            });
        }
        for (unsigned p = 0; p < Pieces; ++p)
            ASSERT_EQ(done[p], p + 1) << "piece " << p;
        // The calling thread always takes part; slots without a thread are never called.
        EXPECT_TRUE(slotRan[0]);
        const unsigned started = c.starts < 0 ? c.threads - 1 : static_cast<unsigned>(c.starts);
        for (unsigned slot = 1; slot < c.threads; ++slot)
            if (slot > started) {
                EXPECT_FALSE(slotRan[slot]) << "slot " << slot;
            }
    }
}

TEST(WorkThreads, AFailureIsRethrownOnceEveryCallHasReturned) {
    for (unsigned failing : {0u, 2u}) {
        SCOPED_TRACE("failing slot " + std::to_string(failing));
        std::vector<std::atomic<bool>> returned(3);
        std::atomic<bool> stop{false};
        try {
            RunShared(3, [&](unsigned slot) {
                if (slot == failing) {
                    stop = true;
                    throw std::runtime_error("slot failed");
                }
                while (!stop)
                    std::this_thread::yield();
                returned[slot] = true;
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "slot failed");
        }
        for (unsigned slot = 0; slot < 3; ++slot)
            if (slot != failing) {
                EXPECT_TRUE(returned[slot]) << "slot " << slot;
            }
    }
}

// Pieces shared out: each is worked once, whatever threads start; a piece that throws ends the
// call with its exception, and no piece is worked twice on the way.
TEST(WorkThreads, EachPieceIsWorkedOnceWhateverThreadsStart) {
    const struct {
        unsigned threads;
        int starts; // -1: as many as asked for
        std::size_t pieces;
        std::size_t failing; // pieces: none fails
    } cases[] = {{4, -1, 5000, 5000}, {4, 0, 5000, 5000}, {3, 1, 5000, 5000}, {2, -1, 1, 1},
                 {2, -1, 0, 0},       {3, -1, 5000, 10},  {3, 0, 5000, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.starts) +
                     " starts, " + std::to_string(c.pieces) + " pieces");
        std::vector<std::atomic<unsigned>> worked(c.pieces);
        bool thrown = false;
        {
            const TThreadStarts starts(c.starts);
            try {
                RunPieces(c.threads, c.pieces, [&](std::size_t piece, unsigned) {
                    ++worked[piece];
                    if (piece == c.failing) throw std::runtime_error("piece failed");
                });
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "piece failed");
                thrown = true;
            }
        }
        EXPECT_EQ(thrown, c.failing < c.pieces);
        for (std::size_t p = 0; p < c.pieces; ++p) {
            if (c.failing < c.pieces) {
                ASSERT_LE(worked[p], 1u) << "piece " << p;
            } else {
                ASSERT_EQ(worked[p], 1u) << "piece " << p;
            }
        }
        // Pieces are begun in rising order, so the one before the failing piece was worked.
        if (c.failing < c.pieces && c.failing > 0) {
            EXPECT_EQ(worked[c.failing - 1], 1u);
        }
    }
}

TEST(WorkThreads, PagesAreTouchedWhateverThreadsStart) {
    if (WorkThreadLimit() < 2) GTEST_SKIP() << "one processor: a block is never touched ahead";
    constexpr std::size_t Bytes = std::size_t{40} << 20;
    for (int starts : {-1, 0, 1}) {
        SCOPED_TRACE(std::to_string(starts) + " starts");
        std::unique_ptr<char[]> block(new char[Bytes]);
        std::memset(block.get(), 0x5A, Bytes);
        {
            const TThreadStarts limit(starts);
            TouchPages(block.get(), Bytes);
        }
        for (std::size_t at = 0; at < Bytes; at += 4096)
            ASSERT_EQ(block[at], 0) << "page at " << at;
        // Only the first byte of each page is written.
        EXPECT_EQ(block[1], 0x5A);
    }
}

// A block filled from its start as the record list fills its room, the page thread running
// ahead or left behind: every byte the owner wrote is still there, whatever threads start.
TEST(WorkThreads, PagesAheadNeverWriteOverTheOwnersBytes) {
    constexpr std::size_t Bytes = std::size_t{24} << 20;
    constexpr std::size_t Chunk = 1300000; // not a multiple of a page or of the thread's step
    for (int starts : {-1, 0}) {
        for (bool pause : {false, true}) {
            SCOPED_TRACE(std::to_string(starts) + " starts, pause " + (pause ? "on" : "off"));
            std::unique_ptr<char[]> block(new char[Bytes]);
            {
                const TThreadStarts limit(starts);
                TPagesAhead ahead(block.get(), Bytes);
                for (std::size_t at = 0; at < Bytes; at += Chunk) {
                    const std::size_t n = std::min(Chunk, Bytes - at);
                    ahead.WaitFor(at + n);
                    std::memset(block.get() + at, 0x5A, n);
                    // Now and then the thread gets ahead of the owner.
                    if (pause && at / Chunk % 4 == 1)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            for (std::size_t at = 0; at < Bytes; ++at)
                ASSERT_EQ(block[at], 0x5A) << "byte " << at;
        }
    }
}

} // namespace
} // namespace knv
