// The load under failing thread starts: when the system gives fewer threads than the load asks
// for, down to none, the same records and entries come out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DeathFileGen.h"
#include "LoadPaths.h"
#include "data/RecordFile.h"
#include "system/WorkThreads.h"
#include "tests/unit/support/ThreadStarts.h"

namespace knv {
namespace {

using test::TThreadStarts;

// The load of a file large enough for the page thread and the keying thread, with every thread
// start failing from the first, the second or the third on: the same records and entries.
TEST(LoadThreads, TheLoadGivesTheSameWhateverThreadsStart) {
    test::TTempFolder dir;
    const std::string bytes = gen::GenerateDeathFile({120000, 20000, 6, 0});
    test::WriteBytes(dir / DeathFileName, bytes);
    auto load = [&](TDeathList& deaths, TStringListEx& sources) {
        const TFileResult r = ReadDeathFile(dir.Folder(), deaths, sources);
        ASSERT_EQ(r.status, TFileResult::Ok) << r.Message;
    };
    TDeathList expectedDeaths;
    TStringListEx expected = test::LoadingList();
    load(expectedDeaths, expected);
    for (int starts : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(starts) + " starts");
        TDeathList deaths;
        TStringListEx sources = test::LoadingList();
        {
            const TThreadStarts limit(starts);
            load(deaths, sources);
        }
        ASSERT_EQ(deaths.Count(), expectedDeaths.Count());
        for (int i = 0; i < deaths.Count(); ++i) {
            const TKNVDeath &got = deaths.Item(i), &want = expectedDeaths.Item(i);
            ASSERT_EQ(std::memcmp(&got.Rec, &want.Rec, sizeof got.Rec), 0) << i;
            ASSERT_EQ(got.Kind, want.Kind) << i;
            ASSERT_EQ(got.RecNo, want.RecNo) << i;
        }
        ASSERT_EQ(sources.Count(), expected.Count());
        for (int i = 0; i < sources.Count(); ++i) {
            ASSERT_EQ(sources.Strings(i), expected.Strings(i)) << i;
            ASSERT_EQ(sources.CountOf(i), expected.CountOf(i)) << i;
        }
    }
}

} // namespace
} // namespace knv
