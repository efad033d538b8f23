// scenevaluestests.cpp — what the light-scene cells show and store, and the colours of their swatches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/scenevalues.h"

namespace {

// Checks how a scene slot's raw byte turns into cell text, editor text and a swatch colour, and
// how typed text turns back into a raw byte. A SceneView picks the reading: its mode, whether full
// brightness is raw 50 instead of 200, and whether channel 1 of tunable white has its two slots
// swapped. The same byte therefore means different things by view and column, and most tests run
// tables of view, column and value. The last two tests cover the colour arithmetic below the
// swatches: the Kelvin map and the HSV conversion. The tests share constants and two small
// helpers, so their order does not matter.
constexpr SceneView kValues200{kSceneValuesMode, false, false};
constexpr SceneView kValues50{kSceneValuesMode, true, false};
constexpr SceneView kHsv{kSceneHsvMode, false, false};
constexpr SceneView kTunable{kSceneTunableWhiteMode, false, false};
constexpr SceneView kRgbw{kSceneRgbwMode, false, false};
constexpr SceneView kRgb{kSceneRgbMode, false, false};

// Slots count from 1 here: s1 lands in slots[1]. Slot 0 and those after 4 keep kSceneNoValue, so a
// lookup in the wrong slot shows up as a missing value.
SceneSlots SceneRow(int s1, int s2, int s3, int s4)
{
    SceneSlots slots;
    slots.fill(kSceneNoValue);
    slots[1] = s1;
    slots[2] = s2;
    slots[3] = s3;
    slots[4] = s4;
    return slots;
}

// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7. Arguments must stay within 0 to
// 255, since a larger one would spill into its neighbour's bits.
std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

}  // namespace

