// Values stored at once, without a window's history, for tests and benchmarks that set up or
// check a list: each goes through the one path of value changes (TEditHistory::Store) and the
// step it keeps is dropped. The program itself has no such shortcut.
#pragma once

#include "data/BulkEdits.h"
#include "data/ChangeList.h"
#include "data/EditHistory.h"
#include "data/SourceEdits.h"
#include "data/StringListEx.h"
#include "system/Memory.h"

#include <span>
#include <string_view>
#include <vector>

namespace knv {

// Every value of changes stored, or none (see TEditHistory::Store).
inline void StoreValues(TStringListEx& list, const TValueChanges& changes) {
    TEditHistory history;
    history.Store(list, changes);
}

// NewValueFor, stored at once in the entry found, which takes `name` as its name (the list's
// lookup ignores letter case; a row's text is what the entry is then named).
inline TStoreResult StoreNewValue(TStringListEx& sources, std::string_view name,
                                  std::string_view typed) {
    const int i = sources.FindName(name);
    if (i < 0)
        return sources.FindName(TrimControls(name)) >= 0 ? TStoreResult::Dropped
                                                         : TStoreResult::NoEntry;
    BeforeGrowth(TGrowth::NewValue);
    sources.StoreValue(name, MakeNewValue(typed));
    return TStoreResult::Stored;
}

// TransformValues, stored at once (all or nothing).
inline TBulkOutcome TransformValues(TStringListEx& list, std::span<const int> entries,
                                    const TTextTransform& transform) {
    TValueChanges changes;
    const TBulkOutcome outcome = TransformValues(list, entries, transform, changes);
    StoreValues(list, changes);
    return outcome;
}

// ImportChanges, stored at once.
inline TImportResult ImportChanges(TStringListEx& sources, const std::vector<TChangeLine>& lines) {
    TValueChanges changes;
    const TImportResult result = ImportChanges(sources, lines, changes);
    StoreValues(sources, changes);
    return result;
}

} // namespace knv
