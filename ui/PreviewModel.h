// The Preview Changes dialog without its window: what Apply Changes would do to the records, one
// row per source text whose records would change, the line above the list, and Apply Changes run
// from the dialog. The Win32 dialog shows it (ui/PreviewDialog_win.cpp); tests drive it directly.
#pragma once

#include "data/SourceEdits.h"
#include "data/StringListEx.h"

#include <cstdint>
#include <functional>
#include <string>

namespace knv {

class TPreviewModel {
  public:
    enum TColumn { ColSourceText, ColRecords, ColWrittenAs, ColNote, ColumnCount };

    // Over a preview of the list's set values; apply runs the window's Apply Changes, and an
    // empty one means Apply cannot run from here (the window takes no changes).
    TPreviewModel(const TStringListEx& list, TApplyPreview preview, std::function<void()> apply);

    static const char* ColumnTitle(int col);
    int RowCount() const { return static_cast<int>(preview_.Rows.size()); }
    std::int64_t Records() const { return preview_.Records; }
    const TPreviewRow& Row(int row) const { return preview_.Rows[static_cast<std::size_t>(row)]; }
    // The text of a cell as the list shows it, whole (a byte 0 as a blank); empty outside the
    // rows and columns.
    std::string CellText(int row, int col) const;
    // "N Records in M Sources Will Change."
    std::string Summary() const;

    bool CanApply() const { return static_cast<bool>(apply_); }
    // Runs Apply Changes as the window's button does; false when it cannot run from here.
    bool Apply();

  private:
    std::string RawCellText(int row, int col) const;

    const TStringListEx& list_;
    TApplyPreview preview_;
    std::function<void()> apply_;
};

} // namespace knv
