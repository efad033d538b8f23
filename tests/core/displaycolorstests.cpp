// displaycolorstests.cpp — RGB565 packing and the hue, saturation, lightness round trip of display colours.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/displaycolors.h"

namespace {

// The tests check the conversions of display colours held as 0xRRGGBB00, with the low byte zero.
// The table feeds each colour through packing and its packed value through unpacking, separately,
// because the way through 16 bits loses detail. The HSL tests instead demand the exact colour
// back.
struct PackCase {
    std::uint32_t rgb;
    std::uint16_t packed;
    std::uint32_t unpacked;
};

TEST(DisplayColors, Rgb565PacksCutsTowardZeroAndUnpacksToTheNearestLowerByte)
{
    // Packing scales and then cuts: 128 * 31 / 255 = 15.56 gives 15, where a plain shift by three
    // bits would give 16. Unpacking cuts as well: 15 * 255 / 31 = 123.4 gives 123.
    const PackCase cases[] = {
        {0xFFFFFF00u, 0xFFFF, 0xFFFFFF00u},
        {0x80808000u, 0x7BEF, 0x7B7D7B00u},   // 128 grey: 15, 31, 15 -> 123, 125, 123
        {0xFFD90000u, 0xFEA0, 0xFFD60000u},   // 255, 217, 0 -> 255, 214, 0
        {0x00000000u, 0x0000, 0x00000000u},
        {0xFF000000u, 0xF800, 0xFF000000u},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.rgb);
        EXPECT_EQ(PackRgb565(c.rgb), c.packed);
        EXPECT_EQ(UnpackRgb565(c.packed), c.unpacked);
    }
}

TEST(DisplayColors, GreyHasNoHueNorSaturationAndComesBackUnchanged)
{
    const HslColor grey = RgbToHsl(0x80808000u);
    EXPECT_EQ(grey.hue, 0.0);
    EXPECT_EQ(grey.saturation, 0.0);
    EXPECT_NEAR(grey.lightness, 128 / 255.0, 1e-9);
    EXPECT_EQ(HslToRgb(grey), 0x80808000u);
    // 0.5 * 255 = 127.5 must round up to 128 (0x80); cutting would give 0x7F.
    EXPECT_EQ(HslToRgb({0, 0, 0.5}), 0x80808000u);
}

TEST(DisplayColors, SaturatedColoursKeepTheirHueAndComeBack)
{
    const std::uint32_t colours[] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0xFFD90000u,
                                     0x19334C00u, 0xE6B3CC00u, 0xFF00FF00u};
    for (std::uint32_t rgb : colours) {
        SCOPED_TRACE(rgb);
        EXPECT_EQ(HslToRgb(RgbToHsl(rgb)), rgb);
    }
    EXPECT_NEAR(RgbToHsl(0x00FF0000u).hue, 120.0, 1e-9);
    EXPECT_NEAR(RgbToHsl(0x0000FF00u).hue, 240.0, 1e-9);
    // Hue stays positive: magenta is 300, not -60.
    EXPECT_NEAR(RgbToHsl(0xFF00FF00u).hue, 300.0, 1e-9);
}

TEST(DisplayColors, FlippingLightnessKeepsHueAndSaturation)
{
    HslColor dark = RgbToHsl(0x19334C00u);   // a dark blue of lightness 0.2
    const HslColor before = dark;
    // The bytes 25, 51, 76 give lightness 101 / 510 = 0.198, which flips to 0.802.
    dark.lightness = 1 - dark.lightness;
    const HslColor light = RgbToHsl(HslToRgb(dark));
    EXPECT_NEAR(light.hue, before.hue, 1.0);
    EXPECT_NEAR(light.saturation, before.saturation, 0.02);
    EXPECT_NEAR(light.lightness, 1 - before.lightness, 0.01);
}

}  // namespace
