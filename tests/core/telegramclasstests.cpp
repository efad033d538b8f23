// telegramclasstests.cpp — addresses and categories the bus monitor filters and counts by.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/telegramclass.h"
#include "tests/support/hexbytes.h"

namespace {

// Telegrams in normal bit order, as the bus monitor holds them; missing bytes are 0.
Telegram FromHex(const char* hex)
{
    const std::vector<std::uint8_t> bytes = HexBytes(hex);
    Telegram t;
    // The copy stops at the shorter of the two sizes, so a short string leaves the tail as it was
    // initialised and a long one cannot overrun the telegram.
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), t.bytes.size()), t.bytes.begin());
    return t;
}

// Uses EXPECT because fatal GoogleTest assertions need a function returning void. The hex text in
// the message identifies the telegram that was refused.
TelegramCategory CategoryOf(const char* hex)
{
    TelegramClass c;
    EXPECT_TRUE(ClassifyTelegram(FromHex(hex), c)) << hex;
    return c.category;
}

}  // namespace

TEST(TelegramClassify, CategoriesByCommand)
{
    struct CategoryCase {
        const char* name;
        const char* hex;   // source header checksum segment target command d6 d7 ...
        TelegramCategory category;
    };
    // Header values 00, 04, 08 and 0C mean 6, 8, 12 and 20 bytes, and adding 02 marks a group
    // target. Neighbouring rows pin the edges of ranges: for 0x64, code 10 hex is an error and 11
    // is not, while code 80 lets the next byte decide between ack, error and other. For 0x76, 05
    // 81 is an ordinary command, whereas 0x7C with 05 80 is an error. The closing rows show that
    // 45 10 is a value for group 4, but not for group 5 or module 4.
    const CategoryCase cases[] = {
        {"ack", "0A 00 00 00 01 00", CategoryAck},
        {"0x00 data 0", "0A 04 00 00 01 00 00 05", CategoryCommand},
        {"0x00 data 3", "0A 04 00 00 01 00 03 00", CategoryError},
        {"0x10 12 bytes", "01 08 00 00 0A 10 01", CategoryCommand},
        {"0x10 8 bytes", "01 04 00 00 0A 10 01", CategoryOther},
        {"0x28", "0A 04 00 00 01 28 01", CategoryValue},
        {"0x64 code 2", "0A 04 00 00 01 64 02", CategoryError},
        {"0x64 code 16", "0A 04 00 00 01 64 10", CategoryError},
        {"0x64 code 17", "0A 04 00 00 01 64 11", CategoryOther},
        {"0x64 code 130", "0A 04 00 00 01 64 82", CategoryError},
        {"0x64 128 ok", "0A 04 00 00 01 64 80 00", CategoryAck},
        {"0x64 128 fault", "0A 04 00 00 01 64 80 03", CategoryError},
        {"0x64 128 other", "0A 04 00 00 01 64 80 09", CategoryOther},
        {"0x68", "0A 04 00 00 01 68", CategoryStatus},
        {"0x6E 0x78", "01 04 00 00 0A 6E 78", CategoryCommand},
        {"0x6E other", "01 04 00 00 0A 6E 10", CategoryOther},
        {"0x70", "01 08 00 00 0A 70", CategoryCommand},
        {"0x7B", "01 04 00 00 0A 7B", CategoryCommand},
        {"0x7D", "01 04 00 00 0A 7D", CategoryOther},
        {"0x76 refused 3", "0A 04 00 00 01 76 03 00", CategoryError},
        {"0x7C both 5..128", "0A 04 00 00 01 7C 05 80", CategoryError},
        {"0x76 d7 129", "0A 04 00 00 01 76 05 81", CategoryCommand},
        {"0x76 81 FD", "0A 04 00 00 01 76 51 FD", CategoryError},
        {"0x76 82 FC", "0A 04 00 00 01 76 52 FC", CategoryError},
        {"0x76 83 FC", "0A 04 00 00 01 76 53 FC", CategoryCommand},
        {"0x76 131 1", "0A 04 00 00 01 76 83 01", CategoryError},
        {"0x76 255 0", "0A 04 00 00 01 76 FF 00", CategoryError},
        {"0x76 12 bytes 3", "0A 08 00 00 01 76 03 00", CategoryCommand},
        {"0x7C 20 C1", "0A 0C 00 00 01 7C C1", CategoryError},
        {"0x7C 20 0 2", "0A 0C 00 00 01 7C 00 02", CategoryError},
        {"0x7C 20 0 4", "0A 0C 00 00 01 7C 00 04", CategoryCommand},
        {"0xFE 8 fault", "0A 04 00 00 01 FE 08 FF", CategoryError},
        {"0xFE 8 id", "0A 04 00 00 01 FE 04", CategoryCommand},
        {"0xFE 8 other", "0A 04 00 00 01 FE 05", CategoryOther},
        {"0xFE 20 7F", "0A 0C 00 00 01 FE 7F", CategoryCommand},
        {"0xFE 20 other", "0A 0C 00 00 01 FE 01", CategoryOther},
        {"0xFE 6", "0A 00 00 00 01 FE", CategoryOther},
        {"group 4 error report", "0A 06 00 00 04 64", CategoryError},
        {"group 4 value fault", "0A 06 00 00 04 45 7F", CategoryError},
        {"group 4 value", "0A 06 00 00 04 45 10", CategoryValue},
        {"group 4 status", "0A 06 00 00 04 12", CategoryStatus},
        {"group 5 value", "0A 06 00 00 05 45 10", CategoryOther},
        {"module 4 value", "0A 04 00 00 04 45 10", CategoryOther},
    };
    for (const CategoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CategoryOf(c.hex), c.category);
    }
}

