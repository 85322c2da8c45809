// The records of the open file, one TKNVDeath per record in file order, stored contiguously.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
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

    // The group of each record's source text, where the list knows them: a load groups the
    // texts as it counts them into a list, and marks the list and these records alike with a mark
    // of that load. Record i carries a text of group Groups()[i], or NoGroup when it is no "S"
    // record: group k < LoadedGroups() is the load's entry k, whose name its text equals by the
    // list's comparison; group LoadedGroups() + j carries the text WrittenGroupText(j), which Apply
    // wrote. Adding records, and writable access to one through Item, drop the groups: the list
    // can no longer vouch for them.
    static constexpr std::uint32_t NoGroup = 0xFFFFFFFF;
    bool Grouped() const { return groupMark_ != 0; }
    std::uint64_t GroupMark() const { return groupMark_; }
    std::span<const std::uint32_t> Groups() const { return groups_; }
    std::uint32_t LoadedGroups() const { return loadedGroups_; }
    std::size_t WrittenGroups() const { return writtenEnds_.size(); }
    std::string_view WrittenGroupText(std::size_t j) const {
        const std::uint32_t from = j == 0 ? 0 : writtenEnds_[j - 1];
        return std::string_view(writtenBytes_).substr(from, writtenEnds_[j] - from);
    }
    // The load's groups (a group a record, as above), once every record is added. A mark of 0
    // marks nothing.
    void SetGroups(std::vector<std::uint32_t> groups, std::uint32_t loaded, std::uint64_t mark);
    // The group of records about to be rewritten with text, or NoGroup (and the list no longer
    // Grouped, though Groups() stays readable until the list changes) where there are no more
    // group numbers to give.
    std::uint32_t GroupOfWritten(std::string_view text);
    // For rewriting source texts in place: the records side by side, groups kept. The caller
    // gives each record it rewrites the group of its new text with Regroup.
    TKNVDeath* RewritableItems() { return items_.data(); }
    void Regroup(std::size_t i, std::uint32_t group) noexcept {
        if (groupMark_ != 0) groups_[i] = group;
    }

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
    std::uint64_t groupMark_ = 0;
    std::vector<std::uint32_t> groups_;
    std::uint32_t loadedGroups_ = 0;
    std::string writtenBytes_;               // the written texts one after another
    std::vector<std::uint32_t> writtenEnds_; // where each ends in writtenBytes_
    void DropGroups();
};

} // namespace knv
