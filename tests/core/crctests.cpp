// crctests.cpp — CRC-8 and CRC-16 against their published check values.
#include <gtest/gtest.h>

#include "protocol/crc.h"
#include "tests/support/hexbytes.h"

TEST(Crc, PublishedCheckValues)
{
    EXPECT_EQ(ComputeCrc8(TextBytes("123456789")), 0xFB);
    EXPECT_EQ(ComputeCrc8(TextBytes("abc")), 0x74);
    EXPECT_EQ(ComputeCrc8({}), 0xFF);

    EXPECT_EQ(ComputeCrc16(TextBytes("123456789")), 0xBB3D);
    EXPECT_EQ(ComputeCrc16({}), 0x0000);
    EXPECT_EQ(ComputeCrc16(HexBytes("01")), 0xC0C1);
}
