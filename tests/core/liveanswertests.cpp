// liveanswertests.cpp — live answers stored into the model: output states, scale answers, counters,
// analog channels, measured and indexed values, detected sources.
#include <gtest/gtest.h>

#include <cmath>

#include "buscommunication/requestqueue.h"
#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "protocol/telegramframe.h"
#include "tests/support/queuepump.h"

namespace {

constexpr int kLiveSegment = 7;
constexpr int kLiveModule = 21;

// One module in one segment of a private model, with its identity already decoded. Tests change
// the firmware date or the configuration word to choose how an answer is read.
class LiveAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        model_.CreateSegment(kLiveSegment, 255);
        model_.CreateModule(kLiveSegment, kLiveModule);
        SetIdentity(1, 0x1E0101);
    }

    // Can be called again in the middle of a test to switch the firmware. The lock covers the
    // lookup as well as the writes, and is released on return.
    void SetIdentity(std::uint8_t type, std::int32_t firmware)
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kLiveSegment, kLiveModule);
        m->identity.hardwareType = type;
        m->identity.firmwareDate = firmware;
        m->flags |= ModuleFlag::kIdentityDecoded;
    }

    // Item 1 is marked as received before the word is set. The ASSERT leaves just this helper if
    // it fails; the calling test goes on.
    void SetConfigWord(std::uint32_t word)
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kLiveSegment, kLiveModule);
        m->items[1].status = ItemStatus::kReceived;
        ASSERT_TRUE(m->SetConfigWord(word));
    }

    LiveStates States()
    {
        LiveStates states;
        EXPECT_TRUE(GetLiveStates(model_, kLiveSegment, kLiveModule, states));
        return states;
    }

    AllModuleData model_;
};

// The listed values begin at byte 5, so the second one is byte 6 and the third byte 7. The segment
// goes into the low bits of its byte: 0x40 | 7 is 0x47.
Telegram LiveAnswer(std::uint8_t header, std::initializer_list<std::uint8_t> fromByte5)
{
    return MakeTelegram(kLiveModule, header, 0x40 | kLiveSegment, 1, fromByte5);
}

}  // namespace

TEST_F(LiveAnswers, OutputStatusCodesStoreWhereTheyBelong)
{
    // Unshifted values are stored as they come; shifted output values count four times, scale
    // bytes twice (and halve when unshifted).
    SetConfigWord(0x4000);
    StoreOutputStatus(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0x10, 0x41}));
    StoreOutputStatus(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0x8F, 0x11}));
    StoreOutputStatus(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0xAE, 0x90}));
    LiveStates shifted = States();
    EXPECT_EQ(shifted.outputStates[0], 0x04);
    EXPECT_EQ(shifted.outputStates[3], 0x44);
    EXPECT_EQ(shifted.scaleBytes[7], 0x20);

    // The states are not reset in between. No code below reaches output 3 or scale byte 7, so
    // their 0x44 and 0x20 from the shifted round must still be there. Scale code 0xA0 now halves
    // 0x91 to 0x48.
    SetConfigWord(0);
    for (const auto& [code, value] : std::initializer_list<std::pair<std::uint8_t, std::uint8_t>>{
             {0x10, 0x41}, {0x2F, 0x02}, {0x70, 0x03}, {0x35, 0x05}, {0x4A, 0x06}, {0x5C, 0x07},
             {0xA0, 0x91}, {0xA3, 0x55}, {0x65, 0x66}, {0x9F, 0x67}, {0xB0, 0x68}, {0x0F, 0x69}})
        StoreOutputStatus(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, code, value}));
    const LiveStates plain = States();
    EXPECT_EQ(plain.outputStates, (std::array<std::uint8_t, 4>{0x41, 0x02, 0x03, 0x44}));
    EXPECT_EQ(plain.furtherStates, (std::array<std::uint8_t, 2>{0x05, 0x06}));
    std::array<std::uint8_t, 16> row{};
    row[0xC] = 0x07;
    EXPECT_EQ(plain.stateRow, row) << "codes 0x60-0x6F, 0x90-0x9F and outside 0x10..0xAF store nothing";
    EXPECT_EQ(plain.scaleBytes, (std::array<std::uint8_t, 8>{0x48, 0, 0, 0, 0, 0, 0, 0x20}))
        << "an odd scale code stores nothing";
}

