// telegramframetests.cpp — building, finalising, validating and finding bus frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "protocol/telegramframe.h"
#include "tests/support/hexbytes.h"

namespace {

// Builds bus frames, finalises them and checks that they can be validated and found again in a
// byte stream. Finalising reverses the bits of the source byte and fills in the checksum;
// validating checks a frame and, on success, turns the source byte back in the caller's buffer.
// FindTelegram does the same while skipping bytes that cannot start a frame. Most tests draw their
// frames from one shared table, so a new row there is exercised by several of them.
constexpr std::uint8_t kFrameOwnSegment = 12;

constexpr FrameSender kSender{1, kFrameOwnSegment};

Telegram FrameFromHex(const char* hex)
{
    const std::vector<std::uint8_t> bytes = HexBytes(hex);
    Telegram t;
    // Copies no more than the telegram holds; bytes missing from a short string keep their initial
    // value.
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), t.bytes.size()), t.bytes.begin());
    return t;
}

// The frame part of a telegram, as it travels.
std::vector<std::uint8_t> WireBytes(const Telegram& t)
{
    // The length comes from the header, which finalising leaves alone, so the unused tail of the
    // buffer is cut off.
    return {t.bytes.begin(), t.bytes.begin() + GetTelegramLength(t)};
}

// Filled telegrams before finalising: byte 0 in normal order, byte 2 still empty.
struct FrameCase {
    const char* name;
    const char* hex;
};

// The rows cover the four frame lengths with own, foreign and group targets. Header bits add up:
// 4D is 40 (foreign segment) + 0C (20 bytes) + 01 (answer wanted). Two tests pick rows by index, 3
// for an 8-byte frame and 11 for a 20-byte one, so new rows belong at the end.
const FrameCase kFrames[] = {
    {"6 ack", "01 00 00 00 0A 00"},
    {"6 answer wanted", "01 01 00 00 C8 78"},
    {"6 source 254", "FE 00 00 00 05 01"},
    {"8 own segment", "01 04 00 00 0A 12 34 56"},
    {"8 group", "01 06 00 00 03 78 FF 00"},
    {"8 foreign segment", "01 44 00 09 21 10 01 02"},
    {"8 foreign group", "01 46 00 09 03 70 00 01"},
    {"8 sender segment", "2A 04 00 05 01 64 80 00"},
    {"12 segment broadcast", "01 4A 00 03 03 70 00 01 00 00 00 00"},
    {"12 answer wanted", "01 09 00 00 FE 7E 01 02 03 04 05 06"},
    {"12 segment group", "01 8A 00 07 03 68 11 22 33 44 55 66"},
    {"20 own segment", "55 0C 00 00 10 7F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D"},
    {"20 foreign answer", "01 4D 00 7F FE 76 FF FE FD FC FB FA F9 F8 F7 F6 F5 F4 F3 F2"},
    {"20 segment group", "80 8E 00 05 04 40 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 7F"},
    {"20 high bytes", "FE 0C 00 7E FE FE FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
};

Telegram Finalised(const FrameCase& c)
{
    Telegram t = FrameFromHex(c.hex);
    FinaliseTelegram(t);
    return t;
}

}  // namespace

TEST(TelegramFrame, WorkedExamplesGoOnTheWireAsDocumented)
{
    Telegram data;
    FillTelegramHeader(data, FrameSender{1, 0}, 0, 10, 0, false, kLengthBits8);
    // The data has to be in place before finalising, because the checksum covers it.
    data.bytes[5] = 0x12;
    data.bytes[6] = 0x34;
    data.bytes[7] = 0x56;
    // The return value is the checksum that also lands in byte 2, here 72. Source 01 goes out as
    // 80, its bits mirrored.
    EXPECT_EQ(FinaliseTelegram(data), 0x72);
    EXPECT_EQ(HexText(WireBytes(data)), "80 04 72 00 0A 12 34 56");

    Telegram ack;
    FillTelegramHeader(ack, FrameSender{1, 0}, 0, 10, 0, false, kLengthBits6);
    FinaliseTelegram(ack);
    EXPECT_EQ(HexText(WireBytes(ack)), "80 00 A1 00 0A 00");
}

