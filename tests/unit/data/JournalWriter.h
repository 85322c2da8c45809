// The steps of a journal writer that runs until its process is ended: step k gives forty values
// over 97 texts, so the journal is both appended to and, every few dozen steps, rewritten. The
// process is ended at a random moment by the test of what a kill leaves; what the first steps
// leave is told here once, for the writer on every platform.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/RecoveryJournal.h"

namespace knv::test {

using TWriterValues = std::vector<std::pair<std::string, std::string>>;

inline TWriterValues WriterStep(int k) {
    TWriterValues values;
    const std::string value = "Value " + std::to_string(k) + std::string(40, '.');
    for (int i = 0; i < 40; ++i)
        values.emplace_back("Text " + std::to_string((k * 40 + i) % 97) + std::string(30, '-'),
                            value);
    return values;
}

// Each text's value after steps 0 to last (none for a last below 0).
inline std::map<std::string, std::string> WriterValuesAfter(int last) {
    std::map<std::string, std::string> values;
    for (int k = 0; k <= last; ++k)
        for (const auto& [name, value] : WriterStep(k))
            values[name] = value;
    return values;
}

// Starts a journal at path and writes steps 0, 1, 2, ... each at its number as its time, until
// the process is ended; started runs once the first step is on the disk.
[[noreturn]] inline void WriteStepsUntilEnded(const std::string& path,
                                             const std::function<void()>& started) {
    const TJournalOrigin origin{"C:\\Data\\KNV\\", 7000, 133000000000000000};
    TRecoveryJournal journal;
    TJournalRead found;
    int error = 0;
    journal.Start(path, origin, found, error);
    for (int k = 0;; ++k) {
        const TWriterValues values = WriterStep(k);
        std::vector<TJournalPair> pairs(values.begin(), values.end());
        journal.Write(k, pairs, error);
        if (k == 0 && started) started();
    }
}

} // namespace knv::test
