// Any bytes as a change-list file: the reader never crashes, either refuses the file naming a
// line of it or returns rows whose values typing would take (no control character, at most 60
// characters), and importing those rows into a list, then undoing the step, gives the list back:
// every entry with its name, count and value as before. A value is compared as it writes records,
// trimmed: a blank row stores a value of blanks over an unset one, which writes the same records
// and is no step to undo.
#include "data/ChangeList.h"
#include "data/EditHistory.h"
#include "data/SourceEdits.h"
#include "system/Trim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_changes: %s\n", what);
    std::abort();
}

knv::TStringListEx Sources() {
    knv::TStringListEx list;
    list.SetSorted(true);
    list.SetDuplicates(knv::TDuplicates::dupIgnore);
    list.SetNameValueSeparator(knv::ValueSeparator);
    for (const char* name : {"A", "b", "Census 1900", "x,y", "\"q\""})
        list.AddCountedName(name);
    list.SetSorted(false);
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const knv::TChangeListParse p = knv::ReadChangeList(bytes);
    if (!p.Ok()) {
        if (p.ErrorLine < 1 || p.Error.empty() || !p.Lines.empty())
            Fail("a refusal without its line");
        return 0;
    }
    int lastLine = 1;
    for (const knv::TChangeLine& l : p.Lines) {
        if (l.Line <= lastLine) Fail("rows out of line order");
        lastLine = l.Line;
        if (l.Value.size() > knv::NewValueLength) Fail("a value over 60 characters");
        for (char c : l.Value)
            if (static_cast<unsigned char>(c) < 32) Fail("a control character in a value");
    }
    knv::TStringListEx list = Sources();
    // Each entry as it writes records: name, count and trimmed value.
    auto entry = [&list](int i) {
        return list.EntryName(i) + '\n' + std::to_string(list.CountOf(i)) + '\n' +
               std::string(knv::TrimControls(list.EntryValue(i)));
    };
    std::vector<std::string> before;
    for (int i = 0; i < list.Count(); ++i)
        before.push_back(entry(i));
    knv::TValueChanges changes;
    const knv::TImportResult r = knv::ImportChanges(list, p.Lines, changes);
    if (r.Imported < 0 || r.Imported > list.Count() || r.ReplacedTyped != 0)
        Fail("import counts out of range");
    knv::TEditHistory history;
    history.Store(list, changes);
    history.Undo(list);
    if (list.Count() != static_cast<int>(before.size())) Fail("import changed the entries");
    for (int i = 0; i < list.Count(); ++i)
        if (entry(i) != before[static_cast<std::size_t>(i)])
            Fail("undo did not give the list back");
    return 0;
}
