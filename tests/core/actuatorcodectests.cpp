// actuatorcodectests.cpp — the record layouts of the actuator commands: outputs, flicker, relative dimming, light scenes, motors and shutters, relays, relay timer and regulators, both ways.
#include <gtest/gtest.h>

#include <string>

#include "common/timecodes.h"
#include "database/codecs/actuatorcodec.h"
#include "tests/support/hexbytes.h"

namespace {

// Checks the three-byte actuator records against hex written out by hand. For encoding, settings
// go through the codec and ActuatorHex, and the text is compared; for decoding, ActuatorRecord
// builds the record and the resulting fields are compared. Where rounding or clamping makes the
// two directions differ, the expected settings are listed apart. The tests share only constants
// and these helpers, so they can run in any order.
CommandRecord ActuatorRecord(std::string_view hex)
{
    const auto bytes = HexBytes(hex);
    return {bytes.at(0), bytes.at(1), bytes.at(2)};
}

// An empty result becomes a word, so one text column can expect either a record or a refusal.
std::string ActuatorHex(const std::optional<CommandRecord>& record)
{
    return record ? HexText(*record) : "refused";
}

// Names for the codec's bool argument: whether full level is 50 steps or 200.
constexpr bool kFifty = true;
constexpr bool kTwoHundred = false;

}  // namespace