TEST(TelegramFrame, HeaderMarksOnlyForeignSegments)
{
    struct HeaderCase {
        const char* name;
        std::uint8_t segment, target, extraBits;
        bool answer;
        std::uint8_t lengthBits;
        const char* bytes0to4;
    };
    // Segment 12 is the sender's own, so naming it gives the same header as 0: byte 3 is 00 and
    // bit 40 stays clear. Segment 9 is foreign, so 46 is made of 40 for the segment, 04 for 8
    // bytes and 02 for the group.
    const HeaderCase cases[] = {
        {"own segment as 0", 0, 10, 0, false, kLengthBits8, "01 04 00 00 0A"},
        {"own segment by id", kFrameOwnSegment, 10, 0, false, kLengthBits8, "01 04 00 00 0A"},
        {"foreign group", 9, 3, kHeaderGroupTarget, false, kLengthBits8, "01 46 00 09 03"},
        {"answer wanted", 0, 254, 0, true, kLengthBits20, "01 0D 00 00 FE"},
        {"12 bytes foreign answer", 127, 5, 0, true, kLengthBits12, "01 49 00 7F 05"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Telegram t;
        FillTelegramHeader(t, kSender, c.segment, c.target, c.extraBits, c.answer, c.lengthBits);
        EXPECT_EQ(HexText(std::span(t.bytes).first(5)), c.bytes0to4);
    }

    Telegram t;   // own segment not learnt yet: every named segment is foreign
    FillTelegramHeader(t, FrameSender{1, 0}, kFrameOwnSegment, 10, 0, false, kLengthBits6);
    // The 6-byte length adds no bits, so the segment flag stands alone in the header.
    EXPECT_EQ(t.bytes[1], kHeaderTargetSegment);
    EXPECT_EQ(t.bytes[3], kFrameOwnSegment);
}

TEST(TelegramBits, ReverseByteBitsMirrorsEveryByte)
{
    EXPECT_EQ(ReverseByteBits(0x01), 0x80);
    EXPECT_EQ(ReverseByteBits(0x02), 0x40);
    // 0A is 00001010, which mirrors to 01010000, or 50 hex.
    EXPECT_EQ(ReverseByteBits(0x0A), 0x50);
    EXPECT_EQ(ReverseByteBits(0xF0), 0x0F);
    EXPECT_EQ(ReverseByteBits(0x00), 0x00);
    // Reversing twice must restore the byte and keep its number of set bits. Neither check fixes
    // where a bit goes, which is why the samples above are needed.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(ReverseByteBits(ReverseByteBits(byte)), byte);
        EXPECT_EQ(std::popcount(ReverseByteBits(byte)), std::popcount(byte));
    }
}

TEST(TelegramFrame, FinalisedFramesValidateAndGetTheirSourceBack)
{
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.name);
        const Telegram filled = FrameFromHex(c.hex);
        const Telegram wire = Finalised(c);
        EXPECT_EQ(wire.bytes[0], ReverseByteBits(filled.bytes[0]));
        std::vector<std::uint8_t> frame = WireBytes(wire);
        // The frame already contains its checksum here, yet the result equals the one computed
        // while byte 2 was empty, so that byte does not influence the sum. This has to run before
        // validation, which changes byte 0.
        EXPECT_EQ(ComputeTelegramChecksum(frame), wire.bytes[2]);

        int length = 0;
        EXPECT_TRUE(ValidateTelegram(frame, length));
        EXPECT_EQ(length, GetTelegramLength(filled));
        EXPECT_EQ(frame[0], filled.bytes[0]);

        // Takes a new copy in wire order, since the frame above has had its source byte turned
        // back. The whole 20-byte buffer is passed, so the length must come from the header and
        // not from the size of the span.
        Telegram whole = wire;   // more bytes available than the frame needs
        EXPECT_TRUE(ValidateTelegram(whole.bytes, length));
        EXPECT_EQ(length, GetTelegramLength(filled));
    }
}

TEST(TelegramFrame, DamagedFramesAreRefusedAndLeftUntouched)
{
    struct Mutation {
        const char* name;
        int index;
        std::uint8_t value;
        bool fixChecksum;   // refused even with a right checksum
    };
    // Where the checksum is repaired, the forbidden value itself must cause the refusal. The
    // changed command relies on no row of the frame table using 0x33; otherwise the frame would
    // still be valid.
    const Mutation mutations[] = {
        {"wrong checksum", 2, 0, false},
        {"source 0", 0, 0x00, true},
        {"target 0", 4, 0x00, true},
        {"segment 0xFF", 3, 0xFF, true},
        {"command 0xFF", 5, 0xFF, true},
        {"changed command", 5, 0x33, false},
    };
    for (const FrameCase& c : kFrames) {
        for (const Mutation& m : mutations) {
            SCOPED_TRACE(std::string(c.name) + " / " + m.name);
            std::vector<std::uint8_t> frame = WireBytes(Finalised(c));
            if (m.index == 2)
                frame[2] ^= 0x01;
            else
                frame[static_cast<std::size_t>(m.index)] = m.value;
            if (m.fixChecksum)
                frame[2] = ComputeTelegramChecksum(frame);
            // Taken after the damage, so the comparison shows that a refused frame does not get
            // its source byte reversed.
            const std::vector<std::uint8_t> before = frame;
            int length = 0;
            EXPECT_FALSE(ValidateTelegram(frame, length));
            EXPECT_EQ(frame, before);
        }
        SCOPED_TRACE(std::string(c.name) + " / one byte short");
        std::vector<std::uint8_t> frame = WireBytes(Finalised(c));
        frame.pop_back();
        int length = 0;
        EXPECT_FALSE(ValidateTelegram(frame, length));
        // The full length is still reported, which tells the caller how much to wait for: 19 bytes
        // of a 20-byte frame give 20. A 6-byte frame cut to five gives 6 as well.
        EXPECT_EQ(length, GetTelegramLength(FrameFromHex(c.hex)));
    }
}

