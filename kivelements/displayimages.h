// displayimages.h — the image sets of the display-page editor: display icons on a light and on a black
// background, their placeholders, gauge scales with their previews, pointers and separator lines.
#pragma once

#include <array>
#include <vector>

class Fl_Image;

inline constexpr int kLightDisplayIcons = 197;
inline constexpr int kBlackDisplayIcons = 179;
inline constexpr int kNoDisplayIcon = 255;
inline constexpr int kGaugeScales = 16;
inline constexpr int kGaugePointers = 5;

enum SeparatorLine : int { kSeparatorA = 0, kSeparatorB = 1, kSeparatorC = 2, kSeparatorD = 3 };

// The display icons of the background variant, by icon index; an image may stand at several indexes.
const std::vector<Fl_Image*>& DisplayIcons(bool lightBackground);
// Icon `index` of the variant; the no-icon image for 255 and for indexes the variant does not hold.
Fl_Image* DisplayIcon(bool lightBackground, int index);
Fl_Image* NoIconImage(bool lightBackground);
// The preview of a status icon that is not active.
Fl_Image* InactiveIconImage(bool lightBackground);

const std::array<Fl_Image*, kGaugeScales>& GaugeScaleImages();
// The scale previews 0-15 and, as entry 16, the gauge placeholder.
const std::array<Fl_Image*, kGaugeScales + 1>& GaugePreviewImages();
Fl_Image* GaugePlaceholder();
const std::array<Fl_Image*, kGaugePointers>& GaugePointerImages();
// A separator line image, one pixel wide; D has a single variant.
Fl_Image* SeparatorLineImage(SeparatorLine line, bool lightBackground);
