// The table is filled from the platform's answers for each byte; which letters are one with case
// ignored comes from the list's own comparison, through its sort keys.
#include "system/CharClass.h"

#include "system/Collation.h"

#include <map>
#include <string>

namespace knv {

namespace {

TAnsiChars Build() {
    TAnsiChars t;
    std::map<std::string, unsigned char> firstOfKey;
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        t.Upper[c] = t.Lower[c] = t.Fold[c] = c;
        TCharFacts f;
        if (!SystemCharFacts(c, f)) continue;
        t.Letter[c] = f.letter;
        t.Upper[c] = f.upper;
        t.Lower[c] = f.lower;
        if (!f.letter) continue;
        const std::string key = LocaleSortKey(std::string(1, static_cast<char>(c)), false);
        // A letter the comparison ignores altogether has no key to share.
        if (key.empty()) continue;
        t.Fold[c] = firstOfKey.try_emplace(key, c).first->second;
    }
    return t;
}

} // namespace

const TAnsiChars& AnsiChars() {
    static const TAnsiChars table = Build();
    return table;
}

} // namespace knv