TEST(TelegramClassify, AddressesFollowTheSegmentBits)
{
    struct AddressCase {
        const char* name;
        const char* hex;
        TelegramClass expected;
    };
    // The header decides whose segment byte 3 is. With 04 it belongs to the sender, so 7 becomes
    // the source segment and the target segment is 0. 45 contains bit 40, so 9 is the target's
    // segment, and 86 contains bit 80 plus the group bit 02, giving segment 3 and group 3.
    const AddressCase cases[] = {
        {"sender segment", "0A 04 00 07 01 28", {7, 0x0A, 0, 1, 0, CategoryValue, 0}},
        {"target segment", "01 45 00 09 21 28", {0, 0x01, 9, 0x21, 0, CategoryValue, 0}},
        {"segment group", "01 86 00 03 03 28", {0, 0x01, 3, 3, 1, CategoryValue, 0}},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        TelegramClass got;
        // A refused telegram ends the test here, since its fields would not be worth comparing.
        ASSERT_TRUE(ClassifyTelegram(FromHex(c.hex), got));
        EXPECT_EQ(got.sourceSegment, c.expected.sourceSegment);
        EXPECT_EQ(got.source, c.expected.source);
        EXPECT_EQ(got.targetSegment, c.expected.targetSegment);
        EXPECT_EQ(got.target, c.expected.target);
        EXPECT_EQ(got.isGroup, c.expected.isGroup);
        EXPECT_EQ(got.category, c.expected.category);
    }

    // Header C4 sets bits 40 and 80 together, and that combination has to be refused.
    TelegramClass invalid;
    EXPECT_FALSE(ClassifyTelegram(FromHex("01 C4 00 09 21 28"), invalid));
}

TEST(TelegramClassify, GarbageRecordsHaveNoAddress)
{
    // Both records have source 0, with a header of 00 in one and FF in the other. Later bytes such
    // as the 05 and the 11 to 55 must not leak into the addresses.
    for (const char* hex : {"00 00 00 00 00 00", "00 FF 05 00 00 00 11 22 33 44 55"}) {
        SCOPED_TRACE(hex);
        TelegramClass got;
        // Starts from a non-zero value so that the check for 0 below proves the classifier wrote
        // the field.
        got.displayWord = 0x1234;
        ASSERT_TRUE(ClassifyTelegram(FromHex(hex), got));
        EXPECT_EQ(got.category, CategoryGarbage);
        // FF marks an address as absent; 0 would not do, because it is a valid segment value in
        // the address test above.
        EXPECT_EQ(got.sourceSegment, 0xFF);
        EXPECT_EQ(got.source, 0xFF);
        EXPECT_EQ(got.targetSegment, 0xFF);
        EXPECT_EQ(got.target, 0xFF);
        EXPECT_EQ(got.displayWord, 0);
    }
    EXPECT_EQ(CategoryOf("00 04 00 00 00 28"), CategoryValue);   // header neither 0 nor 0xFF
}