TEST(OutputCommandCodec, SettingsEncodeByModeAndOutputSet)
{
    struct Case {
        const char* name;
        OutputCommandSettings settings;
        bool fiftySteps;
        const char* record;
    };
    // Each case starts from the same ramp 0x1E and changes only what it is about, so an unexpected
    // last byte points to the codec and not to the setup.
    const auto with = [](int mode, int mask, auto change) {
        OutputCommandSettings s;
        s.mode = mode;
        s.mask = mask;
        s.ramp = 0x1E;
        change(s);
        return s;
    };
    const auto plain = [](OutputCommandSettings&) {};
    // The first byte follows the outputs: 04, 05, 03 and 23 for A1 to A4, and 01 for the pair or
    // all four. Levels scale with the steps, so 75 % of 200 is 0x96. A relative level is 200 plus
    // half the percentage: 50 gives 225, or 0xE1. Lock stores the mask inverted in the high
    // nibble, so 0101 becomes 0xAF.
    const Case cases[] = {
        {"off A1", with(OutputMode::kOff, 0b0001, plain), kFifty, "04 00 1E"},
        {"on A2, 200 steps", with(OutputMode::kOn, 0b0010, plain), kTwoHundred, "05 C8 1E"},
        {"on A4, 50 steps", with(OutputMode::kOn, 0b1000, plain), kFifty, "23 32 1E"},
        {"toggle A3", with(OutputMode::kToggle, 0b0100, plain), kFifty, "03 FD 1E"},
        {"level 75 % A1, 200 steps", with(OutputMode::kLevel, 1, [](auto& s) { s.percent = 75; }), kTwoHundred, "04 96 1E"},
        {"level above 100 % is full", with(OutputMode::kLevel, 1, [](auto& s) { s.percent = 150; }), kFifty, "04 32 1E"},
        {"dim step", with(OutputMode::kDimStep, 1, plain), kFifty, "04 FB 1E"},
        {"stop", with(OutputMode::kStop, 1, plain), kFifty, "04 7B FE"},
        {"relative 50", with(OutputMode::kRelativeLevel, 1, [](auto& s) { s.typedWhole = 50; }), kFifty, "04 E1 1E"},
        {"relative 1 is held to 2", with(OutputMode::kRelativeLevel, 1, [](auto& s) { s.typedWhole = 1; }), kFifty, "04 C9 1E"},
        {"relative 400 is held to 100", with(OutputMode::kRelativeLevel, 1, [](auto& s) { s.typedWhole = 400; }), kFifty, "04 FA 1E"},
        {"timer 2400 s", with(OutputMode::kTimer, 1, [](auto& s) { s.timerSeconds = 2400; }), kFifty, "04 FE 7F"},
        {"timer 2000 s never spills into the minutes bit",
         with(OutputMode::kTimer, 1, [](auto& s) { s.timerSeconds = 2000; }), kFifty, "04 FE 7F"},
        {"timer held 100 s, third choice",
         with(OutputMode::kTimer, 1, [](auto& s) { s.timerSeconds = 100; s.timerHold = true; s.timerChoice = 2; }), kFifty,
         "04 FC D0"},
        {"timer 250 s, no choice", with(OutputMode::kTimer, 1, [](auto& s) { s.timerSeconds = 250; s.timerChoice = -1; }),
         kFifty, "04 FE 24"},
        {"colour A2", with(OutputMode::kColour, 0b0010, [](auto& s) { s.percent = 100; }), kTwoHundred, "05 C8 01"},
        {"pair off with half second", with(OutputMode::kOff, 0b0011, [](auto& s) { s.pairHalfSecond = true; }), kFifty, "01 00 00"},
        {"pair off", with(OutputMode::kOff, 0b0011, plain), kFifty, "01 FC FC"},
        {"pair on with half second", with(OutputMode::kOn, 0b0011, [](auto& s) { s.pairHalfSecond = true; }), kFifty, "01 32 32"},
        {"pair on", with(OutputMode::kOn, 0b0011, plain), kFifty, "01 FD FD"},
        {"pair levels", with(OutputMode::kLevel, 0b0011, [](auto& s) { s.percent = 20; s.secondPercent = 40; }), kFifty, "01 0A 14"},
        {"all off without ramp", with(OutputMode::kOff, 0b1111, [](auto& s) { s.rampEnabled = false; }), kFifty, "01 FA FF"},
        {"all on", with(OutputMode::kOn, 0b1111, plain), kFifty, "01 F8 1E"},
        {"all toggle", with(OutputMode::kToggle, 0b1111, plain), kFifty, "01 FB 1E"},
        {"all level", with(OutputMode::kLevel, 0b1111, [](auto& s) { s.percent = 50; }), kFifty, "01 F9 19"},
        {"all stop", with(OutputMode::kStop, 0b1111, plain), kFifty, "01 FF FF"},
        {"scene, second radio", with(OutputMode::kScene, 0, [](auto& s) { s.sceneChoice = 1; }), kFifty, "01 F6 01"},
        {"lock A1 and A3", with(OutputMode::kLock, 0b0101, plain), kFifty, "01 F7 AF"},
        {"inverted A2 and A4", with(OutputMode::kInverted, 0b1010, plain), kFifty, "01 F5 0A"},
        {"no output", with(OutputMode::kOff, 0, plain), kFifty, "refused"},
        {"three outputs", with(OutputMode::kOn, 0b0111, plain), kFifty, "refused"},
        {"A1 and A3 is no pair", with(OutputMode::kOff, 0b0101, plain), kFifty, "refused"},
        {"toggle for the pair", with(OutputMode::kToggle, 0b0011, plain), kFifty, "refused"},
        {"dim step for all", with(OutputMode::kDimStep, 0b1111, plain), kFifty, "refused"},
        {"timer for the pair", with(OutputMode::kTimer, 0b0011, plain), kFifty, "refused"},
        {"colour for all", with(OutputMode::kColour, 0b1111, plain), kFifty, "refused"},
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActuatorHex(EncodeOutputCommand(c.settings, c.fiftySteps)), c.record);
    }
}

