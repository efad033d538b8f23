// iconset.cpp — builds every picture once and hands out the member that fits the current theme.
#include "kivelements/iconset.h"

#include <cassert>

#include <FL/Fl_Image.H>

#include "kivelements/colortheme.h"
#include "kivelements/iconpictures.h"

namespace {

// Holds the pictures of the icon set: single images are painted here, the tables by the painters
// of iconpictures.h. The first call of Icons() builds everything at once, and the getters then
// only look up a pointer or a table in that one set. Getters that depend on the theme read
// LightThemeFlag at each call, so a caller must ask again after the theme changes. The images
// belong to the set and must not be deleted by callers.
Fl_Image* PaintLogo()
{
    IconCanvas c(346, 99);
    const Rgba blue{20, 80, 160};
    const Rgba bus{245, 190, 30};
    // K
    c.Line(20, 12, 20, 72, 9, blue);
    c.Line(24, 44, 56, 12, 9, blue);
    c.Line(30, 38, 58, 72, 9, blue);
    // I
    c.Line(76, 12, 76, 72, 9, blue);
    // V
    c.Polyline({{94, 12}, {116, 72}, {138, 12}}, 9, blue);
    // the bus line that carries the modules
    c.FillRect(10, 84, 336, 89, bus);
    for (float x : {160.0f, 210.0f, 260.0f, 310.0f}) {
        c.Line(x, 84, x, 52, 4, bus);
        c.FillRect(x - 16, 24, x + 16, 52, blue);
        c.Disc(x + 9, 31, 3, bus);
    }
    return c.ToImage();
}

Fl_RGB_Image* PaintNoEntryCursor()
{
    IconCanvas c(16, 16);
    c.Disc(8, 8, 7.5f, kWhite);
    c.Ring(8, 8, 5.5f, 2.4f, kRed);
    // The bar's ends lie about 5.4 pixels from the centre, close to the ring's middle line at 5.5,
    // so bar and ring join without a gap.
    c.Line(4.2f, 11.8f, 11.8f, 4.2f, 2.4f, kRed);
    return c.ToImage();
}

Fl_Image* PaintSwitchTrack(Rgba track, Rgba edge)
{
    IconCanvas c(36, 18);
    // Two end discs and a rectangle make a pill in the edge colour; the same pill one pixel
    // smaller, laid over it in the track colour, leaves a rim. Painted the other way round, the
    // edge colour would hide the track.
    c.Disc(9, 9, 8.5f, edge);
    c.Disc(27, 9, 8.5f, edge);
    c.FillRect(9, 0.5f, 27, 17.5f, edge);
    c.Disc(9, 9, 7.5f, track);
    c.Disc(27, 9, 7.5f, track);
    c.FillRect(9, 1.5f, 27, 16.5f, track);
    return c.ToImage();
}

Fl_Image* PaintSwitchKnob(Rgba knob, Rgba edge)
{
    IconCanvas c(14, 14);
    c.Disc(7, 7, 6.8f, edge);
    c.Disc(7, 7, 5.8f, knob);
    return c.ToImage();
}

// A module housing seen from the front: terminals on top, a label field and a status lamp.
Fl_Image* PaintModule(int w)
{
    IconCanvas c(w, 16);
    const float r = static_cast<float>(w) - 0.5f;
    c.FillRect(0.5f, 2, r, 15.5f, {110, 110, 115});
    c.FillRect(1.5f, 3, r - 1, 14.5f, {215, 215, 210});
    // For w = 22, r is 21.5 and terminals start at x = 3, 7, 11, 15 and 19; the bound r - 2 keeps
    // the last one, two pixels wide, within the housing.
    for (float x = 3; x < r - 2; x += 4)
        c.FillRect(x, 0.5f, x + 2, 2.5f, {70, 70, 70});
    // Label and lamp are measured from the right edge, so the label grows with the module: it ends
    // at 14.5 for w = 22 and at 33.5 for w = 41.
    c.FillRect(3, 6, r - 7, 10, {250, 250, 250});
    c.Disc(r - 4, 8, 1.5f, {40, 170, 60});
    return c.ToImage();
}

struct IconSet {
    std::array<Fl_Image*, 2 * kThemedIconPairs> themed = PaintThemedIcons();
    std::array<Fl_Image*, kDisplaySymbolCount> positive = PaintDisplaySymbols(false);
    std::array<Fl_Image*, kDisplaySymbolCount> negative = PaintDisplaySymbols(true);
    std::array<Fl_Image*, kScaleStripCount> scaleStrips = PaintScaleStrips();
    std::array<Fl_Image*, kDisplayScaleEntries> displayScales = PaintDisplayScales();
    std::array<Fl_Image*, kLineStyleCount> lineStyles = PaintLineStyles();
    Fl_Image* logo = PaintLogo();
    Fl_RGB_Image* cursor = PaintNoEntryCursor();
    Fl_Image* trackDark = PaintSwitchTrack({70, 70, 70}, {40, 40, 40});
    Fl_Image* trackLight = PaintSwitchTrack({200, 200, 200}, {160, 160, 160});
    Fl_Image* knobDark = PaintSwitchKnob({150, 150, 150}, {100, 100, 100});
    Fl_Image* knobLight = PaintSwitchKnob({250, 250, 250}, {170, 170, 170});
    std::array<Fl_Image*, 3> modules = {PaintModule(22), PaintModule(32), PaintModule(41)};
};

// Built once, kept until the process ends: widgets may hold these pictures to the very end.
const IconSet& Icons()
{
    static const IconSet* set = new IconSet;
    return *set;
}

}  // namespace

