// Small builders for the source-edit tests: a source list in a chosen order and in-memory records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/DeathList.h"
#include "data/SourceEdits.h"
#include "data/StringListEx.h"
#include "tests/unit/support/StoreAtOnce.h"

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

// What a load notes of the records that it counts under an entry of another name: each "S"
// record whose text names no entry exactly but equals an entry's name by the list's comparison.
inline void CountVariants(TStringListEx& list, const TDeathList& deaths) {
    for (int r = 0; r < deaths.Count(); ++r) {
        const TKNVDeath& d = deaths.Item(r);
        if (d.Kind != KindSource) continue;
        const std::string text(SourceText(d.Rec));
        const int i = list.FindName(text);
        if (i >= 0 && list.EntryName(i) != text) list.AddVariant(text, list.EntryName(i));
    }
}

} // namespace knv::test
