// The record layout, kind letters, reading and storing the source text, and the record list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/DeathList.h"
#include "data/DeathRecord.h"

namespace knv {
namespace {

// The length byte is set apart from chars, so a case can give a length that disagrees with the
// text, such as 200 with no characters. chars must fit the 60-byte character area, since the copy
// is bounded only by its own terminator.
TDeathRecord MakeRecord(std::int16_t deleteMark, std::int16_t cemeteryMark, int length,
                        const char* chars = "") {
    TDeathRecord r;
    std::memset(&r, 0xA5, sizeof r); // opaque bytes that must survive
    r.DeleteMark = deleteMark;
    r.CemeteryMark = cemeteryMark;
    r.SourceLength = static_cast<std::uint8_t>(length);
    // The terminator is not copied: after "AB" the area goes on with 0xA5 bytes, which lets a test
    // see what a later store overwrites.
    std::memcpy(r.SourceChars, chars, std::strlen(chars));
    return r;
}

// Expected order: a DeleteMark of -1 gives 'X' whatever else is set, then a CemeteryMark of -1 or
// -2 gives 'C', then a zero length gives 'Z' and the rest 'S'. Other mark values count as no mark,
// and the length byte alone decides between 'Z' and 'S', so three blanks are 'S'.
TEST(DeathRecord, KindFollowsTheFirstRuleThatHolds) {
    struct {
        std::int16_t del, cem;
        int length;
        const char* chars;
        char kind;
    } cases[] = {
        {-1, 0, 5, "Smith", 'X'},      {-1, -2, 5, "Smith", 'X'}, {-1, -1, 0, "", 'X'},
        {0, -1, 5, "Smith", 'C'},      {0, -2, 0, "", 'C'},       {-2, 0, 5, "Smith", 'S'},
        {0, -3, 0, "", 'Z'},           {-2, -3, 3, "abc", 'S'},   {0, 0, 0, "not blank", 'Z'},
        {0, 0, 3, "   ", 'S'},         {1, 1, 60, "x", 'S'},      {0, 0, 200, "", 'S'},
        {0x7FFF, -32768, 1, "a", 'S'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.del << "/" << c.cem << "/" << c.length);
        EXPECT_EQ(Classify(MakeRecord(c.del, c.cem, c.length, c.chars)), c.kind);
    }
}

TEST(DeathRecord, MarksAreLittleEndianAtTheirOffsets) {
    unsigned char bytes[70] = {};
    bytes[0] = 0xFF, bytes[1] = 0xFF;
    TDeathRecord r;
    std::memcpy(&r, bytes, 70);
    EXPECT_EQ(Classify(r), 'X');
    std::memset(bytes, 0, 70);
    bytes[4] = 0xFE, bytes[5] = 0xFF;
    std::memcpy(&r, bytes, 70);
    EXPECT_EQ(Classify(r), 'C');
    // Taken high byte first, this pair would be -2 and the kind 'C', so the 'S' below also proves
    // the byte order.
    bytes[4] = 0xFF, bytes[5] = 0xFE; // -257: no meaning
    // The length sits at byte 8 and the characters start at byte 9.
    bytes[8] = 2, bytes[9] = 'A', bytes[10] = 'B';
    std::memcpy(&r, bytes, 70);
    EXPECT_EQ(Classify(r), 'S');
    EXPECT_EQ(SourceText(r), "AB");
}

TEST(DeathRecord, SourceTextNeverReachesBeyondTheRecord) {
    const std::string sixty(60, 'q');
    struct {
        int length;
        std::string expected;
    } cases[] = {{0, ""}, {1, "q"}, {60, sixty}, {61, sixty}, {255, sixty}};
    for (const auto& c : cases) {
        TDeathRecord r = MakeRecord(0, 0, c.length, sixty.c_str());
        // Byte 69 directly follows the 60 characters; a read that trusted a length of 61 would end
        // in this 'Z'.
        r.Opaque69 = 'Z';
        EXPECT_EQ(SourceText(r), c.expected) << "length byte " << c.length;
    }
}

// A text over 60 characters is cut to 60, and a shorter one leaves the old characters behind it in
// place: "XY" over "ABCDEF" leaves "XYCDEF". Storing an empty text changes the length byte alone.
TEST(DeathRecord, StoringATextTouchesOnlyLengthAndItsCharacters) {
    const std::string seventyFive = std::string(60, 'a') + std::string(15, 'b');
    struct {
        const char* before;
        std::string text;
        std::string readBack;
        std::string area; // the first 10 character bytes afterwards
    } cases[] = {
        {"ABCDEF", "XY", "XY", "XYCDEF\xA5\xA5\xA5\xA5"},
        {"ABCDEF", "", "", "ABCDEF\xA5\xA5\xA5\xA5"},
        {"AB", "123456", "123456", "123456\xA5\xA5\xA5\xA5"},
        {"", seventyFive, std::string(60, 'a'), std::string(10, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDeathRecord r = MakeRecord(3, 4, static_cast<int>(std::strlen(c.before)), c.before);
        TDeathRecord before = r;
        StoreSource(r, c.text);
        EXPECT_EQ(r.SourceLength, c.readBack.size());
        EXPECT_EQ(SourceText(r), c.readBack);
        EXPECT_EQ(std::string(r.SourceChars, 10), c.area);
        // Everything outside the length byte and the stored characters is unchanged.
        const auto* a = reinterpret_cast<const unsigned char*>(&before);
        const auto* b = reinterpret_cast<const unsigned char*>(&r);
        for (std::size_t k = 0; k < sizeof r; ++k) {
            // For "XY" bytes 8 to 10 are skipped and byte 11 onwards must match; for the cut text
            // bytes 8 to 68 are skipped, so byte 69 is still compared.
            if (k == 8 || (k >= 9 && k < 9 + c.readBack.size())) continue;
            EXPECT_EQ(a[k], b[k]) << "byte " << k;
        }
    }
}

TEST(DeathRecord, NewObjectIsBlankWithNoRecordNumberAndZeroBytes) {
    TKNVDeath d;
    EXPECT_EQ(d.Kind, ' ');
    EXPECT_EQ(d.RecNo, -1);
    // Compared as raw bytes so that the opaque parts of the record are covered too.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&d.Rec);
    for (std::size_t k = 0; k < sizeof d.Rec; ++k)
        EXPECT_EQ(bytes[k], 0) << k;
}

TEST(DeathList, HoldsRecordsInOrderWithLabelsByKind) {
    TDeathList list;
    struct {
        TDeathRecord rec;
        std::string label;
    } cases[] = {{MakeRecord(-1, 0, 3, "abc"), "KNV Deleted"},
                 {MakeRecord(0, -2, 3, "abc"), "KNV Cemetery"},
                 {MakeRecord(0, 0, 3, "abc"), "abc"},
                 {MakeRecord(0, 0, 0, "abc"), ""}};
    for (const auto& c : cases) {
        TKNVDeath d;
        d.Rec = c.rec;
        d.Kind = Classify(c.rec);
        // The count before adding is the index the record will get, so Add must return the same
        // number.
        d.RecNo = list.Count();
        EXPECT_EQ(list.Add(d), d.RecNo);
    }
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.Item(i).RecNo, i);
        EXPECT_EQ(list.Label(i), cases[i].label);
    }
    // The record still holds "abc", so the empty label shows that Label goes by the current Kind,
    // not by the text or the kind at adding.
    list.Item(2).Kind = 'Z';
    EXPECT_EQ(list.Label(2), "");
    // Index 4 is one past the last of the four records.
    EXPECT_THROW(list.Item(4), std::exception);
    EXPECT_THROW(list.Item(-1), std::exception);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
} // namespace knv
