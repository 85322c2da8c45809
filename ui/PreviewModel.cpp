/*
 * Turns a finished preview into what the list view shows. Titles and cell texts are worked out on
 * request and nothing is cached; the source texts are read through the list reference at that
 * moment, so the list has to outlive the model.
 */
#include "ui/PreviewModel.h"

#include <utility>

namespace knv {

TPreviewModel::TPreviewModel(const TStringListEx& list, TApplyPreview preview,
                             std::function<void()> apply)
    : list_(list), preview_(std::move(preview)), apply_(std::move(apply)) {}

const char* TPreviewModel::ColumnTitle(int col) {
    static const char* const titles[ColumnCount] = {"Source Text", "Records", "Written As", "Note"};
    return col >= 0 && col < ColumnCount ? titles[col] : "";
}

std::string TPreviewModel::CellText(int row, int col) const {
    if (row < 0 || row >= RowCount()) return {};
    const TPreviewRow& r = Row(row);
    switch (col) {
    case ColSourceText: {
        // A row carries only a position in the list, so a position that no longer fits gives an
        // empty cell and not a read outside the list.
        if (r.Entry < 0 || r.Entry >= list_.Count()) return {};
        // The name as the grid's Source Text column shows it.
        return std::string(TEntryParts(list_, r.Entry).Name());
    }
    case ColRecords:
        return std::to_string(r.Records);
    case ColWrittenAs:
        return r.WrittenAs;
    case ColNote:
        return r.Note;
    default:
        return {};
    }
}

std::string TPreviewModel::Summary() const {
    return std::to_string(preview_.Records) + " Records in " + std::to_string(RowCount()) +
           " Sources Will Change.";
}

bool TPreviewModel::Apply() {
    if (!apply_) return false;
    apply_();
    return true;
}

} // namespace knv