TEST(TelegramValidation, FewerThanSixBytesAnnounceOneMore)
{
    // Below six bytes the length reported is the number present plus one: five give 6, and none
    // give 1.
    std::vector<std::uint8_t> five = HexBytes("80 00 A1 00 0A");
    int length = 0;
    EXPECT_FALSE(ValidateTelegram(five, length));
    EXPECT_EQ(length, 6);
    EXPECT_FALSE(ValidateTelegram({}, length));
    EXPECT_EQ(length, 1);
}

TEST(TelegramFrame, FindTelegramSkipsGarbageOneByteAtATime)
{
    const FrameCase& c = kFrames[3];
    struct SkipCase {
        const char* garbage;
        std::size_t skipped;
    };
    const SkipCase cases[] = {{"", 0}, {"37", 1}, {"00 00 03", 3}, {"11 22 33 00 01 02 03", 7}};
    for (const SkipCase& s : cases) {
        SCOPED_TRACE(s.garbage);
        std::vector<std::uint8_t> buffer = HexBytes(s.garbage);
        const std::vector<std::uint8_t> frame = WireBytes(Finalised(c));
        buffer.insert(buffer.end(), frame.begin(), frame.end());
        FoundTelegram found;
        ASSERT_TRUE(FindTelegram(buffer, found));
        EXPECT_EQ(found.skipped, s.skipped);
        // The result points into the caller's buffer, so the buffer must stay alive and unchanged
        // in size while the result is used.
        EXPECT_EQ(found.start, buffer.data() + s.skipped);
        EXPECT_EQ(found.length, 8);
        EXPECT_EQ(found.start[0], 0x01);   // normal bit order again
    }
}

TEST(TelegramFrame, FindTelegramNeverSkipsAPartialFrame)
{
    const std::vector<std::uint8_t> frame = WireBytes(Finalised(kFrames[11]));
    ASSERT_EQ(frame.size(), 20u);
    struct PartialCase {
        const char* name;
        const char* garbage;
        std::size_t arrived;
        std::size_t skipped;
    };
    // Skipping stops at the first byte that may begin a frame. With two zeros in front of 12
    // arrived bytes, skipped is 2, so a caller can drop those two and keep the 12 until the rest
    // arrives.
    const PartialCase cases[] = {
        {"12 of 20", "", 12, 0},
        {"garbage then 12 of 20", "00 00", 12, 2},
        {"five bytes", "", 5, 0},
        {"19 of 20", "", 19, 0},
    };
    for (const PartialCase& p : cases) {
        SCOPED_TRACE(p.name);
        std::vector<std::uint8_t> buffer = HexBytes(p.garbage);
        buffer.insert(buffer.end(), frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(p.arrived));
        // Kept to show that an incomplete frame stays in wire order and can be validated later
        // once it is whole.
        const std::vector<std::uint8_t> before = buffer;
        FoundTelegram found;
        EXPECT_FALSE(FindTelegram(buffer, found));
        EXPECT_EQ(found.start, nullptr);
        EXPECT_EQ(found.length, 0);
        EXPECT_EQ(found.skipped, p.skipped);
        EXPECT_EQ(buffer, before);
    }

    std::vector<std::uint8_t> zeros(10, 0);   // no frame can start with source 0
    FoundTelegram found;
    EXPECT_FALSE(FindTelegram(zeros, found));
    EXPECT_EQ(found.skipped, 5u);   // stops once fewer than six bytes remain
}

TEST(TelegramFrame, FindTelegramRecoversEveryFrameOfAStream)
{
    const std::vector<std::uint8_t> garbage = HexBytes("00 5A 00");
    std::vector<std::uint8_t> stream;
    for (const FrameCase& c : kFrames) {
        stream.insert(stream.end(), garbage.begin(), garbage.end());
        const std::vector<std::uint8_t> frame = WireBytes(Finalised(c));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }

    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t skipped = 0;
    std::size_t pos = 0;
    FoundTelegram found;
    // The round limit ends the loop even if the position stopped advancing; the 15 frames need far
    // fewer than 100.
    for (int round = 0; round < 100 && FindTelegram(std::span(stream).subspan(pos), found); ++round) {
        frames.emplace_back(found.start, found.start + found.length);
        skipped += found.skipped;
        // Moves past both the garbage and the frame. Leaving out either part would start the next
        // search in the wrong place.
        pos += found.skipped + static_cast<std::size_t>(found.length);
    }
    EXPECT_EQ(pos, stream.size());
    // Three garbage bytes before each of 15 frames make 45 skipped bytes, so no frame byte was
    // taken for garbage.
    EXPECT_EQ(skipped, garbage.size() * std::size(kFrames));
    ASSERT_EQ(frames.size(), std::size(kFrames));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(kFrames[i].name);
        std::vector<std::uint8_t> expected = WireBytes(Finalised(kFrames[i]));
        // Found frames have their source back in normal bit order, while the rest, checksum
        // included, stays as it was sent.
        expected[0] = FrameFromHex(kFrames[i].hex).bytes[0];
        EXPECT_EQ(frames[i], expected);
    }
}