// Decoding has its own table because it accepts records that name no output, and because a byte's
// meaning depends on those around it: 0xFA after 04 is a relative level, but after 01 it turns
// everything off.
TEST(OutputCommandCodec, RecordsDecodeByTheRulesInTheirOrder)
{
    struct Case {
        const char* record;
        bool fiftySteps;
        int mode;
        int mask;
        bool halfSecond;
    };
    // A mode of -1 means that no rule matched. A mask of 0 beside a valid mode means that the
    // record names no output, as in the scene rows.
    const Case cases[] = {
        {"04 00 1E", kFifty, OutputMode::kOff, 0b0001, false},
        {"05 C8 0A", kTwoHundred, OutputMode::kOn, 0b0010, false},
        {"05 C8 0A", kFifty, -1, 0, false},   // 200 is no level of 50 steps
        {"05 32 0A", kFifty, OutputMode::kOn, 0b0010, false},
        {"04 E1 1E", kFifty, OutputMode::kRelativeLevel, 0b0001, false},
        {"04 7B FE", kFifty, OutputMode::kStop, 0b0001, false},
        {"04 00 FF", kFifty, OutputMode::kLevel, 0b0001, false},   // no ramp byte: a level of 0
        {"03 FD 05", kFifty, OutputMode::kToggle, 0b0100, false},
        {"23 FB 05", kFifty, OutputMode::kDimStep, 0b1000, false},
        {"04 FE 7F", kFifty, OutputMode::kTimer, 0b0001, false},
        {"04 FC 05", kFifty, OutputMode::kTimer, 0b0001, false},
        {"04 19 05", kFifty, OutputMode::kLevel, 0b0001, false},
        {"01 00 00", kFifty, OutputMode::kOff, 0b0011, true},
        {"01 FC FC", kFifty, OutputMode::kOff, 0b0011, false},
        {"01 32 32", kFifty, OutputMode::kOn, 0b0011, true},
        {"01 FD FD", kFifty, OutputMode::kOn, 0b0011, false},
        {"01 FA FF", kFifty, OutputMode::kOff, 0b1111, false},
        {"01 F8 05", kFifty, OutputMode::kOn, 0b1111, false},
        {"01 FB 05", kFifty, OutputMode::kToggle, 0b1111, false},
        {"01 F9 19", kFifty, OutputMode::kLevel, 0b1111, false},
        {"01 FF FF", kFifty, OutputMode::kStop, 0b1111, false},
        {"01 F7 AF", kFifty, OutputMode::kLock, 0b0101, false},
        {"01 F5 0A", kFifty, OutputMode::kInverted, 0b1010, false},
        {"01 0A 14", kFifty, OutputMode::kLevel, 0b0011, false},
        {"01 FE 05", kFifty, OutputMode::kTimer, 0, false},
        {"01 F6 01", kFifty, OutputMode::kScene, 0, false},
        {"01 F6 FF", kFifty, OutputMode::kScene, 0, false},
        {"01 F6 03", kFifty, OutputMode::kRelativeLevel, 0, false},   // no scene radio 3
        {"06 00 00", kFifty, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + (c.fiftySteps ? " 50" : " 200"));
        // The step count must be passed in, because the record does not carry it; 05 C8 0A is on
        // with 200 steps and unknown with 50.
        const DecodedOutputCommand d = DecodeOutputCommand(ActuatorRecord(c.record), c.fiftySteps);
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.mask, c.mask);
        EXPECT_EQ(d.pairHalfSecond, c.halfSecond);
    }
}

