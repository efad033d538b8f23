// transponderlearntests.cpp — the transponder learn buffer: which telegram it takes, for whom, and across threads.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include "database/allmoduledata.h"
#include "database/transponderlearn.h"

namespace {

constexpr int kLearnSegment = 7;
constexpr int kLearnModule = 20;

// A command-103 telegram of the module: byte 6 chooses the 4-byte code in bytes 8-11.
std::array<std::uint8_t, 12> TransponderTelegram(bool longCode)
{
    // Byte 0 holds the module, byte 3 the segment and byte 5 the command, 0x67 being 103. The four
    // code bytes all differ, so reading from a wrong offset shows.
    return {kLearnModule, 0, 0, kLearnSegment, 0, 0x67, static_cast<std::uint8_t>(longCode ? 1 : 0), 0,
            0x12, 0x34, 0xAB, 0xCD};
}

struct TransponderLearn : ::testing::Test {
    // Segment 0 is resolved through the live model, so the own segment has to be known before a
    // test arms or offers.
    void SetUp() override { LiveModel().SetOwnSegment(kLearnSegment); }
    // The thread test uses the shared buffer and may leave it armed. The member buffer is new for
    // each test.
    void TearDown() override { TransponderLearning().Clear(); }
    TransponderLearnBuffer buffer;
};

TEST_F(TransponderLearn, TakesTheCodeOfTheArmedModuleOnce)
{
    struct Case {
        const char* name;
        bool longCode;
        std::array<std::uint8_t, 4> bytes;
        int length;
    };
    // The short code skips byte 8 and fills the fourth place with 0, so its length of 3 is needed
    // to tell it from a code that ends in zero.
    const Case cases[] = {
        {"byte 6 set: four bytes from byte 8", true, {0x12, 0x34, 0xAB, 0xCD}, 4},
        {"byte 6 clear: three bytes from byte 9", false, {0x34, 0xAB, 0xCD, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taking a code also disarms the buffer, so each case has to arm it again.
        buffer.Arm(kLearnSegment, kLearnModule);
        EXPECT_FALSE(buffer.Take()) << "nothing received yet";
        EXPECT_TRUE(buffer.Offer(kLearnSegment, kLearnModule, TransponderTelegram(c.longCode)));
        const auto code = buffer.Take();
        ASSERT_TRUE(code);
        EXPECT_EQ(code->bytes, c.bytes);
        EXPECT_EQ(code->length, c.length);
        EXPECT_FALSE(buffer.Take()) << "a code is taken once";
        EXPECT_FALSE(buffer.IsArmedFor(kLearnSegment, kLearnModule));
    }
}

TEST_F(TransponderLearn, IgnoresOtherModulesShortTelegramsAndAnIdleBuffer)
{
    const auto telegram = TransponderTelegram(true);
    EXPECT_FALSE(buffer.Offer(kLearnSegment, kLearnModule, telegram)) << "nothing armed";
    buffer.Arm(kLearnSegment, kLearnModule);
    EXPECT_FALSE(buffer.Offer(kLearnSegment, kLearnModule + 1, telegram));
    EXPECT_FALSE(buffer.Offer(kLearnSegment + 1, kLearnModule, telegram));
    // Eleven bytes end just before byte 11, the last one of the code.
    EXPECT_FALSE(buffer.Offer(kLearnSegment, kLearnModule, std::span(telegram).first(11)));
    EXPECT_FALSE(buffer.Take());
    EXPECT_TRUE(buffer.IsArmedFor(kLearnSegment, kLearnModule)) << "the armed view keeps waiting";
}

// The 0 is resolved on both sides: armed with 0 and offered with 7, and the other way round.
TEST_F(TransponderLearn, SegmentZeroIsTheOwnSegment)
{
    buffer.Arm(0, kLearnModule);
    EXPECT_TRUE(buffer.IsArmedFor(kLearnSegment, kLearnModule));
    EXPECT_TRUE(buffer.Offer(kLearnSegment, kLearnModule, TransponderTelegram(true)));
    buffer.Arm(kLearnSegment, kLearnModule);
    EXPECT_TRUE(buffer.Offer(0, kLearnModule, TransponderTelegram(true)));
}

// A view that closes late must not end the learning another view has started, so the module has to
// match.
TEST_F(TransponderLearn, ClearForEndsOnlyTheNamedViewsLearning)
{
    buffer.Arm(kLearnSegment, kLearnModule);
    buffer.ClearFor(kLearnSegment, kLearnModule + 1);
    EXPECT_TRUE(buffer.IsArmedFor(kLearnSegment, kLearnModule));
    buffer.ClearFor(kLearnSegment, kLearnModule);
    EXPECT_FALSE(buffer.IsArmedFor(kLearnSegment, kLearnModule));
    EXPECT_FALSE(buffer.Offer(kLearnSegment, kLearnModule, TransponderTelegram(true)));
}

// The receive thread offers while the user-interface thread arms, takes and clears; every code
// taken is whole (the sanitizer build watches the rest).
TEST_F(TransponderLearn, ReceiveThreadAndUserInterfaceThreadShareTheBuffer)
{
    // The receiver makes up to ten offers for each round here, so it usually keeps running beside
    // this loop but still ends on its own.
    constexpr int kRounds = 2000;
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        const auto telegram = TransponderTelegram(true);
        for (int i = 0; i < kRounds * 10 && !stop.load(); ++i)
            TransponderLearning().Offer(kLearnSegment, kLearnModule, telegram);
    });
    int taken = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round arms again, because Take or ClearFor may have disarmed the buffer in the
        // round before.
        TransponderLearning().Arm(kLearnSegment, kLearnModule);
        // There is no waiting for an offer, so a round may well find nothing.
        if (const auto code = TransponderLearning().Take()) {
            ++taken;
            EXPECT_EQ(code->length, 4);
            EXPECT_EQ(code->bytes, (std::array<std::uint8_t, 4>{0x12, 0x34, 0xAB, 0xCD}));
        }
        // Clearing in every third round lets it collide with offers under way in the other thread.
        if (round % 3 == 0)
            TransponderLearning().ClearFor(kLearnSegment, kLearnModule);
    }
    stop = true;
    receiver.join();
    // How many codes are taken depends on the scheduling, so only the upper limit can be checked.
    EXPECT_LE(taken, kRounds);
}

}  // namespace