TEST(SceneValues, CellsShowPercentagesRampsHueAndKelvin)
{
    struct Case {
        SceneView view;
        int column;
        int raw;
        const char* shown;
    };
    // Brightness is raw / 2 percent on the 200 scale, so 101 gives 50.5%, and raw * 2 on the 50
    // scale. Hue counts two degrees a step: 90 gives 180.0. Column 0 of tunable white is a swatch,
    // so it has no text even for a valid 200.
    const Case cases[] = {
        {kValues200, 0, 200, "100%"}, {kValues200, 0, 101, "50.5%"}, {kValues50, 0, 50, "100%"},
        {kValues200, 2, 255, ""},     {kValues200, 1, 3, "0.66s"},   {kValues200, 3, 5, "1s"},
        {kHsv, 1, 90, "180.0\u00b0"}, {kHsv, 2, 100, "50.0%"},       {kTunable, 2, 78, "4000k"},
        {kTunable, 1, 200, "100.0%"}, {kTunable, 0, 200, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneCellText(c.view, c.column, c.raw), c.shown)
            << "mode " << c.view.mode << " column " << c.column << " raw " << c.raw;
}

TEST(SceneValues, EditorOpensWithOneDecimalAndEmptyForNoValue)
{
    // The cell shows 0.66s for this byte and the editor 0.7. Typing 0.7 stores 3 again, so the
    // rounding does not move the stored step.
    EXPECT_EQ(SceneEditorText(kValues200, 1, 3), "0.7");
    EXPECT_EQ(SceneEditorText(kValues200, 0, 101), "50.5");
    EXPECT_EQ(SceneEditorText(kValues200, 0, 255), "");
    EXPECT_EQ(SceneEditorText(kHsv, 1, 255), "");
    EXPECT_EQ(SceneEditorText(kHsv, 1, 90), "180.0");
    // The editor text carries no unit, unlike the cell's "4000k".
    EXPECT_EQ(SceneEditorText(kTunable, 5, 78), "4000");
    EXPECT_EQ(SceneEditorText(kTunable, 2, 255), "2700") << "a temperature without a value opens at the warm end";
}

TEST(SceneValues, TypedTextStoresTheRawByteOfItsColumn)
{
    struct Case {
        SceneView view;
        int column;
        const char* typed;
        int raw;
    };
    // Percentages, hue and temperature are clamped: 150 stores 200, -3 stores 0, hue 400 stores
    // 180. A ramp time out of reach stores no value instead. Text without a number stores 0, while
    // empty text means no value. A comma ends the number, so "50,5" counts as 50 and stores 100,
    // not 101.
    const Case cases[] = {
        {kValues200, 0, "150", 200},  {kValues200, 0, "abc", 0},    {kValues200, 0, "", kSceneNoValue},
        {kValues200, 0, "50,5", 100}, {kValues200, 0, "-3", 0},     {kValues50, 0, "100", 50},
        {kValues200, 1, "0.7", 3},    {kValues200, 1, "500", kSceneNoValue}, {kValues50, 1, "100", kSceneNoValue},
        {kValues50, 1, "20", 17},     {kHsv, 1, "360", 180},        {kHsv, 1, "400", 180},
        {kTunable, 2, "4000", 78},    {kTunable, 5, "9000", 200},   {kTunable, 2, "1000", 0},
        {kRgbw, 4, "25", 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneRawOfText(c.view, c.column, c.typed), c.raw)
            << "mode " << c.view.mode << " column " << c.column << " \"" << c.typed << "\"";
    // What a typed temperature stores shows that temperature again.
    EXPECT_EQ(SceneCellText(kTunable, 2, SceneRawOfText(kTunable, 2, "4000")), "4000k");
}

TEST(SceneValues, ColumnsMapToTheSlotsOfTheirMode)
{
    EXPECT_EQ(SceneColumnCount(kSceneValuesMode), 8);
    EXPECT_EQ(SceneColumnCount(kSceneHsvMode), 4);
    EXPECT_EQ(SceneColumnCount(kSceneRgbwMode), 5);
    EXPECT_EQ(SceneColumnCount(kSceneTunableWhiteMode), 6);
    // A mode that is not known gets the eight columns of the plain values mode.
    EXPECT_EQ(SceneColumnCount(9), 8);
    // HSV shows its slots in reverse: hue in column 1 comes from slot 3, brightness in column 3
    // from slot 1. Column 0 is the swatch and has no slot of its own, so callers must handle -1
    // before they index.
    EXPECT_EQ(SceneSlotOfColumn(kHsv, 1), 3);
    EXPECT_EQ(SceneSlotOfColumn(kHsv, 3), 1);
    EXPECT_EQ(SceneSlotOfColumn(kHsv, 0), -1);
    EXPECT_EQ(SceneSlotOfColumn(kTunable, 1), 1);
    // Channel 2 keeps its temperature in slot 3 and its brightness in slot 4, so its columns 4 and
    // 5 read slots 4 and 3 even without the swap.
    EXPECT_EQ(SceneSlotOfColumn(kTunable, 5), 3);
    const SceneView swapped{kSceneTunableWhiteMode, false, true};
    EXPECT_EQ(SceneSlotOfColumn(swapped, 1), 2);
    EXPECT_EQ(SceneSlotOfColumn(swapped, 2), 1);
    EXPECT_EQ(SceneSlotOfColumn(swapped, 4), 4) << "only channel 1 swaps";
    EXPECT_TRUE(IsSceneSwatchColumn(kSceneTunableWhiteMode, 3));
    EXPECT_FALSE(IsSceneSwatchColumn(kSceneValuesMode, 0));
}

TEST(SceneValues, SwatchesMixTheirModesColoursAndStayWhiteWithoutAValue)
{
    struct Case {
        const char* name;
        SceneView view;
        int column;
        SceneSlots slots;
        // Empty when a slot the mix needs has no value; the swatch then has no colour of its own.
        std::optional<std::uint32_t> colour;
    };
    // In the RGBW row white adds to all three channels: 200, 0, 0 becomes 400, 200, 200. Scaled so
    // that the largest is 255, this gives 255, 127, 127, with 127.5 cut down. Hue 60 in slot 3 is
    // 120 degrees, which is pure green.
    const Case cases[] = {
        {"RGB red", kRgb, 0, SceneRow(200, 0, 0, kSceneNoValue), Rgb(255, 0, 0)},
        {"RGB without blue", kRgb, 0, SceneRow(200, 0, kSceneNoValue, kSceneNoValue), std::nullopt},
        {"RGBW white lifts and scales", kRgbw, 0, SceneRow(200, 0, 0, 200), Rgb(255, 127, 127)},
        // hue slot 3, saturation slot 2, brightness slot 1
        {"HSV pure red", kHsv, 0, SceneRow(200, 200, 0, kSceneNoValue), Rgb(255, 0, 0)},
        {"HSV hue 120", kHsv, 0, SceneRow(200, 200, 60, kSceneNoValue), Rgb(0, 255, 0)},
        {"HSV without saturation", kHsv, 0, SceneRow(200, kSceneNoValue, 60, kSceneNoValue), std::nullopt},
        // 4000 K shown looks up 4900 K
        {"tunable white channel 1", kTunable, 0, SceneRow(200, 78, kSceneNoValue, kSceneNoValue), Rgb(255, 227, 202)},
        {"tunable white channel 2", kTunable, 3, SceneRow(kSceneNoValue, kSceneNoValue, 78, 200), Rgb(255, 227, 202)},
        {"tunable white swapped", SceneView{kSceneTunableWhiteMode, false, true}, 0, SceneRow(78, 200, 0, 0),
         Rgb(255, 227, 202)},
        {"tunable white without temperature", kTunable, 0, SceneRow(200, kSceneNoValue, 0, 0), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneSwatchColour(c.view, c.column, c.slots), c.colour) << c.name;
}

TEST(SceneValues, KelvinMapHoldsEveryHundredFromOneToTwelveThousandAndFitsTheGivenRows)
{
    const auto& map = KelvinColourMap();
    // From 1000 to 12000 in steps of 100 makes 11000 / 100 + 1 = 111 entries.
    EXPECT_EQ(map.size(), 111u);
    EXPECT_EQ(map.begin()->first, 1000);
    EXPECT_EQ(map.rbegin()->first, 12000);
    EXPECT_EQ(map.at(3600), Rgb(255, 199, 143));
    EXPECT_EQ(map.at(6600), Rgb(254, 249, 255));
    EXPECT_EQ(map.at(1000), Rgb(255, 56, 0));
    // The fitted rows continue the given ones without a jump.
    for (auto it = std::next(map.begin()); it != map.end(); ++it) {
        const std::uint32_t a = std::prev(it)->second;
        const std::uint32_t b = it->second;
        // The channels are compared one by one, as a difference of the packed values would be
        // ruled by red. The casts to int come before the subtraction because an unsigned
        // difference would wrap.
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)), 16)
                << it->first << " K";
    }
}

TEST(SceneValues, HsvAndRgbConvertBothWays)
{
    // The first, second and last colours have red, green and blue as their largest channel, with
    // hues of about 30, 145 and 289 degrees. Grey and black have no hue at all, and the range
    // check below still demands a number from 0 up to but not including 360 for them.
    const std::uint32_t colours[] = {Rgb(255, 209, 163), Rgb(10, 200, 90), Rgb(128, 128, 128), Rgb(0, 0, 0),
                                     Rgb(200, 20, 240)};
    for (std::uint32_t colour : colours) {
        const double r = (colour >> 16 & 0xFF) / 255.0;
        const double g = (colour >> 8 & 0xFF) / 255.0;
        const double b = (colour & 0xFF) / 255.0;
        double h = 0;
        double s = 0;
        double v = 0;
        RgbToHsv(r, g, b, h, s, v);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 360);
        double r2 = 0;
        double g2 = 0;
        double b2 = 0;
        HsvToRgb(h, s, v, r2, g2, b2);
        EXPECT_NEAR(r2, r, 1e-9);
        EXPECT_NEAR(g2, g, 1e-9);
        EXPECT_NEAR(b2, b, 1e-9);
    }
}
