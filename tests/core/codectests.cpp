// codectests.cpp — hexadecimal text, Base64 and the 1-bit run code.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/bitruncodec.h"
#include "common/hextext.h"

namespace {

// Runs three converters over fixed vectors and round trips. They write into buffers the caller
// supplies, so the cases vary the buffer as well as the input: a result that does not fit gives -1
// from the hex and Base64 functions and kBitRunOutputFull from the run coder. RoundTrip checks
// status and bit count in both directions and leaves the comparison of the bits to its caller.
std::vector<std::uint8_t> CodecBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

}  // namespace

TEST(HexText, PairsOfDigitsBecomeBytes)
{
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(HexTextToBytes("0a1B", out), 2);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x1B);
    EXPECT_EQ(HexTextToBytes("fF00abc", out), 3);   // the odd last digit is not read
    EXPECT_EQ(out[2], 0xAB);
    EXPECT_EQ(HexTextToBytes("", out), 0);

    // Signs, a 0x prefix and blanks are accepted by strtol and its like; here one such character
    // fails the whole call.
    for (const char* bad : {"0g", "-1", "+1", "0x", " 1", "1 "}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(HexTextToBytes(bad, out), -1);
    }
    std::array<std::uint8_t, 1> small{};
    EXPECT_EQ(HexTextToBytes("0a1b", small), -1);
}

TEST(Base64, EncodesAndDecodesStandardText)
{
    struct Case { const char* data; const char* text; };
    const Case cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"Many", "TWFueQ=="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<char, 16> text{};
        // The filler proves that the encoder writes the closing zero: without it the string built
        // from text.data() would run on into the x characters.
        text.fill('x');
        EXPECT_EQ(Base64Encode(CodecBytes(c.data), text), static_cast<int>(std::string_view(c.text).size()));
        EXPECT_EQ(std::string(text.data()), c.text);

        std::array<std::uint8_t, 16> data{};
        data.fill(0xEE);
        const int count = Base64Decode(c.text, data);
        // ASSERT, because count is used as an offset and an index below; -1 would read before the
        // buffer.
        ASSERT_EQ(count, static_cast<int>(std::string_view(c.data).size()));
        EXPECT_EQ(std::string(data.begin(), data.begin() + count), c.data);
        EXPECT_EQ(data[count], 0);
    }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip)
{
    std::vector<std::uint8_t> data(256);
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<std::uint8_t>(i);
    // 256 bytes are 85 groups of three and one byte over, so 86 groups of four characters, plus
    // the closing zero.
    std::vector<char> text(4 * 86 + 1);
    ASSERT_EQ(Base64Encode(data, text), 4 * 86);
    std::vector<std::uint8_t> back(257);
    ASSERT_EQ(Base64Decode(std::string_view(text.data(), 4 * 86), back), 256);
    back.pop_back();
    EXPECT_EQ(back, data);
}

TEST(Base64, BuffersMustHoldTheResultAndItsZero)
{
    std::array<char, 5> five{};
    std::array<char, 4> four{};
    EXPECT_EQ(Base64Encode(CodecBytes("Man"), five), 4);
    EXPECT_EQ(Base64Encode(CodecBytes("Man"), four), -1);

    std::array<std::uint8_t, 3> three{};
    std::array<std::uint8_t, 2> two{};
    // The room needed follows the bytes really decoded: TWE= gives two and the zero, so three are
    // enough although a full group would need four.
    EXPECT_EQ(Base64Decode("TWE=", three), 2);
    EXPECT_EQ(Base64Decode("TWE=", two), -1);
    EXPECT_EQ(Base64Decode("TWFu", three), -1);     // 3 bytes and the zero do not fit
    EXPECT_EQ(Base64Decode("", std::span<std::uint8_t>()), -1);
}

TEST(Base64, RejectsBadText)
{
    std::array<std::uint8_t, 16> out{};
    // The last three have a valid length of four, so it is the character that is refused, line
    // breaks and blanks included.
    for (const char* bad : {"TWF", "TWFuT", "TW!u", "TWF\n", "TW u"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Base64Decode(bad, out), -1);
    }
}

