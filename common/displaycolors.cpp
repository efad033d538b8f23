// displaycolors.cpp — RGB565 packing and hue, saturation, lightness of the display colours.
#include "common/displaycolors.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this spread a colour counts as grey. Channels one step apart already differ by 1/255,
// about 0.0039, so only equal bytes fall under it.
constexpr double kFlatSpread = 0.001;

int RedOf(std::uint32_t rgb) { return static_cast<int>(rgb >> 24); }
int GreenOf(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFFu); }
int BlueOf(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFFu); }

std::uint32_t ComposeRgb(int red, int green, int blue)
{
    return (static_cast<std::uint32_t>(red) << 24) | (static_cast<std::uint32_t>(green) << 16) |
           (static_cast<std::uint32_t>(blue) << 8);
}

// A channel of 0..1 as a byte, halves away from zero, kept inside 0..255 against rounding drift.
int DisplayChannelByte(double channel)
{
    return std::clamp(static_cast<int>(std::lround(channel * 255.0)), 0, 255);
}

// The largest channel picks the base of 0, 2 or 4 sectors of 60 degrees and the other two shift it
// by up to one sector. Ties matter: red equal to green goes to the green branch (yellow, 60), red
// equal to blue to the last one (magenta, 300). The spread must not be 0.
double HueOf(double r, double g, double b, double spread)
{
    double hue = 0;
    if (r > g && r > b) {
        hue = (g - b) / spread;
        while (hue > 6)
            hue -= 6;
    } else if (g >= r && g > b) {
        hue = (b - r) / spread + 2;
    } else {
        hue = (r - g) / spread + 4;
    }
    hue *= 60;
    // Red with more blue than green comes out negative: -30 becomes 330.
    return hue < 0 ? hue + 360 : hue;
}

}  // namespace

std::uint16_t PackRgb565(std::uint32_t rgb)
{
    // The integer division rounds down: 255 gives 31, while 128 gives 15. Green has six bits,
    // hence 63.
    const int r5 = RedOf(rgb) * 31 / 255;
    const int g6 = GreenOf(rgb) * 63 / 255;
    const int b5 = BlueOf(rgb) * 31 / 255;
    return static_cast<std::uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

std::uint32_t UnpackRgb565(std::uint16_t packed)
{
    const int r5 = packed >> 11;
    const int g6 = (packed >> 5) & 63;
    const int b5 = packed & 31;
    // The casts cut the fraction off: a red of 16 gives 131.6 and becomes 131. Full scale comes
    // back as 255.
    return ComposeRgb(static_cast<int>(r5 / 31.0 * 255), static_cast<int>(g6 / 63.0 * 255),
                      static_cast<int>(b5 / 31.0 * 255));
}

HslColor RgbToHsl(std::uint32_t rgb)
{
    const double r = RedOf(rgb) / 255.0;
    const double g = GreenOf(rgb) / 255.0;
    const double b = BlueOf(rgb) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double spread = max - min;
    HslColor hsl;
    hsl.lightness = (max + min) * 0.5;
    // Grey keeps hue and saturation 0. The check also protects the division below, whose divisor
    // is 0 for black and white.
    if (spread >= kFlatSpread) {
        hsl.hue = HueOf(r, g, b, spread);
        hsl.saturation = spread / (1 - std::fabs(2 * hsl.lightness - 1));
    }
    return hsl;
}

std::uint32_t HslToRgb(const HslColor& hsl)
{
    // This turns the saturation formula of RgbToHsl around and gives the spread between the
    // largest and smallest channel.
    const double chroma = (1 - std::fabs(2 * hsl.lightness - 1)) * hsl.saturation;
    double sector = hsl.hue / 60;
    // The middle channel rises and falls over every two sectors: hue 210 is sector 3.5, reduced to
    // 1.5, and gives half the chroma.
    while (sector > 2)
        sector -= 2;
    const double x = chroma * (1 - std::fabs(sector - 1));
    double r1 = 0, g1 = 0, b1 = 0;
    // The hue must lie from 0 to below 360. Any other value, 360 included, matches no branch and
    // leaves the three channels equal, a grey.
    const double hue = hsl.hue;
    if (hue >= 0 && hue < 60) {
        r1 = chroma; g1 = x;
    } else if (hue >= 60 && hue < 120) {
        r1 = x; g1 = chroma;
    } else if (hue >= 120 && hue < 180) {
        g1 = chroma; b1 = x;
    } else if (hue >= 180 && hue < 240) {
        g1 = x; b1 = chroma;
    } else if (hue >= 240 && hue < 300) {
        r1 = x; b1 = chroma;
    } else if (hue >= 300 && hue < 360) {
        r1 = chroma; b1 = x;
    }
    // The offset centres the channels on the lightness. Hue 0, saturation 1 and lightness 0.75
    // give chroma 0.5 and offset 0.5, so the channels are 255, 128 and 128.
    const double m = hsl.lightness - chroma / 2;
    return ComposeRgb(DisplayChannelByte(r1 + m), DisplayChannelByte(g1 + m), DisplayChannelByte(b1 + m));
}
