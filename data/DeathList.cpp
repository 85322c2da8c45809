// The record list: contiguous storage of the records in file order.
#include "data/DeathList.h"

#include <cstring>

#include "data/StringList.h"

namespace knv {

namespace {
// Records sit in one vector that two helpers depend on: a page toucher working through the
// reserved room, and a group number for each record. Code that may move or free the storage stops
// the toucher first, because it was given a raw address into that room. Adding records or taking
// writable access through Item drops the groups, while rewriting through GroupOfWritten and
// Regroup keeps them.
void CheckIndex(int i, std::size_t n) {
    if (i < 0 || static_cast<std::size_t>(i) >= n)
        throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
}
} // namespace

TDeathList::TDeathList() = default;

TDeathList::~TDeathList() {
    StopPagesAhead();
}

void TDeathList::Reserve(int n) {
    if (n <= 0 || static_cast<std::size_t>(n) <= items_.capacity()) return;
    StopPagesAhead();
    items_.reserve(static_cast<std::size_t>(n));
    aheadFrom_ = items_.size();
    // With 10 records and a capacity of 100, aheadFrom_ is 10 and the touched room is 90 * 76 =
    // 6840 bytes.
    pagesAhead_ = std::make_unique<TPagesAhead>(
        items_.data() + aheadFrom_, (items_.capacity() - aheadFrom_) * sizeof(TKNVDeath));
}

TKNVDeath& TDeathList::Item(int i) {
    CheckIndex(i, items_.size());
    DropGroups();
    return items_[static_cast<std::size_t>(i)];
}

const TKNVDeath& TDeathList::Item(int i) const {
    CheckIndex(i, items_.size());
    return items_[static_cast<std::size_t>(i)];
}

int TDeathList::Add(const TKNVDeath& death) {
    StopPagesAhead();
    DropGroups();
    items_.push_back(death);
    return Count() - 1;
}

TKNVDeath* TDeathList::AddImages(const char* images, std::size_t n, std::int32_t recNo) {
    DropGroups();
    const std::size_t first = items_.size();
    if (first + n > items_.capacity()) {
        StopPagesAhead();
        items_.reserve(first + n);
    }
    // Counted from aheadFrom_, not from the first new record: after 5 records in the room, adding
    // 3 waits for 8 * 76 bytes.
    if (pagesAhead_) pagesAhead_->WaitFor((first + n - aheadFrom_) * sizeof(TKNVDeath));
    for (std::size_t k = 0; k < n; ++k) {
        TKNVDeath& death = items_.emplace_back();
        std::memcpy(&death.Rec, images + k * DeathRecordSize, DeathRecordSize);
        // Classify reads the marks and length just copied, so it must follow the memcpy.
        death.Kind = Classify(death.Rec);
        death.RecNo = recNo + static_cast<std::int32_t>(k);
    }
    return items_.data() + first;
}

void TDeathList::Clear() {
    StopPagesAhead();
    while (!items_.empty())
        items_.pop_back();
    // Swapping with an empty vector releases the capacity, which clear() may keep.
    decltype(items_)().swap(items_);
    written_.clear();
    DropGroups();
}

void TDeathList::DropGroups() {
    // The mark alone is no test: GroupOfWritten can zero it and leave groups_ filled.
    if (groupMark_ == 0 && groups_.empty()) return;
    groupMark_ = 0;
    decltype(groups_)().swap(groups_);
    loadedGroups_ = 0;
    std::string().swap(writtenBytes_);
    decltype(writtenEnds_)().swap(writtenEnds_);
}

void TDeathList::SetGroups(std::vector<std::uint32_t> groups, std::uint32_t loaded,
                           std::uint64_t mark) {
    DropGroups();
    if (groups.size() != items_.size()) return;
    groups_ = std::move(groups);
    loadedGroups_ = loaded;
    groupMark_ = mark;
}

std::uint32_t TDeathList::GroupOfWritten(std::string_view text) {
    // Past these the group numbers or the ends of the texts would not fit their 32 bits. The
    // groups are dropped, but kept in memory until the list changes: Apply is walking them.
    if (writtenBytes_.size() + text.size() >= NoGroup ||
        std::uint64_t{loadedGroups_} + writtenEnds_.size() + 1 >= NoGroup) {
        groupMark_ = 0;
        return NoGroup;
    }
    writtenBytes_.append(text);
    writtenEnds_.push_back(static_cast<std::uint32_t>(writtenBytes_.size()));
    // With 100 loaded groups, the first written text gets 100 and the next 101.
    return loadedGroups_ + static_cast<std::uint32_t>(writtenEnds_.size() - 1);
}

std::string TDeathList::Label(int i) const {
    const TKNVDeath& d = Item(i);
    switch (d.Kind) {
    case KindDeleted:
        return "KNV Deleted";
    case KindCemetery:
        return "KNV Cemetery";
    case KindSource:
        return std::string(SourceText(d.Rec));
    default:
        return {};
    }
}

} // namespace knv
