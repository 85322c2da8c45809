// Thread starts that succeed within one scope, as a system short of threads would give them:
// every start after the first `starts` fails until the scope ends.
#pragma once

#include "system/WorkThreads.h"

namespace knv::test {

class TThreadStarts {
  public:
    explicit TThreadStarts(int starts) { SetThreadStartsLeft(starts); }
    ~TThreadStarts() { SetThreadStartsLeft(-1); }
    TThreadStarts(const TThreadStarts&) = delete;
    TThreadStarts& operator=(const TThreadStarts&) = delete;
};

} // namespace knv::test
