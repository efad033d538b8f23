// valueencodingtests.cpp — ramp codes, time codes, variable values and the bus date and time stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "common/busdatetime.h"
#include "common/rampcodes.h"
#include "common/timecodes.h"
#include "common/variablevalues.h"

// Pins the numeric encodings of the bus with fixed tables: ramp and time codes to seconds or
// milliseconds, variable values to 16-bit raw numbers, and a 15-byte stamp to a point in time. The
// tests share no state, so they can run in any order. Most encodings are checked both ways, with
// the weight on ties, limits, NaN and text that does not parse. The longer tables trace each row,
// so a failure names its input.
TEST(RampCodes, SecondsOfCodes)
{
    EXPECT_FLOAT_EQ(GetRampTimeSeconds(0), 0.0f);
    EXPECT_FLOAT_EQ(GetRampTimeSeconds(3), 0.66f);
    EXPECT_FLOAT_EQ(GetRampTimeSeconds(9), 5.0f);
    EXPECT_FLOAT_EQ(GetRampTimeSeconds(10), 6.0f);
    EXPECT_FLOAT_EQ(GetRampTimeSeconds(254), 494.0f);
    EXPECT_FLOAT_EQ(GetRampTimeSeconds(kNoRampTime), -1.0f);
}

// Typed seconds go down to the longest ramp that is not above them: 5.99 gives code 9 (5 s) and
// 7.9 gives code 10 (6 s). Typed times stop at code 250, although code 254 also has a time. A
// decimal comma becomes a dot in the caller's own text.
TEST(RampCodes, ParseTypedSeconds)
{
    struct Case {
        const char* typed;
        bool ok;
        int code;  // -1: left as it was
        const char* textAfter;
    };
    // 400 nines exceed the largest double, about 1.8e308, and must still end at the highest typed
    // code instead of failing. The string has to outlive the table, which keeps only its pointer.
    const std::string beyondDouble(400, '9');
    const Case cases[] = {
        {"1,39", true, 4, "1.39"}, {"6", true, 10, "6"},       {"7.9", true, 10, "7.9"},
        {"8", true, 11, "8"},      {"1000", true, 250, "1000"}, {"0.2", true, 0, "0.2"},
        {"0.25", true, 1, "0.25"}, {"0.66", true, 3, "0.66"},   {"5.99", true, 9, "5.99"},
        {" 5 ", true, 9, " 5 "},   {"99999999999999999999999", true, 250, "99999999999999999999999"},
        {beyondDouble.c_str(), true, 250, beyondDouble.c_str()},
        {"-1", false, -1, "-1"},   {"1a", false, -1, "1a"},     {"1 2", false, -1, "1 2"},
        {"1-2", false, -1, "1-2"}, {".", false, -1, "."},       {"", false, kNoRampTime, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string text = c.typed;
        // 77 is a marker that rejected text must leave in place. Empty text is the exception: it
        // returns false and yet stores kNoRampTime.
        std::uint8_t code = 77;
        EXPECT_EQ(ParseRampTimeText(text, code), c.ok);
        EXPECT_EQ(code, c.code < 0 ? 77 : c.code);
        EXPECT_EQ(text, c.textAfter);
    }
}

TEST(RampCodes, FormatDropsNeedlessDecimals)
{
    EXPECT_EQ(FormatRampTime(1), "0.25");
    EXPECT_EQ(FormatRampTime(2), "0.5");
    EXPECT_EQ(FormatRampTime(3), "0.66");
    EXPECT_EQ(FormatRampTime(5), "1.4");
    EXPECT_EQ(FormatRampTime(10), "6");
    EXPECT_EQ(FormatRampTime(kNoRampTime), "");
}

// The rows with a hit fit a factor of (factorByte - 208) / 50 on the ramp time. From code 10 on,
// each code adds 2 s, so code 110 is 6 + 100 * 2 = 206 s, and byte 211 makes 206 * 0.06 = 12.36 s.
// A target out of reach gives code 0 and 0 ms, not the longest time.
TEST(RampCodes, CodeAndFactorForDuration)
{
    struct Case {
        int targetMs;
        std::uint8_t factorByte, code;
        int achievedMs;
    };
    const Case cases[] = {
        {100, 228, 1, 100},          // 0.25 s at step 28
        {1000, 233, 6, 1000},        // first exact hit wins over later codes
        {60000, 238, 57, 60000},
        {12345, 211, 110, 12360},    // no exact hit: the nearest
        {414960, 250, 254, 414960},  // the longest time reachable
        {415000, 200, 0, 0},         // beyond every code
        {0, 200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetMs);
        const RampDuration found = FindRampCodeForDuration(c.targetMs);
        EXPECT_EQ(found.factorByte, c.factorByte);
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.achievedMs, c.achievedMs);
    }
}

