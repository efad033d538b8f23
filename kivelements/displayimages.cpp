// displayimages.cpp — the display editor's image sets, built once from the program's own painted pictures.
#include "kivelements/displayimages.h"

#include <cstddef>

#include <FL/Fl_Image.H>

#include "kivelements/iconcanvas.h"
#include "kivelements/iconpictures.h"
#include "kivelements/iconset.h"

namespace {

// Assembles the display editor's picture sets from two sources: symbols and scales come from the
// tables in iconset.h, while pointers and separator lines are painted here on an IconCanvas. The
// first call of DisplayImages() builds the whole set and, through the table getters, the icon set
// beneath it. The no-icon and inactive images are read straight from the symbol tables instead.
// Many entries are shared pointers, so one image can stand in several places and a caller must not
// delete it.
constexpr int kFirstDrawnSymbol = 4;
constexpr int kInactiveSymbol = 172;

// Indexes past the painted symbols repeat the symbol shapes from the first drawn one on.
std::vector<Fl_Image*> BuildDisplayIcons(bool lightBackground, int count)
{
    const auto& painted = lightBackground ? DisplaySymbolsPositive() : DisplaySymbolsNegative();
    std::vector<Fl_Image*> icons(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Entry 171 is the no-symbol picture, so the list skips it and starts over at the first
        // drawn shape: index 171 takes symbol 4, and the last light index, 196, takes 4 + 25 = 29.
        const int source = i < kNoSymbolEntry ? i : kFirstDrawnSymbol + (i - kNoSymbolEntry);
        icons[static_cast<std::size_t>(i)] = painted[static_cast<std::size_t>(source)];
    }
    return icons;
}

// A needle pointing right, in one of five shapes.
Fl_Image* PaintPointer(int shape)
{
    IconCanvas c(18, 16);
    const Rgba ink{40, 40, 40};
    switch (shape) {
    case 0: c.Polygon({{1, 2}, {17, 8}, {1, 14}}, ink); break;
    case 1: c.Line(1, 8, 16, 8, 3, ink); break;
    case 2: c.Polygon({{1, 6}, {11, 6}, {11, 2}, {17, 8}, {11, 14}, {11, 10}, {1, 10}}, ink); break;
    case 3: c.Disc(5, 8, 4, ink); c.Line(5, 8, 17, 8, 1.5f, ink); break;
    default: c.Polyline({{1, 2}, {16, 8}, {1, 14}}, 2, ink); break;
    }
    return c.ToImage();
}

// One pixel wide, 3 high: A a full line, B a thin upper line, C a double line, D a strong line.
Fl_Image* PaintSeparator(int line, bool lightBackground)
{
    IconCanvas c(1, 3);
    const Rgba ink = lightBackground ? kBlack : kWhite;
    switch (line) {
    case kSeparatorA: c.FillRect(0, 1, 1, 2, ink); break;
    // This grey ignores the ink, so line B looks the same in both variants.
    case kSeparatorB: c.FillRect(0, 0, 1, 1, Rgba{128, 128, 128}); break;
    case kSeparatorC: c.FillRect(0, 0, 1, 1, ink); c.FillRect(0, 2, 1, 3, ink); break;
    default: c.FillRect(0, 0, 1, 3, ink); break;
    }
    return c.ToImage();
}

struct DisplayImageSet {
    std::vector<Fl_Image*> lightIcons = BuildDisplayIcons(true, kLightDisplayIcons);
    std::vector<Fl_Image*> blackIcons = BuildDisplayIcons(false, kBlackDisplayIcons);
    std::array<Fl_Image*, kGaugeScales> scales{};
    std::array<Fl_Image*, kGaugeScales + 1> previews{};
    std::array<Fl_Image*, kGaugePointers> pointers{};
    // The first index is the line A to C, the second is 0 for a black and 1 for a light
    // background; SeparatorLineImage relies on this order.
    std::array<std::array<Fl_Image*, 2>, 3> lines{};
    Fl_Image* lineD = PaintSeparator(kSeparatorD, true);

    DisplayImageSet()
    {
        // The strip table has 17 entries; its last, the struck-out square, is left out here.
        for (int i = 0; i < kGaugeScales; ++i)
            scales[static_cast<std::size_t>(i)] = ScaleStripTable()[static_cast<std::size_t>(i)];
        // Runs one entry further than the loop above, so the struck-out square at 16 becomes the
        // gauge placeholder; the table's empty entry 17 is not copied.
        for (int i = 0; i <= kGaugeScales; ++i)
            previews[static_cast<std::size_t>(i)] = DisplayScaleTable()[static_cast<std::size_t>(i)];
        for (int i = 0; i < kGaugePointers; ++i)
            pointers[static_cast<std::size_t>(i)] = PaintPointer(i);
        for (int line = kSeparatorA; line <= kSeparatorC; ++line) {
            lines[static_cast<std::size_t>(line)][0] = PaintSeparator(line, false);
            lines[static_cast<std::size_t>(line)][1] = PaintSeparator(line, true);
        }
    }
};

// Built on first use and kept to the end: widgets may hold these pictures until the process ends.
const DisplayImageSet& DisplayImages()
{
    static const DisplayImageSet* set = new DisplayImageSet;
    return *set;
}

}  // namespace

const std::vector<Fl_Image*>& DisplayIcons(bool lightBackground)
{
    return lightBackground ? DisplayImages().lightIcons : DisplayImages().blackIcons;
}

Fl_Image* DisplayIcon(bool lightBackground, int index)
{
    const std::vector<Fl_Image*>& icons = DisplayIcons(lightBackground);
    if (index < 0 || index >= static_cast<int>(icons.size()))
        return NoIconImage(lightBackground);
    return icons[static_cast<std::size_t>(index)];
}

// Symbol 255 lies past the 180 table entries, so DisplaySymbol falls back to entry 171. The flag
// is inverted because a light background needs the positive, dark-on-light table.
Fl_Image* NoIconImage(bool lightBackground) { return DisplaySymbol(!lightBackground, kNoDisplayIcon); }

Fl_Image* InactiveIconImage(bool lightBackground)
{
    return (lightBackground ? DisplaySymbolsPositive() : DisplaySymbolsNegative())[kInactiveSymbol];
}

const std::array<Fl_Image*, kGaugeScales>& GaugeScaleImages() { return DisplayImages().scales; }
const std::array<Fl_Image*, kGaugeScales + 1>& GaugePreviewImages() { return DisplayImages().previews; }
Fl_Image* GaugePlaceholder() { return DisplayImages().previews[kGaugeScales]; }
const std::array<Fl_Image*, kGaugePointers>& GaugePointerImages() { return DisplayImages().pointers; }

Fl_Image* SeparatorLineImage(SeparatorLine line, bool lightBackground)
{
    // Line D must be caught first: its value 3 would index past the three rows of lines.
    if (line == kSeparatorD)
        return DisplayImages().lineD;
    return DisplayImages().lines[static_cast<std::size_t>(line)][lightBackground ? 1 : 0];
}
