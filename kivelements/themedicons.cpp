// themedicons.cpp — paints the 68 theme icon pairs: a light glyph for the dark theme, a dark one for the light.
#include <algorithm>
#include <cmath>

#include <FL/Fl_Image.H>

#include "kivelements/iconindexes.h"
#include "kivelements/iconpictures.h"

namespace {

// Draws the program's icons from lines, discs and polygons at run time and returns them as one
// table of FLTK images. Each pair has a row in kPairs with its size and a small painter function;
// PaintThemedIcons walks the rows and runs a painter once per theme with that theme's ink, or just
// once when the row is marked as coloured. The dark theme's picture sits at the even place of the
// table and the light theme's right after it. Within a painter later shapes cover earlier ones, so
// the order of the calls matters.
constexpr Rgba kDarkThemeInk{228, 228, 228};
constexpr Rgba kLightThemeInk{48, 48, 48};
constexpr Rgba kBlue{40, 120, 220};
constexpr Rgba kGreen{40, 170, 60};
constexpr Rgba kYellow{245, 195, 60};
constexpr Rgba kYellowEdge{180, 130, 20};

using Painter = void (*)(IconCanvas&, Rgba ink);

// The rows of kPairs fill these members by position, so their order must not change. A row written
// as {} keeps the defaults and gives an empty 16 by 16 picture.
struct PairSpec {
    int w = 16, h = 16;
    Painter paint = nullptr;   // none: a fully transparent picture
    // When set, both places of the pair hold the same image pointer. The painter then runs only
    // with the dark theme's ink, so it must not use the ink at all.
    bool coloured = false;     // one picture serves both themes
};

// dir chooses which way the angle points: at y = 8, dir 1 puts the ends at 10.5 and the middle
// point at 5.5, while -1 swaps the two heights.
void Chevron(IconCanvas& c, float y, float dir, Rgba ink, float width = 2.0f)
{
    c.Polyline({{3.5f, y + 2.5f * dir}, {8, y - 2.5f * dir}, {12.5f, y + 2.5f * dir}}, width, ink);
}

// The walls are an open line whose two ends at y = 7 stop under the roof. Only outlines are drawn,
// which leaves room for the arrows that pairs 12 and 41 put inside.
void House(IconCanvas& c, Rgba ink)
{
    c.Polyline({{1.5f, 8}, {8, 2}, {14.5f, 8}}, 1.6f, ink);
    c.Polyline({{3.5f, 7}, {3.5f, 14}, {12.5f, 14}, {12.5f, 7}}, 1.4f, ink);
}

// Draws the shaft and then a filled head that reaches 1.5 beyond the end point, so a caller must
// leave that much space to the edge of the picture.
void Arrow(IconCanvas& c, float x0, float y0, float x1, float y1, Rgba ink, float width = 1.6f)
{
    c.Line(x0, y0, x1, y1, width, ink);
    const float dx = x1 - x0, dy = y1 - y0;
    // The sum of both distances equals the true length only for horizontal and vertical arrows,
    // which is what the rows below use; a slanted one would get a smaller head. The lower limit of
    // 1 avoids a division by zero when both points are equal.
    const float len = std::max(1.0f, std::abs(dx) + std::abs(dy));
    const float ux = dx / len, uy = dy / len;
    // Tip first, then the two back corners, 3 behind the end point and 3 to either side. For the
    // arrow of pair 12, from (5.5, 11) to (10.5, 11), this gives (12, 11), (7.5, 14) and (7.5, 8).
    c.Polygon({{x1 + ux * 1.5f, y1 + uy * 1.5f},
               {x1 - ux * 3 - uy * 3, y1 - uy * 3 + ux * 3},
               {x1 - ux * 3 + uy * 3, y1 - uy * 3 - ux * 3}}, ink);
}

void Eye(IconCanvas& c, Rgba ink)
{
    // The first point is repeated at the end to close the outline, as in the other closed Polyline
    // shapes here.
    c.Polyline({{1, 8}, {4, 4.5f}, {8, 3.5f}, {12, 4.5f}, {15, 8}, {12, 11.5f}, {8, 12.5f}, {4, 11.5f}, {1, 8}},
               1.3f, ink);
    c.Disc(8, 8, 2.6f, ink);
}

// Both forms use the same six corners; the outline adds the first one again to close itself.
void Funnel(IconCanvas& c, Rgba ink, bool filled)
{
    if (filled)
        c.Polygon({{2, 3}, {14, 3}, {9.5f, 8.5f}, {9.5f, 14}, {6.5f, 12.5f}, {6.5f, 8.5f}}, ink);
    else
        c.Polyline({{2, 3}, {14, 3}, {9.5f, 8.5f}, {9.5f, 14}, {6.5f, 12.5f}, {6.5f, 8.5f}, {2, 3}}, 1.3f, ink);
}

// Paints the whole silhouette in the edge colour and then a smaller rectangle over it. A rim of 1
// stays visible at the left, right and bottom, for example from 1.5 to 2.5.
void FolderShape(IconCanvas& c, Rgba fill, Rgba edge)
{
    c.Polygon({{1.5f, 3.5f}, {6, 3.5f}, {7.5f, 5}, {14.5f, 5}, {14.5f, 13.5f}, {1.5f, 13.5f}}, edge);
    c.FillRect(2.5f, 6, 13.5f, 12.5f, fill);
}

// Takes both colours from the caller, so it serves the themed pair 46 as well as the coloured pair
// 49. The step from (12, 2) to (14, 4) is the cut corner.
void Floppy(IconCanvas& c, Rgba body, Rgba label)
{
    c.Polygon({{2, 2}, {12, 2}, {14, 4}, {14, 14}, {2, 14}}, body);
    c.FillRect(5, 2, 11, 6, label);
    c.FillRect(4, 9, 12, 14, label);
}

// The tip lies at y0 midway between x0 and x1, the base at y1. Passing y0 greater than y1 turns it
// over: pair 34 uses 6 and 9, pair 37 uses 10 and 7.
void Triangle(IconCanvas& c, float x0, float y0, float x1, float y1, Rgba fill)
{
    c.Polygon({{(x0 + x1) / 2, y0}, {x1, y1}, {x0, y1}}, fill);
}

// The large notice symbols: a coloured disc whose rim follows the theme.
void BigDisc(IconCanvas& c, Rgba fill, Rgba rim)
{
    // The fill covers all but the outer 1.5 of this disc, and that ring is the rim. The centre 24
    // fits the 48 by 48 pictures that use it.
    c.Disc(24, 24, 22, rim);
    c.Disc(24, 24, 20.5f, fill);
}

// The place of a row is its pair number; the numbers in the comments are for the reader only, so a
// row put in the middle shifts the pairs after it. Rows missing at the end would become empty
// pictures. The lambdas must not capture anything, or they would not convert to a Painter.
const PairSpec kPairs[kThemedIconPairs] = {
    /* 0 */ {16, 16, [](IconCanvas& c, Rgba ink) { Chevron(c, 8, -1, ink); }},
    /* 1 */ {20, 20, nullptr, true},
    /* 2 */ {16, 16, [](IconCanvas& c, Rgba) {
                // Two arrows leave the centre in opposite directions. Their shafts end 1.5 from
                // the edge, so the tips land exactly on x = 16 and x = 0.
                Arrow(c, 8, 8, 14.5f, 8, kBlue);
                Arrow(c, 8, 8, 1.5f, 8, kBlue);
            }, true},
    /* 3 */ {32, 17, [](IconCanvas& c, Rgba) {
                c.Disc(7, 8.5f, 5, kRed);
                // A fixed grey instead of the ink, because this single picture is shown in both
                // themes.
                const Rgba grey{140, 140, 140};
                // The strokes from here on form the letters R, E and C beside the red disc.
                c.Polyline({{14, 14}, {14, 3}, {17.5f, 3}, {18.5f, 5.5f}, {17.5f, 8}, {14, 8}, {18.5f, 14}}, 1.4f, grey);
                c.Polyline({{25, 3}, {21, 3}, {21, 14}, {25, 14}}, 1.4f, grey);
                c.Line(21, 8.5f, 24, 8.5f, 1.4f, grey);
                c.Polyline({{31, 3.5f}, {28, 3}, {27, 6}, {27, 11}, {28, 14}, {31, 13.5f}}, 1.4f, grey);
            }, true},
    /* 4 */ {},
    /* 5 */ {16, 16, [](IconCanvas& c, Rgba ink) { c.Polyline({{2.5f, 8.5f}, {6.5f, 12.5f}, {13.5f, 4}}, 2.2f, ink); }},
    /* 6 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Line(4, 4, 12, 12, 2, ink);
                c.Line(12, 4, 4, 12, 2, ink);
            }},
    /* 7 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{5, 11}, {2, 11}, {2, 2.5f}, {14, 2.5f}, {14, 11}, {8.5f, 11}, {4.5f, 14.5f}, {5, 11}}, 1.3f, ink);
            }},
    /* 8 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1.5f, 7}, {4.5f, 10}, {10, 3}}, 2, ink);
                c.Line(9, 9, 14, 14, 1.8f, kRed);
                c.Line(14, 9, 9, 14, 1.8f, kRed);
            }},
    /* 9 */ {16, 16, [](IconCanvas& c, Rgba ink) { Chevron(c, 8, 1, ink); }},
    /* 10 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{2, 3}, {14, 3}, {14, 11}, {2, 11}, {2, 3}}, 1.3f, ink);
                c.Line(8, 11, 8, 13.5f, 1.3f, ink);
                c.Line(4.5f, 14, 11.5f, 14, 1.4f, ink);
            }},
    /* 11 */ {16, 16, [](IconCanvas& c, Rgba ink) { c.Disc(8, 8, 5, ink); }},
    /* 12 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                House(c, ink);
                Arrow(c, 5.5f, 11, 10.5f, 11, ink, 1.3f);
            }},
    /* 13 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                Arrow(c, 8, 1.5f, 8, 9, ink, 1.8f);
                c.Line(2.5f, 13.5f, 13.5f, 13.5f, 1.6f, ink);
            }},
    /* 14 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1.5f, 5}, {14.5f, 5}, {14.5f, 11}, {1.5f, 11}, {1.5f, 5}}, 1.3f, ink);
                c.Disc(11.5f, 8, 1.3f, kGreen);
            }},
    /* 15 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{5, 14}, {5, 5}, {6, 3}, {8.5f, 3}}, 1.5f, ink);
                c.Line(3, 7.5f, 7.5f, 7.5f, 1.4f, ink);
                c.Line(8.5f, 8, 13.5f, 14, 1.5f, ink);
                c.Line(13.5f, 8, 8.5f, 14, 1.5f, ink);
            }},
    /* 16 */ {48, 48, [](IconCanvas& c, Rgba) {
                // Fill and rim are both red, so nothing depends on the ink and the pair can be
                // shared by both themes.
                BigDisc(c, kRed, kRed);
                c.Line(16, 16, 32, 32, 5, kWhite);
                c.Line(32, 16, 16, 32, 5, kWhite);
            }, true},
    /* 17 */ {},
    /* 18 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Disc(8, 8, 6.5f, kRed);
                c.Ring(8, 8, 6.5f, 1, ink);
                c.Line(5.5f, 5.5f, 10.5f, 10.5f, 1.6f, kWhite);
                c.Line(10.5f, 5.5f, 5.5f, 10.5f, 1.6f, kWhite);
            }},
    /* 19 */ {16, 16, [](IconCanvas& c, Rgba ink) { Funnel(c, ink, true); }},
    /* 20 */ {16, 16, [](IconCanvas& c, Rgba ink) { Funnel(c, ink, false); }},
    /* 21 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                // The angles are 5 high but only 4 apart, so they nest into each other; the
                // thinner stroke of 1.4 keeps gaps between them. Pair 63 is the same picture
                // mirrored at y = 8.
                for (float y : {3.5f, 7.5f, 11.5f})
                    Chevron(c, y, 1, ink, 1.4f);
            }},
    /* 22 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1.5f, 3.5f}, {6, 3.5f}, {7.5f, 5}, {14.5f, 5}, {14.5f, 13.5f}, {1.5f, 13.5f}, {1.5f, 3.5f}}, 1.2f, ink);
                Arrow(c, 12, 9.5f, 5, 9.5f, ink, 1.4f);
            }},
    /* 23 */ {16, 16, [](IconCanvas& c, Rgba) { FolderShape(c, kYellow, kYellowEdge); }, true},
    /* 24 */ {48, 48, [](IconCanvas& c, Rgba ink) {
                // The rim uses the ink, so this pair needs one picture per theme although its
                // other colours are fixed.
                BigDisc(c, kBlue, ink);
                c.Polyline({{17, 18}, {19, 13}, {24, 11}, {29, 13}, {31, 18}, {29, 22}, {24, 25}, {24, 30}}, 4.5f, kWhite);
                c.Disc(24, 36.5f, 3, kWhite);
            }},
    /* 25 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{4.5f, 5}, {6, 2.5f}, {8, 2}, {10.5f, 3}, {11, 5.5f}, {8, 8}, {8, 10.5f}}, 1.8f, ink);
                c.Disc(8, 13.5f, 1.3f, ink);
            }},
    /* 26 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                Eye(c, ink);
                // The stroke is drawn after the eye so that it crosses it from corner to corner.
                c.Line(2, 14, 14, 2, 1.6f, ink);
            }},
    /* 27 */ {16, 16, [](IconCanvas& c, Rgba ink) { House(c, ink); }},
    /* 28 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                // Two module cards on top of each other: one id taken twice.
                c.FillRect(1, 1.5f, 10, 10.5f, kYellow);
                c.Polyline({{1, 1.5f}, {10, 1.5f}, {10, 10.5f}, {1, 10.5f}, {1, 1.5f}}, 1.2f, ink);
                // Comes after the yellow card and its outline, so the red card hides the part
                // where they overlap.
                c.FillRect(6, 5.5f, 15, 14.5f, kRed);
                c.Polyline({{6, 5.5f}, {15, 5.5f}, {15, 14.5f}, {6, 14.5f}, {6, 5.5f}}, 1.2f, ink);
                c.Line(8.5f, 10, 12.5f, 10, 1.4f, kWhite);
            }},
    /* 29 */ {48, 48, [](IconCanvas& c, Rgba ink) {
                BigDisc(c, kBlue, ink);
                c.Disc(24, 13.5f, 3, kWhite);
                c.FillRect(21.5f, 19, 26.5f, 36, kWhite);
            }},
    /* 30 */ {},
    /* 31 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                // A chip with its pins and a check mark: the firmware was checked.
                c.FillRect(3, 3, 13, 13, ink);
                for (const float at : {5.0f, 8.0f, 11.0f}) {
                    // Each value of at places four pins, one on each side, running from 0.5 to the
                    // body at 3 and from 13 to 15.5.
                    c.Line(at, 0.5f, at, 3, 1, ink);
                    c.Line(at, 13, at, 15.5f, 1, ink);
                    c.Line(0.5f, at, 3, at, 1, ink);
                    c.Line(13, at, 15.5f, at, 1, ink);
                }
                // Drawn last and in green, since a mark in the ink colour would vanish on the
                // body.
                c.Polyline({{5, 8}, {7.5f, 10.5f}, {11.5f, 5.5f}}, 1.8f, kGreen);
            }},
    /* 32 */ {},
    /* 33 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1, 12}, {5, 12}, {5, 4}, {11, 4}, {11, 12}, {15, 12}}, 1.5f, ink);
            }},
    /* 34 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1, 12.5f}, {8, 12.5f}, {8, 3.5f}, {15, 3.5f}}, 1.5f, ink);
                Triangle(c, 5.5f, 6, 10.5f, 9, ink);
            }},
    /* 35 */ {32, 16, [](IconCanvas& c, Rgba ink) {
                // The connecting lines come first, and the boxes drawn afterwards cover their
                // ends.
                c.Polyline({{16, 3}, {16, 8}}, 1.3f, ink);
                c.Polyline({{5, 13}, {5, 8}, {27, 8}, {27, 13}}, 1.3f, ink);
                c.Line(16, 8, 16, 13, 1.3f, ink);
                c.FillRect(13, 0.5f, 19, 4.5f, ink);
                // The boxes are centred on the line ends and reach 3 to each side: 2 to 8, 13 to
                // 19 and 24 to 30.
                for (float x : {5.0f, 16.0f, 27.0f})
                    c.FillRect(x - 3, 11.5f, x + 3, 15.5f, ink);
            }},
    /* 36 */ {16, 16, [](IconCanvas& c, Rgba) {
                // The full sheet in the edge colour, then a smaller one over it that leaves a rim
                // of about 1; the last line draws the folded corner.
                c.Polygon({{3, 1.5f}, {10, 1.5f}, {13.5f, 5}, {13.5f, 14.5f}, {3, 14.5f}}, kYellowEdge);
                c.Polygon({{4, 2.5f}, {9.5f, 2.5f}, {12.5f, 5.5f}, {12.5f, 13.5f}, {4, 13.5f}}, {250, 222, 120});
                c.Polyline({{9.5f, 2}, {9.5f, 5.5f}, {13, 5.5f}}, 1, kYellowEdge);
            }, true},
    /* 37 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1, 3.5f}, {8, 3.5f}, {8, 12.5f}, {15, 12.5f}}, 1.5f, ink);
                Triangle(c, 5.5f, 10, 10.5f, 7, ink);
            }},
    /* 38 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Polyline({{1.5f, 3.5f}, {14.5f, 3.5f}, {14.5f, 12.5f}, {1.5f, 12.5f}, {1.5f, 3.5f}}, 1.3f, ink);
                c.FillRect(3.5f, 9, 12.5f, 11, kGreen);
            }},
    /* 39 */ {},
    /* 40 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Ring(8, 8, 6, 1.5f, ink);
                c.Line(5.5f, 5.5f, 10.5f, 10.5f, 1.6f, ink);
                c.Line(10.5f, 5.5f, 5.5f, 10.5f, 1.6f, ink);
            }},
    /* 41 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                House(c, ink);
                Arrow(c, 8, 13, 8, 8, ink, 1.3f);
            }},
    /* 42 */ {32, 16, [](IconCanvas& c, Rgba ink) {
                // Two lines end at upright bars and leave a gap of 7 between 12.5 and 19.5.
                c.Line(2, 8, 12.5f, 8, 1.6f, ink);
                c.Line(19.5f, 8, 30, 8, 1.6f, ink);
                c.Line(12.5f, 4, 12.5f, 12, 1.6f, ink);
                c.Line(19.5f, 4, 19.5f, 12, 1.6f, ink);
            }},
    /* 43 */ {16, 16, [](IconCanvas& c, Rgba) {
                FolderShape(c, kYellow, kYellowEdge);
                // A slanted front in a paler yellow, laid over the closed folder so that it looks
                // open.
                c.Polygon({{4, 7.5f}, {15.5f, 7.5f}, {13, 13.5f}, {1.5f, 13.5f}}, {250, 215, 110});
            }, true},
    /* 44 */ {16, 16, [](IconCanvas& c, Rgba ink) { c.Ring(8, 8, 5, 1.4f, ink); }},
    /* 45 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Disc(8, 8, 5.5f, kRed);
                c.Ring(8, 8, 5.5f, 0.8f, ink);
            }},
    /* 46 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                Floppy(c, ink, {0, 0, 0, 0});
                // Painted after the floppy so that it covers the lower right part.
                c.Disc(11.5f, 11.5f, 3.5f, kRed);
            }},
    /* 47 */ {}, /* 48 */ {},
    /* 49 */ {16, 16, [](IconCanvas& c, Rgba) { Floppy(c, {60, 100, 170}, {235, 235, 235}); }, true},
    /* 50 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                // The three short lines stop at x = 8.5 and so stay clear of the arrow head, whose
                // left corner is at 9.5.
                for (float y : {3.0f, 6.5f, 10.0f})
                    c.Line(1.5f, y, 8.5f, y, 1.4f, ink);
                Arrow(c, 12.5f, 2, 12.5f, 11, ink, 1.6f);
                c.Line(1.5f, 14, 14.5f, 14, 1.4f, ink);
            }},
    /* 51 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Disc(8, 8, 6.5f, kRed);
                c.Ring(8, 8, 6.5f, 0.8f, ink);
                c.FillRect(4, 6.8f, 12, 9.2f, kWhite);
            }},
    /* 52 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                // The ring and a thicker handle that starts at (10, 10), close to the ring's lower
                // right edge.
                c.Ring(6.5f, 6.5f, 4.5f, 1.6f, ink);
                c.Line(10, 10, 14.5f, 14.5f, 2.4f, ink);
            }},
    /* 53 */ {},   // shares the pictures of pair 9
    /* 54 */ {16, 16, [](IconCanvas& c, Rgba ink) { Eye(c, ink); }},
    /* 55 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.FillRect(4, 3, 7, 13, ink);
                c.FillRect(9, 3, 12, 13, ink);
            }},
    /* 56 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Ring(8, 8, 6, 1.3f, ink);
                c.Ring(8, 8, 3.2f, 1.3f, ink);
                c.Disc(8, 8, 1.2f, ink);
            }},
    /* 57 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Line(2, 2.5f, 14, 2.5f, 2.2f, ink);
                c.Line(8, 2.5f, 8, 14.5f, 2.2f, ink);
            }},
    /* 58 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                c.Line(5, 7, 11, 7, 1.6f, ink);
                c.Line(8, 7, 8, 14, 1.6f, ink);
            }},
    /* 59 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                // The lid and its grip come first, then the open body below and two thin ribs
                // inside it.
                c.Line(2, 4, 14, 4, 1.5f, ink);
                c.Polyline({{6, 4}, {6.5f, 2}, {9.5f, 2}, {10, 4}}, 1.2f, ink);
                c.Polyline({{3.5f, 4}, {4.5f, 14.5f}, {11.5f, 14.5f}, {12.5f, 4}}, 1.4f, ink);
                for (float x : {6.5f, 9.5f})
                    c.Line(x, 6.5f, x, 12.5f, 1, ink);
            }},
    /* 60 */ {16, 16, [](IconCanvas& c, Rgba ink) { c.Polygon({{12, 4}, {12, 12}, {4, 12}}, ink); }},
    /* 61 */ {16, 16, [](IconCanvas& c, Rgba ink) { c.Polygon({{6, 3}, {11, 8}, {6, 13}}, ink); }},
    /* 62 */ {},
    /* 63 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                for (float y : {4.5f, 8.5f, 12.5f})
                    Chevron(c, y, -1, ink, 1.4f);
            }},
    /* 64 */ {32, 16, [](IconCanvas& c, Rgba ink) {
                // The long line runs from the disc to the arrow head; two branches leave it at x =
                // 9 and x = 12 and end in a square and a disc.
                c.Disc(4, 8, 2.5f, ink);
                c.Line(4, 8, 26, 8, 1.5f, ink);
                c.Polygon({{30.5f, 8}, {25.5f, 5}, {25.5f, 11}}, ink);
                c.Polyline({{9, 8}, {13, 3.5f}, {18, 3.5f}}, 1.3f, ink);
                c.FillRect(18, 2, 21, 5, ink);
                c.Polyline({{12, 8}, {16, 12.5f}, {20, 12.5f}}, 1.3f, ink);
                c.Disc(21, 12.5f, 1.8f, ink);
            }},
    /* 65 */ {48, 48, [](IconCanvas& c, Rgba ink) {
                // The ink triangle is larger than the yellow one painted over it, and what remains
                // visible is a border in the theme's colour. Pair 67 repeats this at 16 by 16 with
                // its own measures instead of scaling this picture down.
                Triangle(c, 2, 3, 46, 44, ink);
                Triangle(c, 5.5f, 7.5f, 42.5f, 41.5f, {250, 200, 40});
                c.Line(24, 17, 24, 30, 4.5f, kBlack);
                c.Disc(24, 36, 2.6f, kBlack);
            }},
    /* 66 */ {},
    /* 67 */ {16, 16, [](IconCanvas& c, Rgba ink) {
                Triangle(c, 1, 1.5f, 15, 14.5f, ink);
                Triangle(c, 3, 4, 13, 13.3f, {250, 200, 40});
                c.Line(8, 6.5f, 8, 10, 1.5f, kBlack);
                c.Disc(8, 11.8f, 0.9f, kBlack);
            }},
};

// Uses a new canvas for each call, so nothing carries over from one picture to the next. Without a
// painter the untouched canvas becomes the image.
Fl_Image* Paint(const PairSpec& spec, Rgba ink)
{
    IconCanvas canvas(spec.w, spec.h);
    if (spec.paint != nullptr)
        spec.paint(canvas, ink);
    return canvas.ToImage();
}

}  // namespace

// Pair i takes the places 2 * i and 2 * i + 1, so pair 5 is found at 10 for the dark theme and at
// 11 for the light one. Each call paints a new set of images. The same pointer can stand in more
// than one place, so code that deletes images must not delete by place.
std::array<Fl_Image*, 2 * kThemedIconPairs> PaintThemedIcons()
{
    std::array<Fl_Image*, 2 * kThemedIconPairs> table{};
    for (int i = 0; i < kThemedIconPairs; ++i) {
        // This pair has no picture of its own; its places stay null until they are filled after
        // the loop.
        if (i == kIconDropDown)
            continue;
        const PairSpec& spec = kPairs[i];
        table[2 * i] = Paint(spec, kDarkThemeInk);
        // Relies on the line above having filled the even place already, because a coloured pair
        // reuses that image.
        table[2 * i + 1] = spec.coloured ? table[2 * i] : Paint(spec, kLightThemeInk);
    }
    // Must follow the loop, when the other pair's images exist; only the pointers are copied.
    table[2 * kIconDropDown] = table[2 * kIconSortDown];
    table[2 * kIconDropDown + 1] = table[2 * kIconSortDown + 1];
    return table;
}