TEST(OutputCommandCodec, TimerSecondsNormaliseAndRoundTrip)
{
    // Up to 180 s times fall to a multiple of 6, and 181 to 239 s fall back to 180. From 240 s
    // whole minutes count, so 1799 becomes 1740. Past 30 minutes the only time left is 2400 s,
    // which 1860 already takes. An empty or too small entry gives 6.
    const std::pair<std::optional<int>, int> typed[] = {
        {std::nullopt, 6}, {0, 6}, {5, 6}, {6, 6}, {59, 54}, {180, 180}, {181, 180}, {239, 180},
        {240, 240}, {1799, 1740}, {1800, 1800}, {1801, 1800}, {1860, 2400}, {2000, 2400}, {9000, 2400},
    };
    for (const auto& [in, out] : typed) {
        // An empty entry shows as -1 in the trace.
        SCOPED_TRACE(in.value_or(-1));
        const int seconds = NormaliseOutputTimerSeconds(in);
        EXPECT_EQ(seconds, out);
        // Choice 1 shares the byte with the time, so reading both back shows that neither spills
        // into the other.
        const std::uint8_t timer = EncodeOutputTimerByte(seconds, 1);
        EXPECT_EQ(OutputTimerSeconds(timer), seconds) << "every normalised time reads back as itself";
        EXPECT_EQ(OutputTimerChoice(timer), 1);
    }
    // The choice is stored plus one in the top two bits; both are clear in 0x1F, so there is none.
    EXPECT_EQ(OutputTimerChoice(0x1F), -1);
    // The byte counts in steps of two, so odd entries fall to the even number below: 3 reads back
    // as 2 and 99 as 98.
    for (int typedWhole : {2, 3, 50, 99, 100})
        EXPECT_EQ(RelativeLevelOfByte(RelativeLevelByte(typedWhole)), typedWhole / 2 * 2);
}

TEST(DimmerOutputCodec, FlickerAndRelativeDimmingBothWays)
{
    // The low nibble is the count, the third setting plus one goes into bits 4 and 5, and the
    // second into bits 6 and 7. So 1, 1 and 5 make 0x65.
    EXPECT_EQ(ActuatorHex(EncodeFlicker({3, 1, 1, 5})), "03 65 FD");
    EXPECT_EQ(ActuatorHex(EncodeFlicker({4, 2, 2, 15})), "23 BF FD");
    EXPECT_EQ(ActuatorHex(EncodeFlicker({1, 0, -1, 99})), "04 0F FD") << "a count past 15 never reaches the depth bits";
    // Output 0 gives the first byte FF instead of an output's code.
    EXPECT_EQ(ActuatorHex(EncodeFlicker({0, 0, 0, 1})), "FF 11 FD");
    EXPECT_EQ(DecodeFlicker(ActuatorRecord("03 65 FD")), (FlickerSettings{3, 1, 1, 5}));
    // Bits 4 and 5 are clear in 0xC3, which reads back as -1 for the third setting.
    EXPECT_EQ(DecodeFlicker(ActuatorRecord("05 C3 FD")), (FlickerSettings{2, 3, -1, 3}));
    // The count is held to 1..15, the part of the nibble that means something; empty, zero and
    // negative entries all become 1.
    for (const auto& [typed, count] : {std::pair<std::optional<int>, int>{std::nullopt, 1}, {0, 1}, {-4, 1}, {7, 7}, {16, 15}})
        EXPECT_EQ(NormaliseFlickerCountValue(typed), count);

    // The middle byte counts half percents, so 12.5 is 25, or 0x19. The last byte is the
    // direction: FB for 1, FC for 0 and FF for -1.
    EXPECT_EQ(ActuatorHex(EncodeRelativeDim({2, 1, 12.5})), "05 19 FB");
    // 120 is held to 100 %, which is 200 half percents, or 0xC8.
    EXPECT_EQ(ActuatorHex(EncodeRelativeDim({1, 0, 120})), "04 C8 FC");
    EXPECT_EQ(ActuatorHex(EncodeRelativeDim({3, -1, -5})), "03 00 FF");
    EXPECT_EQ(DecodeRelativeDim(ActuatorRecord("05 C8 FC")), (RelativeDimSettings{2, 0, 100.0}));
    // Reading holds to the limit as well: 0xFF would be 127.5 % but gives 100.
    EXPECT_EQ(DecodeRelativeDim(ActuatorRecord("23 FF FB")), (RelativeDimSettings{4, 1, 100.0}));
}