// Codes 0 to 31 step by 30 ms, and each further block of 32 doubles the step. Code 224 starts the
// last block at 960 * (1 + 2 + 4 + 8 + 16 + 32 + 64) = 121920, and 31 steps of 3840 lead to
// 240960.
TEST(TimeCodes, TableDoublesItsStepEveryThirtyTwoCodes)
{
    const auto& table = GetTimeCodeTable();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 30u);
    EXPECT_EQ(GetTimeCodeValue(31), 930u);
    EXPECT_EQ(GetTimeCodeValue(32), 960u);
    EXPECT_EQ(GetTimeCodeValue(33), 1020u);
    EXPECT_EQ(GetTimeCodeValue(224), 121920u);
    EXPECT_EQ(GetTimeCodeValue(255), 240960u);
    EXPECT_TRUE(std::ranges::is_sorted(table));
}

TEST(TimeCodes, NearestCode)
{
    // 945 lies midway between 930 (code 31) and 960 (code 32). Inputs outside the table are held
    // to its ends.
    const std::array<std::pair<std::int64_t, int>, 8> cases = {{
        {945, 32},      // a tie goes to the higher code
        {944, 31},
        {946, 32},
        {-5, 0},
        {0, 0},
        {240959, 255},
        {240960, 255},
        {300000, 255},
    }};
    for (const auto& [ms, code] : cases)
        EXPECT_EQ(FindNearestTimeCode(ms), code) << ms;
}

TEST(VariableValues, KindOfSource)
{
    // Minus 2 is not a kind: source 16, for one, is a reference whose kind comes from another
    // variable.
    const std::array<std::pair<int, int>, 16> cases = {{
        {1, 6}, {39, 6}, {13, 1}, {233, 1}, {88, 5}, {227, 5}, {54, 7}, {231, 7},
        {122, 8}, {105, 9}, {110, 12}, {121, 13}, {16, -2}, {99, -2}, {0, 0}, {255, 0},
    }};
    for (const auto& [source, kind] : cases)
        EXPECT_EQ(GetVariableKindOfSource(static_cast<std::uint8_t>(source)), kind) << source;
}

