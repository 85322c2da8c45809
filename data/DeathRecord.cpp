// Kind letters and the source text of a death record.
#include "data/DeathRecord.h"

#include <algorithm>
#include <cstring>

namespace knv {

// Marks outrank the length byte, so a deleted record stays 'X' even with a source text; reading
// and storing that text both clamp to SourceCapacity.
char Classify(const TDeathRecord& rec) {
    if (rec.DeleteMark == -1) return KindDeleted;
    if (rec.CemeteryMark == -1 || rec.CemeteryMark == -2) return KindCemetery;
    return rec.SourceLength > 0 ? KindSource : KindNoSource;
}

std::string_view SourceText(const TDeathRecord& rec) {
    std::size_t n = std::min<std::size_t>(rec.SourceLength, SourceCapacity);
    // The view points into rec and is valid only while rec lives unchanged.
    return {rec.SourceChars, n};
}

void StoreSource(TDeathRecord& rec, std::string_view text) {
    std::size_t n = std::min(text.size(), SourceCapacity);
    rec.SourceLength = static_cast<std::uint8_t>(n);
    if (n > 0) std::memcpy(rec.SourceChars, text.data(), n);
}

} // namespace knv
