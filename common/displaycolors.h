// displaycolors.h — colours of the display key panels: the packed RGB565 form the devices keep and
// hue, saturation, lightness for flipping text colours between a light and a dark background.
#pragma once

#include <cstdint>

// Colours in the toolkit's RGB form 0xRRGGBB00.
std::uint16_t PackRgb565(std::uint32_t rgb);
std::uint32_t UnpackRgb565(std::uint16_t packed);

struct HslColor {
    double hue = 0;          // degrees, 0 up to 360
    double saturation = 0;   // 0..1
    double lightness = 0;    // 0..1
};

HslColor RgbToHsl(std::uint32_t rgb);
std::uint32_t HslToRgb(const HslColor& hsl);