// Temperatures are stored in tenths, plus 1000 when the offset flag is set. Humidity is limited to
// 0 to 100 first and then doubled, or halved with the flag set, so 150 gives 200 and 51 gives 25.
// NaN and huge values need fixed results because converting them straight to int is undefined.
TEST(VariableValues, RoundingAndLimits)
{
    EXPECT_EQ(TemperatureToRaw(false, 2.15), 22);    // half up
    EXPECT_EQ(TemperatureToRaw(false, -2.15), -21);  // negatives only truncated
    EXPECT_EQ(TemperatureToRaw(true, 21.54), 1215);
    EXPECT_EQ(TemperatureToRaw(true, 1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(ScaleHumidityValue(false, 150), 200);
    EXPECT_EQ(ScaleHumidityValue(true, 51), 25);
    EXPECT_EQ(ScaleHumidityValue(false, -3), 0);
    EXPECT_EQ(ScaleHumidityValue(false, std::nan("")), 0);
}

TEST(VariableValues, Format)
{
    // Each kind has its own scale: 1215 with offset is (1215 - 1000) / 10 = 21.5, kind 5 is e^(raw
    // / 100), kind 10 divides by 400 and kind 11 by 100. For kind 6 the halving flag makes the
    // text twice the raw value.
    struct Case {
        int raw;
        bool offset;
        int kind;
        bool halving;
        const char* text;
    };
    const Case cases[] = {
        {1215, true, 1, false, "21.5"},
        {980, true, 1, false, "-2"},
        {215, false, 1, false, "21.5"},
        {0xFFFF, true, 1, false, ""},
        {300, false, 5, false, "20"},
        {65534, false, 5, false, "2147483647"},  // e^655 held to the largest whole number
        {3, false, 6, false, "1.5"},
        {3, false, 6, true, "6"},
        {1005, true, 12, false, "0.5"},
        {1000, false, 10, false, "2.5"},
        {1234, false, 11, false, "12.34"},
        {-1, false, 0, false, "-1"},             // signed raw values stay signed
        {250, false, 7, false, "250"},
        {7, false, 99, false, "7"},              // unknown kinds read as plain numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.raw << " kind " << c.kind);
        EXPECT_EQ(FormatVariableValue(c.raw, c.offset, c.kind, c.halving), c.text);
    }
}

TEST(VariableValues, Parse)
{
    // An empty optional means refused, while kNoVariableValue is the valid answer to empty text.
    // Kind 5 takes ln(value + 1) * 100, so 20 gives ln 21 * 100 = 304. Kind 0 accepts -32768 to
    // 65535, since the 16 bits may hold a signed or an unsigned number. With offset, -0.05 gives
    // 1000 - 0.5 = 999.5, cut to 999.
    struct Case {
        const char* text;
        bool offset;
        int kind;
        bool halving;
        std::optional<std::uint16_t> raw;
    };
    const Case cases[] = {
        {"21,55", true, 1, false, 1216},
        {"21.54", true, 1, false, 1215},
        {"", true, 1, false, kNoVariableValue},
        {"abc", true, 1, false, 1000},           // a text that does not read counts as 0
        {"-2", false, 1, false, 0xFFEC},         // differences below zero in two's complement
        {"20", false, 5, false, 304},
        {"50", false, 6, true, 25},
        {"50", false, 6, false, 100},
        {"2.5", false, 10, false, 1000},
        {"-0.05", true, 12, false, 999},
        {"65535", false, 0, false, 65535},
        {"-32768", false, 0, false, 0x8000},
        {"65536", false, 0, false, std::nullopt},  // does not fit 16 bits
        {"-32769", false, 0, false, std::nullopt},
        {"1e300", false, 10, false, std::nullopt},
        {"1e400", false, 0, false, std::nullopt},  // beyond a double: infinity, not 0
        {"-1e400", false, 0, false, std::nullopt},
        {"1e-400", false, 0, false, 0},
        {"nan", false, 0, false, std::nullopt},
        {"-1", false, 5, false, std::nullopt},     // ln(0)
        {"6553.5", false, 1, false, 65535},
        {"6553.55", false, 1, false, std::nullopt}, // rounds up past 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" kind " << c.kind);
        EXPECT_EQ(ParseVariableValue(c.text, c.offset, c.kind, c.halving), c.raw);
    }
}

TEST(VariableValues, NormalizeKeepsTheRawValue)
{
    EXPECT_EQ(NormalizeVariableValueText("21,5", 1, 0, true, false), "1215");
    EXPECT_EQ(NormalizeVariableValueText("1215", 0, 1, true, false), "21.5");
    EXPECT_EQ(NormalizeVariableValueText("nan", 0, 1, true, false), "");
}

TEST(VariableValues, Convert)
{
    // Results behave as if the value went through the raw number of its first kind: 21.55 becomes
    // 1215.5, rounds to 1216 and returns as 21.6. With halving, 51 percent becomes raw 25 and
    // returns as 50.
    struct Case {
        int from, to;
        bool offset, halving;
        double v, result;
    };
    const Case cases[] = {
        {5, 0, false, false, 0, 69},            // light 0 counts as 1
        {5, 5, false, false, 1e6, 100709},      // light held to raw 1152
        {1, 12, true, false, 21.55, 21.6},
        {1, 0, true, false, -2, 980},
        {6, 6, false, false, 150, 100},         // percent limited on the way in and out
        {6, 6, false, true, 51, 50},
        {0, 7, false, false, 250, 100},
        {0, 10, false, false, 1000, 2.5},
        {12, 1, false, false, 3.14, 3.1},
        {0, 0, false, false, std::nan(""), 0},
        {10, 0, false, false, 1e300, std::numeric_limits<int>::max()},
        {42, 0, false, false, 7.9, 7},          // unknown kinds truncate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " of " << c.v);
        EXPECT_DOUBLE_EQ(ConvertVariableValue(c.from, c.to, c.offset, c.halving, c.v), c.result);
    }
}

TEST(BusDateTime, DecodesTheStamp)
{
    // 14 December 2026 09:05:30, weekday byte 1, flag and value 5 in byte 10.
    const std::array<std::uint8_t, 15> stamp = {0x22, 0x5A, 0, 30, 5, 9, 14, 12, 26, 1, 0x85, 0, 0, 0, 0};
    const std::optional<BusDateTime> decoded = DecodeBusDateTime(stamp);
    // This check must be fatal, because the lines below dereference the optional.
    ASSERT_TRUE(decoded);
    // The stamp holds local time, one hour ahead of UTC on this December day.
    EXPECT_EQ(decoded->time, 1797235530);  // 08:05:30 UTC
    EXPECT_EQ(decoded->value7, 5);
    EXPECT_EQ(decoded->byte1, 0x5A);
    EXPECT_TRUE(decoded->flag);

    EXPECT_FALSE(DecodeBusDateTime(std::span(stamp).first(14)));
    // Only byte 0 differs from the accepted stamp, so nothing else can cause the refusal.
    auto other = stamp;
    other[0] = 0x23;
    EXPECT_FALSE(DecodeBusDateTime(other));
}
