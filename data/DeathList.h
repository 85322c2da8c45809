// The records of the open file, one TKNVDeath per record in file order, stored contiguously.
#pragma once

#include <string>
#include <vector>

#include "data/DeathRecord.h"
#include "toolkit/TouchedMemory.h"

namespace knv {

class TDeathList {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    TKNVDeath& Item(int i);
    const TKNVDeath& Item(int i) const;
    int Add(const TKNVDeath& death);
    // Adds n records as constructed and returns the first of them, for a loader to fill in
    // place; the pointer holds until the list changes again.
    TKNVDeath* AddConstructed(std::size_t n);
    void Reserve(int n) { items_.reserve(static_cast<std::size_t>(n)); }
    // Releases every record, last to first, and the memory that held them.
    void Clear();
    // "KNV Deleted", "KNV Cemetery", the source text or empty, by the record's kind.
    std::string Label(int i) const;

  private:
    // A million records are 76 MB: their pages are faulted in on several threads when the list
    // reserves room for a whole file.
    std::vector<TKNVDeath, TTouchedAllocator<TKNVDeath>> items_;
};

} // namespace knv
