// Small builders for the source-edit tests: a source list in a chosen order and in-memory records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/DeathList.h"
#include "data/SourceEdits.h"
#include "data/StringListEx.h"

namespace knv::test {

// An unsorted source list as a load leaves it, entries in the given order with empty values.
inline void FillSources(TStringListEx& list, const std::vector<std::string>& names) {
    list.SetSorted(false);
    for (const auto& n : names)
        list.AddCounted(n + ValueSeparator);
}

// Sets entry i's text directly: name, separator, value.
inline void SetValue(TStringListEx& list, int i, const std::string& value) {
    list.SetEntryText(i, list.EntryName(i) + ValueSeparator + value);
}

// A record of the given kind whose character area is first filled with `fill`, then holds `text`.
inline TKNVDeath MakeDeath(char kind, const std::string& text, char fill = '#') {
    TKNVDeath d;
    d.Kind = kind;
    if (kind == KindDeleted) d.Rec.DeleteMark = -1;
    if (kind == KindCemetery) d.Rec.CemeteryMark = -2;
    for (std::size_t i = 0; i < sizeof d.Rec.SourceChars; ++i)
        d.Rec.SourceChars[i] = fill;
    d.Rec.Opaque69 = 0x5A;
    StoreSource(d.Rec, text);
    return d;
}

} // namespace knv::test
