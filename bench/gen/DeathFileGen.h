// A deterministic generator of death-record files for benchmarks, tests and sample data.
#pragma once

#include <cstdint>
#include <string>

namespace knv::gen {

struct TGenOptions {
    std::int64_t records = 1000;
    std::int64_t distinct = 100; // about this many distinct source texts
    std::uint64_t seed = 1;
    int tail = 0; // bytes of a partial record after the last whole one (0 to 69)
};

// The file's bytes: the same options always give the same bytes. About 3% of the records are
// deleted, 3% cemetery records and 4% without source; the others carry a source text. A few
// texts are very common; some occurrences are case variants or have a trailing blank. All other
// bytes, the unused character area included, are random.
std::string GenerateDeathFile(const TGenOptions& options);

// Writes the generated file; false when it cannot be written.
bool WriteDeathFile(const std::string& path, const TGenOptions& options);

} // namespace knv::gen
