// displaypictures.cpp — paints the display key panel pictures: symbols, colour scales and line styles.
#include <cmath>

#include <FL/Fl_Image.H>

#include "kivelements/iconindexes.h"
#include "kivelements/iconpictures.h"

namespace {

// Paints the tables of display symbols, colour scales and line styles as new FLTK images, each
// drawn on a short-lived IconCanvas and then copied out. A symbol number is split into a base
// shape and a count of marks; a scale is filled row by row with interpolated colours. Positions in
// the tables carry meaning for the lookups, so the index constants here and in iconindexes.h must
// agree. The painters keep no state: a second call returns a second set of images.
constexpr int kSymbolSize = 20;
constexpr int kFirstSymbol = 4;
constexpr int kSymbolShapes = 14;
constexpr int kStruckOutFirst = 172;
constexpr int kStruckOutLast = 178;

// One of the fourteen base shapes, centred in a 20 x 20 cell.
void PaintShape(IconCanvas& c, int shape, Rgba ink)
{
    switch (shape) {
    case 0: c.Disc(10, 9, 6, ink); break;
    case 1: c.Ring(10, 9, 6, 1.8f, ink); break;
    case 2: c.FillRect(4, 3, 16, 15, ink); break;
    case 3: c.Polyline({{4, 3}, {16, 3}, {16, 15}, {4, 15}, {4, 3}}, 1.8f, ink); break;
    case 4: c.Polygon({{10, 2}, {17, 15}, {3, 15}}, ink); break;
    case 5: c.Polygon({{10, 2}, {17, 9}, {10, 16}, {3, 9}}, ink); break;
    case 6: c.Line(4, 3, 16, 15, 2.2f, ink); c.Line(16, 3, 4, 15, 2.2f, ink); break;
    case 7: c.Line(10, 2, 10, 16, 2.2f, ink); c.Line(3, 9, 17, 9, 2.2f, ink); break;
    case 8: c.Polygon({{10, 2}, {16, 9}, {12, 9}, {12, 16}, {8, 16}, {8, 9}, {4, 9}}, ink); break;
    case 9: c.Polygon({{10, 16}, {16, 9}, {12, 9}, {12, 2}, {8, 2}, {8, 9}, {4, 9}}, ink); break;
    case 10:   // light bulb
        c.Disc(10, 7.5f, 5, ink);
        c.FillRect(7.5f, 11, 12.5f, 15.5f, ink);
        break;
    case 11:   // house
        c.Polygon({{10, 2}, {17, 9}, {15, 9}, {15, 16}, {5, 16}, {5, 9}, {3, 9}}, ink);
        break;
    case 12:   // star
        c.Polygon({{10, 1.5f}, {12.2f, 7}, {18, 7}, {13.4f, 10.6f}, {15.2f, 16.5f}, {10, 13}, {4.8f, 16.5f},
                   {6.6f, 10.6f}, {2, 7}, {7.8f, 7}}, ink);
        break;
    default:   // sun
        c.Disc(10, 9, 3.5f, ink);
        // Eight rays, 45 degrees (0.785398 radians) apart, run from 5 to 7.5 pixels off the centre
        // and so clear the disc of radius 3.5; for k = 2 the ray goes straight down from (10, 14)
        // to (10, 16.5).
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            c.Line(10 + 5 * std::cos(a), 9 + 5 * std::sin(a), 10 + 7.5f * std::cos(a), 9 + 7.5f * std::sin(a), 1.5f, ink);
        }
        break;
    }
}

Fl_Image* PaintSymbol(int symbol, Rgba ground, Rgba ink)
{
    IconCanvas c(kSymbolSize, kSymbolSize);
    c.FillRect(0, 0, kSymbolSize, kSymbolSize, ground);
    // Symbol 50 gives n = 46: shape 46 % 14 = 4, the triangle, with 46 / 14 = 3 marks. The highest
    // symbol, 170, gives n = 166, shape 12 with 11 marks, the last ending at x = 18 inside the
    // cell.
    const int n = symbol - kFirstSymbol;
    PaintShape(c, n % kSymbolShapes, ink);
    // The variant of the shape: up to eleven marks along the bottom edge.
    for (int k = 0; k < n / kSymbolShapes; ++k)
        c.FillRect(1.0f + 1.6f * static_cast<float>(k), 18, 2.0f + 1.6f * static_cast<float>(k), 19.5f, ink);
    return c.ToImage();
}

Fl_Image* PaintStruckOutSquare(int w, int h, Rgba ground, Rgba ink)
{
    IconCanvas c(w, h);
    c.FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), ground);
    // The first point is repeated because Polyline does not close a shape by itself.
    c.Polyline({{1, 1}, {w - 1.0f, 1}, {w - 1.0f, h - 1.0f}, {1, h - 1.0f}, {1, 1}}, 1, ink);
    c.Line(1, 1, w - 1.0f, h - 1.0f, 1.2f, ink);
    c.Line(w - 1.0f, 1, 1, h - 1.0f, 1.2f, ink);
    return c.ToImage();
}

