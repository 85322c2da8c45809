// The records of the open file, one TKNVDeath per record in file order, stored contiguously.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/DeathRecord.h"
#include "system/TouchedMemory.h"

namespace knv {

class TDeathList {
  public:
    TDeathList();
    ~TDeathList();
    TDeathList(const TDeathList&) = delete;
    TDeathList& operator=(const TDeathList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // The records the list has room for without taking more memory.
    std::size_t Capacity() const { return items_.capacity(); }
    TKNVDeath& Item(int i);
    const TKNVDeath& Item(int i) const;
    int Add(const TKNVDeath& death);
    // Room for n records in all, so that adding up to n moves none of them. A large room has its
    // fresh pages brought in on another thread, ahead of the records AddImages writes into it.
    void Reserve(int n);
    // Adds the n records whose 70-byte images follow each other from `images`, each with its
    // kind and numbered from recNo on, and returns the first of them; the pointer holds until
    // the list changes again. They are built in place, in the room past the last record.
    TKNVDeath* AddImages(const char* images, std::size_t n, std::int32_t recNo);
    // Removes every record, last to first, and gives back the memory that held them.
    void Clear();
    // "KNV Deleted", "KNV Cemetery", the source text or empty, by the record's kind.
    std::string Label(int i) const;

    // The texts that Apply wrote into records since the list was filled. A load counted every
    // other text the records carry; these a later Apply has to place among the names itself.
    const std::unordered_set<std::string>& WrittenTexts() const { return written_; }
    void NoteWritten(std::string_view text) { written_.emplace(text); }

  private:
    // Stops the touching of the room (before the room is moved or given back).
    void StopPagesAhead() { pagesAhead_.reset(); }

    std::vector<TKNVDeath> items_;
    // Touches the room past the records that Reserve made, from its start on; AddImages writes
    // records only into the room that it has given over.
    std::unique_ptr<TPagesAhead> pagesAhead_;
    std::size_t aheadFrom_ = 0; // the record at the start of the touched room
    std::unordered_set<std::string> written_;
};

} // namespace knv