namespace {

std::vector<std::uint8_t> RoundTrip(const std::vector<std::uint8_t>& bits, std::size_t bitCount)
{
    // The worst case is a run of one for each bit, which costs a whole code per bit; the two extra
    // bytes cover the rounding down.
    std::vector<std::uint8_t> codes(bitCount * kBitRunCodeBits / 8 + 2);
    std::size_t codeBits = 0;
    EXPECT_EQ(EncodeBitRuns(bits, bitCount, codes, codeBits), kBitRunDone);
    std::vector<std::uint8_t> back(bits.size(), 0xA5);   // garbage: the decoder must clear bits too
    std::size_t bitsWritten = 0;
    EXPECT_EQ(DecodeBitRuns(codes, codeBits, back, bitsWritten), kBitRunDone);
    EXPECT_EQ(bitsWritten, bitCount);
    return back;
}

}  // namespace

TEST(BitRunCodec, FortyOnesGiveTwoCodes)
{
    const std::vector<std::uint8_t> ones(5, 0xFF);
    std::vector<std::uint8_t> codes(4, 0);
    std::size_t codeBits = 0;
    ASSERT_EQ(EncodeBitRuns(ones, 40, codes, codeBits), kBitRunDone);
    // A code holds a run of at most 32, stored as length less one, so 40 splits into 32 and 8,
    // written as 31 and 7.
    EXPECT_EQ(codeBits, 12u);
    // 31 as 11111 then 1; 7 least significant bit first as 11100 then 1.
    EXPECT_EQ(codes[0], 0xFF);
    // The bits 111111 111001 fill the bytes from the top: 0xFF, then 1001 and four unused zeros.
    EXPECT_EQ(codes[1], 0x90);
    EXPECT_EQ(RoundTrip(ones, 40), ones);
}

TEST(BitRunCodec, RestoresEveryInputItEncodes)
{
    struct Case { const char* name; std::vector<std::uint8_t> bits; std::size_t bitCount; };
    const Case cases[] = {
        {"alternating", std::vector<std::uint8_t>(6, 0x55), 48},
        {"alternating from one", std::vector<std::uint8_t>(3, 0xAA), 24},
        {"long run of zeros", std::vector<std::uint8_t>(13, 0x00), 100},
        {"run of exactly 32", {0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 40},
        {"run of 33", {0xFF, 0xFF, 0xFF, 0xFF, 0x80}, 40},
        {"mixed runs", {0x0F, 0x3C, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xF0}, 80},
        {"count not a multiple of 8", {0xF0, 0x18}, 13},
        {"single bit", {0x80}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> back = RoundTrip(c.bits, c.bitCount);
        // Compared bit by bit, top bit first, because the bits after bitCount in the last byte are
        // not part of the result: with 13 bits, the last three.
        for (std::size_t i = 0; i < c.bitCount; ++i)
            ASSERT_EQ(back[i / 8] >> (7 - i % 8) & 1, c.bits[i / 8] >> (7 - i % 8) & 1) << "bit " << i;
    }
}

TEST(BitRunCodec, LimitsAndMissingInput)
{
    const std::vector<std::uint8_t> alternating(2, 0x55);
    std::vector<std::uint8_t> small(2);        // room for two codes of 6 bits, not three
    std::size_t codeBits = 0;
    // 0x55 starts 0, 1, 0, which makes three runs and 18 code bits for 16 places; codeBits reports
    // the two whole codes that were written.
    EXPECT_EQ(EncodeBitRuns(alternating, 3, small, codeBits), kBitRunOutputFull);
    EXPECT_EQ(codeBits, 12u);
    EXPECT_EQ(EncodeBitRuns(alternating, 17, small, codeBits), kBitRunMissingInput);
    EXPECT_EQ(EncodeBitRuns(alternating, 0, small, codeBits), kBitRunDone);
    EXPECT_EQ(codeBits, 0u);

    // A code of 32 ones into a 3-byte output: 24 bits fit, the run does not.
    std::vector<std::uint8_t> code(1);
    std::size_t position = 0;
    ASSERT_EQ(PutBitRunCode(code, position, true, 32), kBitRunDone);
    std::vector<std::uint8_t> out(3);
    std::size_t bitsWritten = 0;
    EXPECT_EQ(DecodeBitRuns(code, 6, out, bitsWritten), kBitRunOutputFull);
    EXPECT_EQ(DecodeBitRuns(code, 9, out, bitsWritten), kBitRunMissingInput);
    std::vector<std::uint8_t> wide(4);
    EXPECT_EQ(DecodeBitRuns(code, 8, wide, bitsWritten), kBitRunDone);   // 2 bits left over are ignored
    EXPECT_EQ(bitsWritten, 32u);

    // Two bits are left in the byte, and a refused code must leave the position where it was.
    EXPECT_EQ(PutBitRunCode(code, position, true, 1), kBitRunOutputFull);
    EXPECT_EQ(position, 6u);
}
