// A source text as one 64-byte key: its length byte, its characters and zeros after them, read
// as eight words. Two texts of at most 60 characters are equal exactly when their keys are, so a
// table of texts compares and hashes keys instead of strings.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/DeathRecord.h"
#include "data/HashTable.h"

namespace knv {

struct TSourceKey {
    std::uint64_t words[8];

    // A text longer than 60 characters has the length byte LongText: its key is that of every
    // text with the same first 60 characters, and of no record's text.
    static constexpr unsigned LongText = 0xFF;

    // The key of SourceText(rec). The length byte and the 60 character bytes are copied whole and
    // what lies past the text is then cleared: a copy of a fixed size needs no call to the C
    // library, and the record is read once.
    static TSourceKey OfRecord(const TDeathRecord& rec) {
        static_assert(offsetof(TDeathRecord, SourceChars) ==
                      offsetof(TDeathRecord, SourceLength) + 1);
        TSourceKey key;
        key.words[7] = 0;
        std::memcpy(key.words, &rec.SourceLength, 1 + SourceCapacity);
        const unsigned n = std::min<unsigned>(key.words[0] & 0xFF, SourceCapacity);
        key.words[0] = (key.words[0] & ~std::uint64_t{0xFF}) | n;
        key.KeepBytes(n + 1);
        return key;
    }

    static TSourceKey Of(std::string_view text) {
        TSourceKey key{};
        const std::size_t n = std::min(text.size(), SourceCapacity);
        char* const bytes = reinterpret_cast<char*>(key.words);
        bytes[0] = static_cast<char>(text.size() > SourceCapacity ? LongText : n);
        std::memcpy(bytes + 1, text.data(), n);
        return key;
    }

    unsigned Length() const { return static_cast<unsigned>(words[0] & 0xFF); }
    // The text, for a key of at most 60 characters.
    std::string_view Text() const {
        return std::string_view(reinterpret_cast<const char*>(words) + 1,
                                std::min<unsigned>(Length(), SourceCapacity));
    }

    bool operator==(const TSourceKey& o) const {
        std::uint64_t diff = 0;
        for (int w = 0; w < 8; ++w)
            diff |= words[w] ^ o.words[w];
        return diff == 0;
    }

    // The key's 64 bytes are one block of HashBytes: eight products that do not wait for
    // each other.
    std::uint64_t Hash() const {
        return HashBytes(std::string_view(reinterpret_cast<const char*>(words), sizeof words));
    }

  private:
    // Clears every byte from `keep` on.
    void KeepBytes(unsigned keep) {
        for (unsigned w = 0; w < 8; ++w) {
            const unsigned k = std::min(8u, keep > 8 * w ? keep - 8 * w : 0u);
            words[w] &= k == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * k)) - 1;
        }
    }
};
static_assert(sizeof(TSourceKey) == 64);

} // namespace knv