TEST(LightSceneCodec, FormsRoundTrip)
{
    struct Case {
        const char* record;
        LightSceneSettings settings;
    };
    // The middle byte has the mode in bit 7, the outputs in bits 4 to 6 and the scene below: 0x90
    // is mode 1, output 1 and scene 0. With no output bits the last byte is a relay mask instead
    // of a ramp. A middle byte of FF is mode 2, with the scene in the last byte.
    const Case cases[] = {
        {"10 32 06", {.mode = 0, .outputs = 0b011, .scene = 2, .ramp = 6}},
        {"10 90 FF", {.mode = 1, .outputs = 0b001, .scene = 0, .noRamp = true, .ramp = 0xFF}},
        {"10 04 81", {.mode = 0, .relays = true, .scene = 4, .relayMask = 0x81}},
        {"10 FF 09", {.mode = 2, .scene = 9}},
        {"10 1F 00", {.mode = 0, .outputs = 0b001, .scene = 10, .ramp = 0}},
        {"10 00 00", {.mode = 0, .relays = true, .scene = 0}},
        {"10 F0 05", {.mode = 1, .outputs = 0b111, .scene = 0, .ramp = 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ActuatorHex(EncodeLightScene(c.settings)), c.record);
        EXPECT_EQ(DecodeLightScene(ActuatorRecord(c.record)), c.settings);
    }
    // Scene 10 is written as nibble F, so this record is read but never written back the same;
    // that keeps it out of the round-trip table.
    EXPECT_EQ(DecodeLightScene(ActuatorRecord("10 1A 00")).scene, 10) << "scene number 10 is the eleventh item";
    EXPECT_EQ(DecodeLightScene(ActuatorRecord("10 1C 00")).scene, -1);
    // The mode 2 form takes scene 9 in the table above, but not 10.
    EXPECT_EQ(DecodeLightScene(ActuatorRecord("10 FF 0A")).scene, -1);
    EXPECT_EQ(ActuatorHex(EncodeLightScene({.mode = -1})), "10 FF FF");
}

TEST(MotorCodec, RelayPairsAndOutputMotors)
{
    // Each motor owns two neighbouring bits in both bytes. Item 2 is mask 11 with state 10, and
    // item 4 is mask 01 with state 01, so motors 1 and 3 together give 0x13 and 0x12.
    EXPECT_EQ(ActuatorHex(EncodeMotorRelayPairs({2, 0, 4, 0})), "13 13 12");
    EXPECT_EQ(DecodeMotorRelayPairs(ActuatorRecord("13 13 12")), (std::array<int, kMotorPairs>{2, 0, 4, 0}));
    // Putting the same item on all four pairs checks every bit position for every item.
    for (int item = 0; item < kRelayPairItems; ++item) {
        SCOPED_TRACE(item);
        const std::array<int, kMotorPairs> items{item, item, item, item};
        EXPECT_EQ(DecodeMotorRelayPairs(EncodeMotorRelayPairs(items)), items);
    }
    // Mask 10 belongs to no item, so the pair reads as 0, the same as one left alone.
    EXPECT_EQ(DecodeMotorRelayPairs(ActuatorRecord("13 02 00")), (std::array<int, kMotorPairs>{})) << "second relay alone";

    // These four actions have fixed records, so the output and time arguments are passed as 0.
    const std::pair<int, const char*> actions[] = {{0, "01 FE FE"}, {1, "01 E4 00"}, {2, "01 00 E4"}, {3, "01 00 00"}};
    for (const auto& [action, record] : actions) {
        EXPECT_EQ(ActuatorHex(EncodeMotorOutputAction(action, 0, 0)), record);
        EXPECT_EQ(DecodeMotorOutputAction(ActuatorRecord(record)), action);
    }
    // Only the run action uses the time, which becomes a ramp code in the last byte; the second
    // argument selects 04 E9 or 05 EE.
    EXPECT_EQ(ActuatorHex(EncodeMotorOutputAction(kMotorRunAction, 0, 1000)), "04 E9 06");
    EXPECT_EQ(ActuatorHex(EncodeMotorOutputAction(kMotorRunAction, 0, 2500)), "04 E9 09");
    EXPECT_EQ(ActuatorHex(EncodeMotorOutputAction(kMotorRunAction, 1, 30000)), "05 EE 20");
    EXPECT_EQ(ActuatorHex(EncodeMotorOutputAction(kMotorRunAction, 0, 0)), "refused") << "no ramp code fits 0 ms";
}

TEST(MotorCodec, ShutterGroupsAndExtendedFunctions)
{
    struct Case {
        ShutterGroupSettings settings;
        const char* record;
        ShutterGroupSettings decoded;
    };
    // The decoded settings are a column of their own because action 5 stores half the value: 101
    // becomes 50 and reads back as 100, and 300 is held to 110, which is 220. Action 6 stores 150
    // unchanged as 0x96. The low nibble of the middle byte is the group and the high nibble
    // depends on the action.
    const Case cases[] = {
        {{3, 0, 0}, "1A 73 01", {3, 0, 0}},
        {{1, 1, 0}, "1A 71 02", {1, 1, 0}},
        {{2, 3, 0}, "1A 72 03", {2, 3, 0}},
        {{4, 4, 0}, "1A 74 00", {4, 4, 0}},
        {{5, 5, 101}, "1A 15 32", {5, 5, 100}},
        {{5, 5, 300}, "1A 15 6E", {5, 5, 220}},
        {{1, 6, 150}, "1A 41 96", {1, 6, 150}},
        {{4, 7, 0}, "1A 94 00", {4, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ActuatorHex(EncodeShutterGroup(c.settings)), c.record);
        EXPECT_EQ(DecodeShutterGroup(ActuatorRecord(c.record)), c.decoded);
    }
    // Relay forms use two bits for each shutter, with mask 11 and state 10. Groups 1 and 2 are
    // single shutters and 3 is both; 5, 6 and 7 repeat this in the high nibble, and 4 covers all.
    const std::pair<int, const char*> relayForms[] = {{1, "13 03 02"}, {2, "13 0C 08"}, {3, "13 0F 0A"}, {5, "13 30 20"},
                                                      {6, "13 C0 80"}, {7, "13 F0 A0"}, {4, "13 FF AA"}};
    for (const auto& [group, record] : relayForms)
        EXPECT_EQ(ActuatorHex(EncodeShutterGroup({group, kShutterRelayAction, 0})), record);

    // With the flag set, the motor nibble becomes 8 in place of the mask 0011 given here.
    EXPECT_EQ(ActuatorHex(EncodeShutterExtended({.motors = 0b0011, .function = 1}, true)), "24 18 FF");
    // Function 3 packs both fields into one byte as tens: 55 falls to 5 and 100 becomes A.
    EXPECT_EQ(ActuatorHex(EncodeShutterExtended({.motors = 0b0011, .function = 3, .fieldA = 55, .fieldB = 100}, false)),
              "24 33 5A");
    EXPECT_EQ(ActuatorHex(EncodeShutterExtended({.motors = 0b0001, .function = 2, .fieldA = 180}, false)), "24 21 64");
    EXPECT_EQ(ActuatorHex(EncodeShutterExtended({.motors = 0b0100, .function = 4, .number = 12}, false)), "24 44 0C");
    // Field A comes back as 50 and not 55, since only the tens were stored.
    EXPECT_EQ(DecodeShutterExtended(ActuatorRecord("24 33 5A")),
              (ShutterExtendedSettings{.motors = 0b0011, .function = 3, .fieldA = 50, .fieldB = 100}));
    EXPECT_EQ(DecodeShutterExtended(ActuatorRecord("24 44 0C")), (ShutterExtendedSettings{.motors = 0b0100, .function = 4, .number = 12}));
    EXPECT_EQ(DecodeShutterExtended(ActuatorRecord("24 18 FF")), (ShutterExtendedSettings{.motors = 0b1000, .function = 1}))
        << "an empty field A reopens empty and is written back as FF";
}

TEST(RelayCodec, StatesMasksAndTimerSteps)
{
    // Each relay's mask bit counts two and its state bit one. Item 2 is therefore mask without
    // state, and item 3 has both; relays 1 and 8 give mask 0x81 and state 0x80.
    const std::array<int, kRelayCount> states{2, 0, 0, 0, 0, 0, 0, 3};
    EXPECT_EQ(ActuatorHex(EncodeRelayStates(states)), "13 81 80");
    EXPECT_EQ(DecodeRelayStates(ActuatorRecord("13 81 80")), states);
    // A state bit without its mask bit still reads as item 1 and is not dropped.
    EXPECT_EQ(DecodeRelayStates(ActuatorRecord("13 00 04")), (std::array<int, kRelayCount>{0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ActuatorHex(EncodeRelayMask(0x05)), "01 F4 05");
    EXPECT_TRUE(IsRelayMaskCommand(ActuatorRecord("01 F4 05")));
    // The relay mask form needs the first byte 01 too; F4 in the middle is not enough.
    EXPECT_FALSE(IsRelayMaskCommand(ActuatorRecord("13 F4 05")));

    EXPECT_EQ(ActuatorHex(EncodeRelayTimer(1500, 0x03)), "14 29 03");
    EXPECT_EQ(ActuatorHex(EncodeRelayTimer(945, 0x01)), "14 20 01") << "a tie takes the higher code";
    // 241000 ms lies past the longest time, 240960 ms, and is held to the last code.
    EXPECT_EQ(ActuatorHex(EncodeRelayTimer(3 * 60000 + 60000 + 1000, 0)), "14 FF 00");
    struct Step {
        std::int64_t ms;
        int step;
        std::int64_t result;
    };
    // Step 1 goes down, 2 goes up and 3 goes to the nearest code. Both ends wrap: down from 0
    // gives 240960, and up from there gives 0. For 60700, which lies between two codes, down
    // already means the nearest code and up the one after it; these results come from the time
    // code functions, so they follow that table.
    const Step steps[] = {
        {1500, 1, 1440}, {1500, 2, 1560}, {1500, 3, 1500},
        {0, 1, 240960}, {240960, 2, 0},
        {60700, 1, GetTimeCodeValue(FindNearestTimeCode(60700))},
        {60700, 3, GetTimeCodeValue(FindNearestTimeCode(60700))},
        {60700, 2, GetTimeCodeValue(static_cast<std::uint8_t>(FindNearestTimeCode(60700) + 1))},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.ms) + " step " + std::to_string(s.step));
        EXPECT_EQ(StepRelayTimer(s.ms, s.step), s.result);
    }
}

TEST(RegulatorCodec, FunctionsEncodeAndDecode)
{
    const RegulatorValueSource plain{0, false};
    struct Case {
        RegulatorSettings settings;
        bool fiftySteps;
        const char* record;
    };
    // Regulator 1 adds 0x40 to the middle byte. Function 3 sets the top bit above its item, so
    // item 1 is 0x81. Function 7 stores the item less one, and item 0 wraps to 0F. The percentage
    // of function 5 follows the step count: 50 % is 0x64 of 200 and 0x19 of 50.
    const Case cases[] = {
        {{.regulator = 1, .function = 3, .item = 1}, kFifty, "1E 4F 81"},
        {{.regulator = 0, .function = 4, .item = 3}, kFifty, "1E 0F 03"},
        {{.function = 5}, kFifty, "1E 07 FF"},
        {{.function = 5, .percent = 50.0}, kTwoHundred, "1E 07 64"},
        {{.function = 5, .percent = 50.0}, kFifty, "1E 07 19"},
        {{.function = 6}, kFifty, "1E 0F FF"},
        {{.function = 7, .item = 0}, kFifty, "1E 3F 0F"},
        {{.function = 7, .item = 12}, kFifty, "1E 3F 0B"},
        {{.function = 8}, kFifty, "1E 0F FE"},
        {{.function = 9}, kFifty, "1E 07 FE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ActuatorHex(EncodeRegulator(c.settings, plain, c.fiftySteps)), c.record);
        const DecodedRegulator d = DecodeRegulator(ActuatorRecord(c.record), plain, c.fiftySteps);
        EXPECT_EQ(d.regulator, c.settings.regulator);
        EXPECT_EQ(d.function, c.settings.function);
        EXPECT_EQ(d.percent, c.settings.percent);
        // The other rows set no item and their records hold none, so comparing it would say
        // nothing.
        if (c.settings.function == 3 || c.settings.function == 4 || c.settings.function == 7) {
            EXPECT_EQ(d.item, c.settings.item);
        }
    }
    EXPECT_EQ(DecodeRegulator(ActuatorRecord("1E 07 19"), plain, kFifty).percent, 50.0);
    // Only bit 3 of the middle byte separates 4F from 47, and with the last byte FF it decides
    // between functions 6 and 5.
    EXPECT_EQ(DecodeRegulator(ActuatorRecord("1E 4F FF"), plain, kFifty).function, 6) << "not the percentage form";
    EXPECT_EQ(DecodeRegulator(ActuatorRecord("1E 47 FF"), plain, kFifty).function, 5);
}

TEST(RegulatorCodec, ValuesKeepTheirElevenBitsAndFunctionOneIsItsOwnInverse)
{
    struct Case {
        const char* name;
        int kind;
        int function;
        double value;
        const char* record;   // "refused" when the value has no form
    };
    // The low three bits of the middle byte and the whole last byte hold the magnitude, bit 3 is
    // the sign, and the bits above it tell functions 0 to 2 apart. Kind 0 on function 1 stores the
    // value less 1000, so 1500 is 0x1F4 and 500 has no form. Tenths are stored times ten, so 300.0
    // would need 3000, more than the 2047 that fit. Humidity counts in halves: 40 is 0x50.
    const Case cases[] = {
        {"tenths, negative", 1, 0, -12.5, "1E 18 7D"},
        {"plain 1500 on function 1", 0, 1, 1500, "1E 21 F4"},
        {"plain -1500 on function 1", 0, 1, -1500, "1E 29 F4"},
        {"plain 1791", 0, 2, 1791, "1E 36 FF"},
        {"plain 2048 passes 11 bits", 0, 2, 2048, "refused"},
        {"tenths 300.0 passes 11 bits", 1, 0, 300.0, "refused"},
        {"plain 500 has no function-1 form", 0, 1, 500, "refused"},
        {"humidity 40 % on function 1", 6, 1, 40, "1E 20 50"},
        {"tenths 21.5 on function 1", 1, 1, 21.5, "1E 20 D7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record does not say which kind its value has, so the same source must be given for
        // encoding and decoding.
        const RegulatorValueSource source{c.kind, false};
        const RegulatorSettings settings{.function = c.function, .value = c.value};
        const auto record = EncodeRegulator(settings, source, kFifty);
        EXPECT_EQ(ActuatorHex(record), c.record);
        // A refused row has no record to read back.
        if (record) {
            const DecodedRegulator d = DecodeRegulator(*record, source, kFifty);
            EXPECT_EQ(d.function, c.function);
            // Ends the test here if the value is empty, before the next line dereferences it.
            ASSERT_TRUE(d.value);
            EXPECT_DOUBLE_EQ(*d.value, c.value);
        }
    }
    EXPECT_FALSE(DecodeRegulator(ActuatorRecord("1E 10 00"), {0, false}, kFifty).value) << "a zero value shows empty";
    // Writing reaches 2047, but reading values stops at 1791. From 1792 on the low three bits of
    // the middle byte are all set, which is the pattern that functions 3 to 9 use.
    EXPECT_EQ(ActuatorHex(EncodeRegulator({.function = 0, .value = 2047}, {0, false}, kFifty)), "1E 17 FF");
    EXPECT_EQ(DecodeRegulator(ActuatorRecord("1E 17 FF"), {0, false}, kFifty).function, -1) << "raw 1792 and more";
    EXPECT_EQ(DecodeRegulator(ActuatorRecord("1E 4F 81"), {0, false}, kFifty).regulator, 1);
}
