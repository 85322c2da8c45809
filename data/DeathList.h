// The records of the open file, one TKNVDeath per record in file order, stored contiguously.
#pragma once

#include <string>
#include <vector>

#include "data/DeathRecord.h"

namespace knv {

class TDeathList {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    TKNVDeath& Item(int i);
    const TKNVDeath& Item(int i) const;
    int Add(const TKNVDeath& death);
    // Adds the n records whose 70-byte images follow each other from `images`, each with its
    // kind and numbered from recNo on, and returns the first of them; the pointer holds until
    // the list changes again. Each is written once, in place.
    TKNVDeath* AddImages(const char* images, std::size_t n, std::int32_t recNo);
    void Reserve(int n) { items_.reserve(static_cast<std::size_t>(n)); }
    // The room reserved past the last record, which AddImages fills without moving the
    // records: its first byte, and its size in bytes.
    void* Spare(std::size_t& bytes) {
        bytes = (items_.capacity() - items_.size()) * sizeof(TKNVDeath);
        return items_.data() + items_.size();
    }
    // Releases every record, last to first, and the memory that held them.
    void Clear();
    // "KNV Deleted", "KNV Cemetery", the source text or empty, by the record's kind.
    std::string Label(int i) const;

  private:
    // A million records are 76 MB: the loader has their pages brought in on another thread
    // while it reads (TPagesAhead).
    std::vector<TKNVDeath> items_;
};

} // namespace knv
