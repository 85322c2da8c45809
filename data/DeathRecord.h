// The 70-byte death record of DEATHS.DTA, its kind letter, its source text, and TKNVDeath, the
// record as held in memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace knv {

static_assert(std::endian::native == std::endian::little, "the record layout is little-endian");

constexpr std::size_t DeathRecordSize = 70;
// The width of a record's source text, and with it of every new value: the one place of the 60.
constexpr std::size_t SourceCapacity = 60;

struct TDeathRecord {
    std::int16_t DeleteMark;   // -1: deleted
    std::uint8_t Opaque2[2];   // carried unchanged
    std::int16_t CemeteryMark; // -1 or -2: cemetery record
    std::uint8_t Opaque6[2];
    std::uint8_t SourceLength; // 0 to 60 in a well-formed record
    char SourceChars[SourceCapacity];
    std::uint8_t Opaque69;
};
static_assert(sizeof(TDeathRecord) == DeathRecordSize);
static_assert(offsetof(TDeathRecord, CemeteryMark) == 4);
static_assert(offsetof(TDeathRecord, SourceLength) == 8);
static_assert(offsetof(TDeathRecord, SourceChars) == 9);
static_assert(offsetof(TDeathRecord, Opaque69) == 69);

constexpr char KindDeleted = 'X';
constexpr char KindCemetery = 'C';
constexpr char KindSource = 'S';
constexpr char KindNoSource = 'Z';

// The first rule that holds: deleted, cemetery, with source, without source.
char Classify(const TDeathRecord& rec);

// The stored text. A length byte above 60 gives the 60 character bytes: nothing beyond the
// record is ever read.
std::string_view SourceText(const TDeathRecord& rec);

// Cuts the text to 60 characters, sets the length byte and writes that many characters; the
// rest of the character area and every other byte stay as they were.
void StoreSource(TDeathRecord& rec, std::string_view text);

// One record in memory. Held by value in TDeathList and never used through a base pointer, so
// it has no virtual destructor: that keeps it trivially copyable and 8 bytes smaller. The record
// comes first, so that the kind fills the byte after its 70.
class TKNVDeath {
  public:
    TDeathRecord Rec{};
    char Kind = ' ';
    std::int32_t RecNo = -1;
};
static_assert(sizeof(TKNVDeath) == 76);

} // namespace knv