TEST_F(LiveAnswers, ScaleAnswersFillTheirChannelsBytesAndFactors)
{
    // Group 0: x 0x11, y 0x22, p 0x00FF, q 0x0001; group 1: x 0x33, y 0x44, p 0xFFFF, q 0 (no scale).
    StoreScaleAnswer(model_, kLiveSegment, kLiveModule,
                            LiveAnswer(0x0C, {0x7B, 'g', 0, 0x11, 0x22, 0x00, 0xFF, 0x00, 0x01, 0x33, 0x44, 0xFF, 0xFF, 0x00, 0x00}));
    // The same kind of answer with 'x' in place of 'g' must store nothing; otherwise its values
    // would replace those just stored.
    StoreScaleAnswer(model_, kLiveSegment, kLiveModule, LiveAnswer(0x0C, {0x7B, 'x', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const LiveStates s = States();
    EXPECT_EQ(s.scaleBytes, (std::array<std::uint8_t, 8>{0, 0, 0x11, 0x33, 0, 0, 0x22, 0x44}));
    // A factor is 65535 divided by the group's p or q. Group 0 has q = 1, giving 65535 for channel
    // 2, and p = 255, giving 257 for channel 6. In group 1 q is 0, so channel 3 becomes infinite
    // instead of failing, and p = 0xFFFF gives 1 for channel 7.
    EXPECT_FLOAT_EQ(s.scaleFactors[2], 65535.0f);
    EXPECT_FLOAT_EQ(s.scaleFactors[6], 257.0f);
    EXPECT_TRUE(std::isinf(s.scaleFactors[3]));
    EXPECT_FLOAT_EQ(s.scaleFactors[7], 1.0f);
    EXPECT_EQ(s.scaleFactors[0], 0.0f) << "channel 1 untouched";
}

TEST_F(LiveAnswers, CountersAndAnalogChannels)
{
    // Byte 7 decides where the counters go: 21 starts at the first counter of block A, 57 at
    // counter 6 of block B. Each takes four bytes, high byte first. The second answer carries
    // three values, but block B ends after two of them.
    StoreCounterAnswer(model_, kLiveSegment, kLiveModule,
                              LiveAnswer(0x0C, {0x6E, 125, 21, 0, 0, 0, 1, 0, 0, 1, 0, 0x12, 0x34, 0x56, 0x78}));
    StoreCounterAnswer(model_, kLiveSegment, kLiveModule,
                              LiveAnswer(0x0C, {0x6E, 125, 57, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9, 1, 1, 1, 1}));
    std::array<std::uint32_t, 8> a{};
    std::array<std::uint32_t, 8> b{};
    ASSERT_TRUE(GetCounterBlockA(model_, kLiveSegment, kLiveModule, a));
    ASSERT_TRUE(GetCounterBlockB(model_, kLiveSegment, kLiveModule, b));
    EXPECT_EQ(a, (std::array<std::uint32_t, 8>{1, 0x100, 0x12345678, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b[6], 0xFFFFFFFFu);
    EXPECT_EQ(b[7], 9u);
    EXPECT_FALSE(GetCounterBlockA(model_, kLiveSegment, kLiveModule + 1, a));

    // Newer firmware: four channels chosen by byte 6; older firmware and couplers: channel 0 only.
    SetIdentity(1, 0x160901);
    // Byte 6 is 0x82, which selects channel 2. The words then start at byte 8: 1 to 4 become
    // values, 5 becomes word, and the fifth value keeps 0xFFFF.
    StoreAnalogAnswer(model_, kLiveSegment, kLiveModule, LiveAnswer(0x0C, {0x6E, 0x82, 9, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0}));
    SetIdentity(1, 0x160900);
    // One firmware step earlier there is no channel byte. The words start at byte 6, so 10 to 14
    // fill all five values, 15 becomes word, and channel 0 takes them.
    StoreAnalogAnswer(model_, kLiveSegment, kLiveModule, LiveAnswer(0x0C, {0x6E, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 0}));
    // The channels are read straight from the module here, so the lock is held until the test
    // ends. It is taken after the last SetIdentity, which locks the model itself.
    auto lock = model_.Lock();
    const ModuleData* m = model_.GetModuleUnlocked(kLiveSegment, kLiveModule);
    EXPECT_EQ(m->analogChannels[2].word, 5);
    EXPECT_EQ(m->analogChannels[2].values, (std::array<std::uint16_t, 5>{1, 2, 3, 4, 0xFFFF}));
    EXPECT_EQ(m->analogChannels[0].word, 15);
    EXPECT_EQ(m->analogChannels[0].values, (std::array<std::uint16_t, 5>{10, 11, 12, 13, 14}));
}

TEST_F(LiveAnswers, MeasuredValuesGoToTheValueOrTheIndexedValueTheQueueWaitsFor)
{
    // This queue is shared by the whole program. A request left in it could steer the values
    // elsewhere, so it is cleared first.
    RequestQueue& queue = GlobalRequestQueue();
    queue.Clear();
    const Telegram value = LiveAnswer(0x04, {0x28, 0x12, 0x34});
    StoreMeasuredValues(model_, kLiveSegment, kLiveModule, value);
    StoreMeasuredValues(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x4B, 0xAB, 0xCD}));
    // The longer answer carries three values and starts at the same place as the first one, so its
    // 1 replaces 0x1234. The value under 0x4B lies in the last two bytes and is not touched.
    StoreMeasuredValues(model_, kLiveSegment, kLiveModule, LiveAnswer(0x08, {0x28, 0, 1, 0, 2, 0, 3}));
    StoreMeasuredValues(model_, kLiveSegment, kLiveModule, LiveAnswer(0x0C, {0x28, 9, 9}));   // a length that stores nothing
    std::array<std::uint8_t, 24> block{};
    ASSERT_TRUE(GetLiveValueBlock(model_, kLiveSegment, kLiveModule, block));
    EXPECT_EQ(block[0] | block[1] << 8, 1);   // the block is kept in machine order
    EXPECT_EQ(block[22] | block[23] << 8, 0xABCD);

    // A pending request for indexed value 1 takes the next 0x28 answer.
    queue.Append(MakeRequest(1, 0x45, kLiveSegment, kLiveModule, {0x28, 4, 1}), MatchMode::kDataByte6Sub, 0, 0, 0);
    // The same telegram as at the start, yet it now goes to indexed value 1, because of the
    // waiting request. Indexed value 0 still has 0xFFFF, the mark for no value.
    StoreMeasuredValues(model_, kLiveSegment, kLiveModule, value);
    EXPECT_EQ(States().indexedValues[1], 0x1234);
    EXPECT_EQ(States().indexedValues[0], 0xFFFF);
    queue.Clear();

    // Here the caller names the index, so the value is stored without a request in the queue.
    StoreIndexedValue(model_, kLiveSegment, kLiveModule, 0, value);
    EXPECT_EQ(States().indexedValues[0], 0x1234);
    SetIdentity(1, 0x0C0315);
    StoreIndexedValue(model_, kLiveSegment, kLiveModule, 1, LiveAnswer(0x04, {0x28, 0x55, 0x66}));
    EXPECT_EQ(States().indexedValues[1], 0x1234) << "firmware up to 0x0C0315 keeps no indexed values";
}

TEST_F(LiveAnswers, DetectedSourcesStayPackedFromTheStart)
{
    for (std::uint8_t code : {0x31, 0x32, 0x33})
        EXPECT_TRUE(AddDetectedSource(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0, code})));
    EXPECT_FALSE(AddDetectedSource(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0, 0x32}))) << "present already";
    EXPECT_TRUE(RemoveDetectedSource(model_, kLiveSegment, kLiveModule, 0x31));
    // Removing a code that is not in the list still succeeds; a module that does not exist gives
    // false.
    EXPECT_TRUE(RemoveDetectedSource(model_, kLiveSegment, kLiveModule, 0x99));
    // Free places hold 0xFF. When 0x31 leaves the front, 0x32 and 0x33 move up, so no gap is left
    // between the codes.
    std::array<std::uint8_t, 12> expected;
    expected.fill(0xFF);
    expected[0] = 0x32;
    expected[1] = 0x33;
    EXPECT_EQ(States().detectedSources, expected);

    // Two codes are left, and ten more fill the twelve places exactly. The next one is refused and
    // must not push out an existing code.
    for (std::uint8_t code = 0x40; code < 0x4A; ++code)
        EXPECT_TRUE(AddDetectedSource(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0, code})));
    const LiveStates full = States();
    EXPECT_FALSE(AddDetectedSource(model_, kLiveSegment, kLiveModule, LiveAnswer(0x04, {0x6E, 0, 0x50})));
    EXPECT_EQ(States().detectedSources, full.detectedSources);
    EXPECT_FALSE(RemoveDetectedSource(model_, kLiveSegment, kLiveModule + 1, 0x32));
}