// The colour at position t (0 top, 1 bottom) of scale i: hue ramps, then brightness ramps.
Rgba ScaleColour(int i, float t)
{
    auto mix = [t](Rgba a, Rgba b) {
        auto m = [t](unsigned char x, unsigned char y) {
            // Rounds to the nearest step: from 255 to 0 at t = 0.5 this gives 127.5, stored as
            // 128. With t within 0 to 1 the result stays between x and y, so it fits a byte.
            return static_cast<unsigned char>(std::lround(x + (static_cast<float>(y) - x) * t));
        };
        return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
    };
    static constexpr Rgba kEnds[16][2] = {
        {{255, 0, 0}, {0, 0, 0}},       {{0, 255, 0}, {0, 0, 0}},     {{0, 0, 255}, {0, 0, 0}},
        {{255, 255, 0}, {0, 0, 0}},     {{0, 255, 255}, {0, 0, 0}},   {{255, 0, 255}, {0, 0, 0}},
        {{255, 255, 255}, {0, 0, 0}},   {{255, 0, 0}, {0, 0, 255}},   {{255, 0, 0}, {0, 255, 0}},
        {{0, 255, 0}, {0, 0, 255}},     {{255, 128, 0}, {0, 0, 0}},   {{255, 255, 255}, {255, 0, 0}},
        {{255, 255, 255}, {0, 0, 255}}, {{255, 255, 255}, {0, 160, 0}}, {{255, 200, 120}, {120, 160, 255}},
        {{255, 255, 0}, {255, 0, 0}},
    };
    return mix(kEnds[i][0], kEnds[i][1]);
}

Fl_Image* PaintScale(int i, int w, int h)
{
    // Index 16 has no row in kEnds, so it must be caught before ScaleColour is called.
    if (i == kScaleStripCount - 1)
        return PaintStruckOutSquare(w, h, {200, 200, 200}, kBlack);
    IconCanvas c(w, h);
    // Dividing by h - 1 puts t = 0 on the top row and exactly 1 on the bottom one, row 79 of 80; h
    // must therefore be at least 2.
    for (int y = 0; y < h; ++y)
        c.FillRect(0, static_cast<float>(y), static_cast<float>(w), static_cast<float>(y + 1),
                   ScaleColour(i, static_cast<float>(y) / static_cast<float>(h - 1)));
    return c.ToImage();
}

}  // namespace

std::array<Fl_Image*, kDisplaySymbolCount> PaintDisplaySymbols(bool negative)
{
    const Rgba ground = negative ? kBlack : kWhite;
    const Rgba ink = negative ? kWhite : kBlack;
    std::array<Fl_Image*, kDisplaySymbolCount> table{};
    // Entries 0 to 3 are bars one pixel wide and 20, 40, 60 and 80 high, in the ink colour without
    // a ground.
    for (int i = 0; i < kFirstSymbol; ++i) {
        IconCanvas c(1, 20 * (i + 1));
        c.FillRect(0, 0, 1, static_cast<float>(c.Height()), ink);
        table[i] = c.ToImage();
    }
    for (int i = kFirstSymbol; i < kNoSymbolEntry; ++i)
        table[i] = PaintSymbol(i, ground, ink);
    // In the positive table this entry stays fully transparent; in the negative one it is a black
    // square.
    IconCanvas none(kSymbolSize, kSymbolSize);
    if (negative)
        none.FillRect(0, 0, kSymbolSize, kSymbolSize, kBlack);
    table[kNoSymbolEntry] = none.ToImage();
    for (int i = kStruckOutFirst; i <= kStruckOutLast; ++i)
        table[i] = PaintStruckOutSquare(kSymbolSize, kSymbolSize, ground, ink);
    // Entry 179, just after the struck-out squares, is transparent in both tables.
    table[kDisplaySymbolCount - 1] = IconCanvas(kSymbolSize, kSymbolSize).ToImage();
    return table;
}

std::array<Fl_Image*, kScaleStripCount> PaintScaleStrips()
{
    std::array<Fl_Image*, kScaleStripCount> table{};
    for (int i = 0; i < kScaleStripCount; ++i)
        table[i] = PaintScale(i, 13, 80);
    return table;
}

std::array<Fl_Image*, kDisplayScaleEntries> PaintDisplayScales()
{
    std::array<Fl_Image*, kDisplayScaleEntries> table{};
    for (int i = 0; i < kScaleStripCount; ++i)
        table[i] = PaintScale(i, 20, 128);
    return table;   // the last entry stays empty
}

std::array<Fl_Image*, kLineStyleCount> PaintLineStyles()
{
    std::array<Fl_Image*, kLineStyleCount> table{};
    for (int i = 0; i < kLineStyleCount; ++i) {
        IconCanvas c(20, 7);
        switch (i) {
        case 0: c.FillRect(0, 3, 20, 4, kBlack); break;
        case 1: c.FillRect(0, 2, 20, 5, kBlack); break;
        // Dashes three pixels long with gaps of two; the next style alternates single pixels.
        case 2: for (int x = 0; x < 20; x += 5) c.FillRect(static_cast<float>(x), 3, static_cast<float>(x + 3), 4, kBlack); break;
        case 3: for (int x = 0; x < 20; x += 2) c.FillRect(static_cast<float>(x), 3, static_cast<float>(x + 1), 4, kBlack); break;
        default: c.FillRect(0, 1, 20, 2, kBlack); c.FillRect(0, 5, 20, 6, kBlack); break;
        }
        table[i] = c.ToImage();
    }
    return table;
}
