// ledcodectests.cpp — record layouts of the panel LED commands and the LED level command, both ways, by target.
#include <gtest/gtest.h>

#include <string>

#include "database/codecs/ledcodec.h"
#include "tests/support/hexbytes.h"

namespace {

// Builds a record from three hex bytes. at() throws if the text holds fewer, so a typing error in
// a table does not pass unnoticed.
CommandRecord LedRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

// All other fields keep their defaults. The round trip compares whole settings, so decoding must
// also leave the fields a mode does not use at their defaults.
LedCommandSettings InMode(int mode)
{
    LedCommandSettings s;
    s.mode = mode;
    return s;
}

constexpr LedTarget kLatest{true, true};
constexpr LedTarget kOldest{false, false};

}  // namespace

TEST(LedCommandRecord, EveryModeBothWays)
{
    // Some fields share a byte of the record. The group's 0x90 and the upper part of 0x803 give
    // 98, followed by 03; kind 16 and number 3 give 13. For the timed mode, 25 tenths become code
    // 0x11, which with 0x80 gives 91, and value 20 with check1 as 0x80 gives 94.
    LedCommandSettings led = InMode(LedMode::kSwitch);
    led.state = 2;
    led.led = 67;
    LedCommandSettings group = InMode(LedMode::kTransition);
    group.source = 1;
    group.transition = 0x90;
    group.leds = 0x803;
    LedCommandSettings allOff = InMode(LedMode::kAllOff);
    allOff.allOffItem = 1;
    LedCommandSettings panel = InMode(LedMode::kPanel);
    panel.panelValue = 82;
    LedCommandSettings blink = InMode(LedMode::kBlinkSource);
    blink.kind = 16;
    blink.number = 3;
    LedCommandSettings timed = InMode(LedMode::kTimed);
    timed.value = 20;
    timed.check1 = true;
    timed.tenths = 25;
    struct Case {
        LedCommandSettings settings;
        LedTarget target;
        const char* record;
    };
    const Case cases[] = {
        {led, kLatest, "16 02 43"},   {group, kLatest, "18 98 03"},  {allOff, kLatest, "16 10 F0"},
        {allOff, kOldest, "16 12 F0"}, {panel, kLatest, "16 20 52"}, {blink, kLatest, "02 01 13"},
        {InMode(LedMode::kBlinkSource), kLatest, "02 01 00"},         {timed, kLatest, "16 91 94"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexText(EncodeLedCommand(c.settings, c.target)), c.record);
        EXPECT_EQ(DecodeLedCommand(LedRecord(c.record), c.target), c.settings) << c.record;
    }
}

TEST(LedCommandRecord, RecordsATargetDoesNotTakeOpenAsModeZero)
{
    const LedCommandSettings defaults;
    const std::pair<const char*, LedTarget> cases[] = {
        {"16 10 F0", kOldest},   // the newer all-off form on an older target
        {"16 12 F0", kLatest},   // and the older one on a newer target
        {"16 91 94", kOldest},   // no timed mode
        {"16 05 01", kLatest},   // no form at all
        {"02 02 13", kLatest},
    };
    for (const auto& [record, target] : cases)
        EXPECT_EQ(DecodeLedCommand(LedRecord(record), target), defaults) << record;
    LedCommandSettings fromOtherSource = DecodeLedCommand(LedRecord("18 A0 00"), kLatest);
    EXPECT_EQ(fromOtherSource.source, 5);
    EXPECT_EQ(fromOtherSource.transition, 0xA0);
    EXPECT_EQ(fromOtherSource.leds, 0);
}

TEST(LedCommandRecord, TimeCodesInTenthsThenHalfSeconds)
{
    // Codes up to 15 count tenths of a second; from 16 on each step adds five tenths, so tenths =
    // (code - 12) * 5. Code 17 gives 25 and the highest code listed, 63, gives 255. The tenths
    // used here are ones that survive the way back exactly.
    const std::pair<int, int> cases[] = {{0, 0}, {15, 15}, {20, 16}, {25, 17}, {100, 32}, {255, 63}};
    for (const auto& [tenths, code] : cases) {
        EXPECT_EQ(LedTimeCode(tenths), code) << tenths;
        EXPECT_EQ(LedTimeTenths(code), tenths) << code;
    }
}

TEST(LedCommandRecord, TransitionSourcesOfferTheirTargets)
{
    EXPECT_EQ(LedTransitionTargets(2), (std::array<int, 3>{0x20, 0x10, 0x30}));
    EXPECT_EQ(LedTransitionTargets(5)[2], 0xFF);
    // Every target a source offers leads back to that source.
    for (int source = 0; source < kLedTransitionSources; ++source) {
        for (int to : LedTransitionTargets(source)) {
            // 0xFF fills a place where a source has no further target, so it cannot lead back to a
            // source.
            if (to != 0xFF) {
                EXPECT_EQ(LedTransitionSourceOf(to), source) << to;
            }
        }
    }
    EXPECT_EQ(LedTransitionSourceOf(0xF0), -1);
}

TEST(LedLevelRecord, LevelsAndFlags)
{
    // The flags sit in the low five bits of the second byte: 0xC0 with 00101 gives C5, and with
    // all five set DF. The third byte holds the level's step, 1C for level 5 and 3C for level 10.
    // A value that matches no step reads as level 0.
    EXPECT_EQ(HexText(EncodeLedLevel({5, 0b00101})), "16 C5 1C");
    EXPECT_EQ(DecodeLedLevel(LedRecord("16 C5 1C")), (LedLevelSettings{5, 0b00101}));
    EXPECT_EQ(HexText(EncodeLedLevel({10, 0b11111})), "16 DF 3C");
    EXPECT_EQ(DecodeLedLevel(LedRecord("16 C0 08")), (LedLevelSettings{0, 0})) << "no step has level 8";
}
