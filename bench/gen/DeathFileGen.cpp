// The death-record file generator.
#include "DeathFileGen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace knv::gen {

namespace {

// Builds a file of 70-byte records in memory and writes it out in one go. GenerateDeathFile makes
// a pool of base texts, fills the whole buffer with random bytes, then shapes each record as
// deleted, cemetery, without source or with a text from the pool. One TRandom serves these steps
// in turn, so an added, dropped or moved draw changes what follows it for the same seed.
constexpr std::size_t RecordSize = 70;

class TRandom {
  public:
    explicit TRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }

  private:
    std::uint64_t state_;
};

const char* const Kinds[] = {
    "Parish register", "Census",       "Death certificate", "Obituary",  "Headstone",
    "Burial index",    "Family bible", "Probate record",    "Newspaper", "Letter"};
// The escapes are single bytes above 127, not UTF-8. Both tables need ten items, as BaseText
// indexes them modulo 10.
const char* const Places[] = {
    "St. Mary's", "Ste-H\xE9l\xE8ne", "Gr\xFCnwald", "Oak Hill",     "Brighton",
    "Z\xFCrich",  "O'Neill farm",     "Mill Creek",  "S\xE3o Paulo", "Dover"};

// Distinct base texts: the index is spelled into the text, so base texts never coincide.
std::string BaseText(std::int64_t k, TRandom& rnd) {
    char buf[96];
    // k = 1234 takes Kinds[4], Places[3] and 12: "Headstone, Oak Hill 12 p." and a page from 0 to
    // 399.
    std::snprintf(buf, sizeof buf, "%s, %s %lld p.%u", Kinds[k % 10], Places[(k / 10) % 10],
                  static_cast<long long>(k / 100), static_cast<unsigned>(rnd.Below(400)));
    std::string s(buf);
    if (s.size() > 60) s.resize(60);
    return s;
}

// One draw decides: 1 in 20 for each change, 17 in 20 for none. Only ASCII letters change case.
std::string Variant(std::string s, TRandom& rnd) {
    switch (rnd.Below(20)) {
    case 0: // upper case
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        break;
    case 1: // lower case
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        break;
    case 2: // trailing blank
        if (s.size() < 60) s.push_back(' ');
        break;
    default:
        break;
    }
    return s;
}

} // namespace

std::string GenerateDeathFile(const TGenOptions& options) {
    TRandom rnd(options.seed);
    // At least 1, since picks are taken modulo d and index the pool.
    const std::int64_t d = std::max<std::int64_t>(options.distinct, 1);
    std::vector<std::string> pool;
    pool.reserve(static_cast<std::size_t>(d));
    for (std::int64_t k = 0; k < d; ++k)
        pool.push_back(BaseText(k, rnd));

    std::string out(static_cast<std::size_t>(options.records) * RecordSize +
                        static_cast<std::size_t>(std::clamp(options.tail, 0, 69)),
                    '\0');
    for (std::size_t p = 0; p < out.size(); p += 8) {
        std::uint64_t r = rnd.Next();
        std::memcpy(&out[p], &r, std::min<std::size_t>(8, out.size() - p));
    }
    for (std::int64_t n = 0; n < options.records; ++n) {
        unsigned char* rec = reinterpret_cast<unsigned char*>(&out[n * RecordSize]);
        // Random marks must not accidentally mean deleted or cemetery.
        if (rec[0] == 0xFF && rec[1] == 0xFF) rec[1] = 0x7F;
        if ((rec[4] == 0xFF || rec[4] == 0xFE) && rec[5] == 0xFF) rec[5] = 0x7F;
        std::uint64_t kind = rnd.Below(100);
        // kind runs from 0 to 99: below 3 deleted, 3 to 5 cemetery, 6 to 9 no source, the rest a
        // text. Deleted and cemetery records keep a random length byte in rec[8], which may exceed
        // 60.
        if (kind < 3) { // deleted, sometimes also marked cemetery
            rec[0] = rec[1] = 0xFF;
            if (kind == 0) rec[4] = 0xFE, rec[5] = 0xFF;
        } else if (kind < 6) {
            rec[4] = (kind == 3) ? 0xFE : 0xFF;
            rec[5] = 0xFF;
        } else if (kind < 10) {
            rec[8] = 0;
        } else {
            // A few texts are very common: a third of the records share eight of them.
            std::int64_t pick = rnd.Below(3) == 0 ? static_cast<std::int64_t>(rnd.Below(8)) % d
                                                  : static_cast<std::int64_t>(rnd.Below(d));
            std::string text = Variant(pool[static_cast<std::size_t>(pick)], rnd);
            rec[8] = static_cast<unsigned char>(text.size());
            // At most 60 bytes from offset 9 end at byte 68, inside the record.
            std::memcpy(rec + 9, text.data(), text.size());
        }
    }
    return out;
}

bool WriteDeathFile(const std::string& path, const TGenOptions& options) {
    std::string bytes = GenerateDeathFile(options);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first, so the file is closed after a failed write too, and an error in its last
    // flush counts as failure.
    return std::fclose(f) == 0 && ok;
}

} // namespace knv::gen
