// Any bytes as a recovery journal: the reader never crashes, never reads past what it was given,
// and what it keeps is made of whole steps of valid values: written again as one step under the
// same header, it reads back as the same values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/RecoveryJournal.h"
#include "data/SourceEdits.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_journal: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const knv::TJournalRead r = knv::ReadJournal(bytes);
    if (!r.Ok) {
        if (r.Steps != 0 || r.Values.Count() != 0) Fail("values from a file that is no journal");
        return 0;
    }
    if (r.WholeBytes > size) Fail("whole bytes beyond the input");
    std::vector<knv::TJournalPair> pairs;
    std::size_t count = 0;
    for (const auto& [name, value] : r.Values.Pairs()) {
        if (!knv::NewValueFault(value).empty()) Fail("a value typing would refuse");
        if (!value.empty() && value.back() == ' ') Fail("a value kept with trailing blanks");
        count += !value.empty();
        pairs.emplace_back(name, value);
    }
    if (count != r.Values.Count()) Fail("the count of values is wrong");
    std::string again = knv::JournalHeader(r.Origin);
    knv::AppendJournalStep(again, r.LastTime, pairs);
    const knv::TJournalRead back = knv::ReadJournal(again);
    if (!back.Ok || back.Steps != 1 || back.Origin.Folder != r.Origin.Folder ||
        back.Origin.FileSize != r.Origin.FileSize || back.Origin.FileTime != r.Origin.FileTime)
        Fail("the header does not read back");
    if (back.Values.Pairs() != r.Values.Pairs()) Fail("the values do not read back");
    return 0;
}