// Builds this set only; the pointers and separator lines of displayimages.cpp are still painted on
// their own first use.
void LoadIconSet() { Icons(); }

Fl_Image* GetThemedIcon(int pair)
{
    assert(pair >= 0 && pair < kThemedIconPairs);
    // Dark and light members alternate: pair 5 is entry 10 in the dark theme and 11 in the light
    // one.
    return Icons().themed[static_cast<std::size_t>(2 * pair + (LightThemeFlag != 0 ? 1 : 0))];
}

const std::array<Fl_Image*, 2 * kThemedIconPairs>& ThemedIconTable() { return Icons().themed; }
const std::array<Fl_Image*, kDisplaySymbolCount>& DisplaySymbolsPositive() { return Icons().positive; }
const std::array<Fl_Image*, kDisplaySymbolCount>& DisplaySymbolsNegative() { return Icons().negative; }

Fl_Image* DisplaySymbol(bool negative, int symbol)
{
    const auto& set = negative ? Icons().negative : Icons().positive;
    // Catches negative numbers as well as 255, and the fallback comes from the same variant.
    if (symbol < 0 || symbol >= kDisplaySymbolCount)
        return set[kNoSymbolEntry];
    return set[static_cast<std::size_t>(symbol)];
}

const std::array<Fl_Image*, kScaleStripCount>& ScaleStripTable() { return Icons().scaleStrips; }
const std::array<Fl_Image*, kDisplayScaleEntries>& DisplayScaleTable() { return Icons().displayScales; }
const std::array<Fl_Image*, kLineStyleCount>& DisplayLineStyleTable() { return Icons().lineStyles; }
Fl_Image* LogoImage() { return Icons().logo; }
Fl_RGB_Image* NoEntryCursorImage() { return Icons().cursor; }
Fl_Image* SwitchTrackImage() { return LightThemeFlag ? Icons().trackLight : Icons().trackDark; }
Fl_Image* SwitchKnobImage() { return LightThemeFlag ? Icons().knobLight : Icons().knobDark; }
Fl_Image* ModulePicture(int index)
{
    // Callers must be ready for null here, unlike with DisplaySymbol, which falls back to a
    // picture.
    if (index < 0 || index >= static_cast<int>(Icons().modules.size()))
        return nullptr;
    return Icons().modules[static_cast<std::size_t>(index)];
}
