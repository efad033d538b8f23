// themeboxes.cpp — the box drawing functions of the light and dark themes and their installers.
#include "kivelements/themeboxes.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace {

// Paints the borders, fills and gradients of two themes and registers the painters with FLTK,
// which then calls them by box-type number with a widget's rectangle and colour. Small helpers
// draw the recurring parts, a themed painter combines them with its own greys or blues, and the
// installers put the painters into the table. The lines use FLTK's current colour, so a colour is
// selected before the lines that need it. Inactive widgets have no painters of their own: the
// dimming helper asks FLTK at drawing time. Painters whose last parameter has no name ignore the
// widget's colour.
Fl_Color Rgb(unsigned char v) { return fl_rgb_color(v, v, v); }

// Every colour of an inactive widget's box is dimmed before use.
Fl_Color Dim(Fl_Color c) { return Fl::draw_box_active() ? c : fl_inactive(c); }

void Use(Fl_Color c) { fl_color(Dim(c)); }

// Weight of line k of n lines: the first line is the start colour, the last the end colour.
Fl_Color GradientLine(Fl_Color start, Fl_Color end, int k, int n)
{
    // k = 0 gives weight 1, the pure start colour, and k = n gives 0, the pure end colour; with n
    // = 4 the weights run 1, 0.75, 0.5, 0.25, 0. n must not be 0, which both gradient functions
    // ensure.
    const float weight = 1.0f - static_cast<float>(k) / static_cast<float>(n);
    return Dim(fl_color_average(start, end, weight));
}

// Filled by position in braces, so the order of the members matters. second is the row just below
// the top edge, corners the small steps at the four corners.
struct FrameColours {
    Fl_Color top, sides, bottom, second, corners;
};

// The rounded frame both themes share: edge lines, a second top row and cut corners.
void DrawRoundedFrameLines(int x, int y, int w, int h, const FrameColours& c)
{
    // r and b are the last column and row inside the box: x = 10 with w = 20 gives r = 29.
    const int r = x + w - 1;
    const int b = y + h - 1;
    Use(c.top);
    fl_xyline(x + 2, y, r - 2);
    Use(c.sides);
    fl_yxline(x, y + 2, b - 2);
    fl_yxline(r, y + 2, b - 2);
    Use(c.bottom);
    fl_xyline(x + 2, b, r - 2);
    Use(c.second);
    fl_xyline(x + 2, y + 1, r - 2);
    Use(c.corners);
    // Draws an L of three pixels: (x, y + 1), (x + 1, y + 1) and (x + 1, y). The outermost pixel
    // (x, y) stays untouched, so what lies behind the box shows there; the other three corners
    // work the same way.
    fl_xyline(x, y + 1, x + 1, y);
    fl_xyline(x, b - 1, x + 1, b);
    fl_yxline(r - 1, y, y + 1, r);
    fl_yxline(r - 1, b, b - 1, r);
}

// Fills the four outermost pixels that DrawRoundedFrameLines leaves out. The colour is used as
// given, so a caller that wants it dimmed passes it through Dim first.
void DrawCornerPixels(int x, int y, int w, int h, Fl_Color c)
{
    fl_color(c);
    fl_point(x, y);
    fl_point(x, y + h - 1);
    fl_point(x + w - 1, y + h - 1);
    fl_point(x + w - 1, y);
}

// Thin frames: one colour for the left and top edge, one for the bottom and right edge.
void DrawThinFrame(int x, int y, int w, int h, Fl_Color topLeft, Fl_Color bottomRight)
{
    const int r = x + w - 1;
    const int b = y + h - 1;
    Use(topLeft);
    // Runs up the left edge from b - 1 and along the top to r - 1. The second line takes the whole
    // bottom row and right column, so the bottom-left and top-right pixels get the bottomRight
    // colour.
    fl_yxline(x, b - 1, y, r - 1);
    Use(bottomRight);
    fl_xyline(x, b, r, y);
}

// Leaves one pixel free on each side for the border that the callers draw: a 10 by 10 box gets an
// 8 by 8 fill.
void FillInside(int x, int y, int w, int h, Fl_Color c)
{
    Use(c);
    fl_rectf(x + 1, y + 1, w - 2, h - 2);
}

void Outline(int x, int y, int w, int h, Fl_Color c)
{
    Use(c);
    fl_rect(x, y, w, h);
}

// The plastic family: a row gradient inside a one-pixel border.
void DrawBorderedGradient(int x, int y, int w, int h, Fl_Color start, Fl_Color end, Fl_Color border)
{
    // The gradient colours are dimmed here and once more for each line, so an inactive fill fades
    // twice while its border fades once.
    DrawRowGradient(x + 1, x + w - 2, y + 1, y + h - 2, Dim(start), Dim(end));
    Outline(x, y, w, h, border);
}

}  // namespace

void DrawRowGradient(int x1, int x2, int y1, int y2, Fl_Color start, Fl_Color end)
{
    // A box too low to have an inside gives an empty range: with h = 2, DrawBorderedGradient
    // passes y1 = y + 1 and y2 = y.
    if (y2 < y1)
        return;
    // n is the number of steps, one less than the number of rows. A single row would make it 0 and
    // divide by zero, so 1 is used and the row gets the start colour.
    const int n = y2 == y1 ? 1 : y2 - y1;
    for (int k = 0; k <= y2 - y1; ++k) {
        fl_color(GradientLine(start, end, k, n));
        fl_xyline(x1, y1 + k, x2);
    }
}

// DrawRowGradient turned by 90 degrees: the colour changes from left to right, and each line runs
// from y1 down to y2.
void DrawColumnGradient(int x1, int x2, int y1, int y2, Fl_Color start, Fl_Color end)
{
    if (x2 < x1)
        return;
    const int n = x2 == x1 ? 1 : x2 - x1;
    for (int k = 0; k <= x2 - x1; ++k) {
        fl_color(GradientLine(start, end, k, n));
        fl_yxline(x1 + k, y1, y2);
    }
}

void DrawLightRoundedFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawRoundedFrameLines(x, y, w, h, {Rgb(172), Rgb(169), Rgb(160), Rgb(229), Rgb(175)});
}

// The gradient runs across the shorter side, from top to bottom in a wide or square box and from
// left to right in a tall one. The frame comes last because its second row and corner steps lie on
// the gradient's area.
void DrawLightUpBox(int x, int y, int w, int h, Fl_Color c)
{
    const int r = x + w - 1;
    const int b = y + h - 1;
    if (w >= h)
        DrawRowGradient(x + 1, r - 1, y + 1, b - 1, Dim(Rgb(248)), Dim(Rgb(234)));
    else
        DrawColumnGradient(x + 1, r - 1, y + 1, b - 1, Dim(Rgb(240)), Dim(Rgb(229)));
    DrawLightRoundedFrame(x, y, w, h, c);
}

void DrawLightDownBox(int x, int y, int w, int h, Fl_Color)
{
    fl_draw_box(FL_THIN_DOWN_BOX, x, y, w, h, Rgb(255));
}

void DrawLightDownFrame(int x, int y, int w, int h, Fl_Color) { Outline(x, y, w, h, Rgb(112)); }

// A light edge above and left with a darker one below and right looks raised; the sunken frame
// swaps the same two greys.
void DrawLightThinRaisedFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawThinFrame(x, y, w, h, Rgb(250), Rgb(201));
}

void DrawLightThinSunkenFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawThinFrame(x, y, w, h, Rgb(201), Rgb(250));
}

void DrawLightThinRaisedBox(int x, int y, int w, int h, Fl_Color c)
{
    FillInside(x, y, w, h, c);
    DrawLightThinRaisedFrame(x, y, w, h, c);
}

void DrawLightThinSunkenBox(int x, int y, int w, int h, Fl_Color c)
{
    FillInside(x, y, w, h, c);
    DrawLightThinSunkenFrame(x, y, w, h, c);
}

// The two nested outlines take two pixels on each side. That is why the fill starts at x + 2 and
// is 4 narrower, and why the installer registers the insets 2, 2, 4, 4.
void DrawLightEngravedBox(int x, int y, int w, int h, Fl_Color c)
{
    Use(c);
    fl_rectf(x + 2, y + 2, w - 4, h - 4);
    Outline(x, y, w, h, Rgb(160));
    Outline(x + 1, y + 1, w - 2, h - 2, Rgb(255));
}

void DrawLightEmbossedBox(int x, int y, int w, int h, Fl_Color c)
{
    FillInside(x, y, w, h, c);
    Outline(x, y, w, h, fl_rgb_color(136, 139, 148));
}

// The outline is drawn after the filled disc, so that the white does not cover it.
void DrawLightCircle(int x, int y, int w, int h, Fl_Color)
{
    Use(Rgb(255));
    fl_pie(x, y, w, h, 0, 360);
    Use(Rgb(115));
    fl_arc(x, y, w, h, 0, 360);
}

void DrawPlasticUpBox(int x, int y, int w, int h, Fl_Color)
{
    DrawBorderedGradient(x, y, w, h, fl_rgb_color(236, 244, 252), fl_rgb_color(220, 236, 252),
                         fl_rgb_color(126, 180, 234));
}

void DrawPlasticDownBox(int x, int y, int w, int h, Fl_Color)
{
    DrawBorderedGradient(x, y, w, h, fl_rgb_color(218, 236, 252), fl_rgb_color(196, 224, 252),
                         fl_rgb_color(86, 157, 229));
}

void DrawPlasticThinUpBox(int x, int y, int w, int h, Fl_Color)
{
    DrawBorderedGradient(x, y, w, h, fl_rgb_color(236, 244, 252), fl_rgb_color(220, 236, 252),
                         fl_rgb_color(51, 153, 255));
}

void DrawDiamondUpBox(int x, int y, int w, int h, Fl_Color)
{
    DrawBorderedGradient(x, y, w, h, Rgb(240), Rgb(229), fl_rgb_color(51, 153, 255));
}

// The border colour of DrawPlasticUpBox without its fill, so the inside keeps what was drawn
// before.
void DrawPlasticUpFrame(int x, int y, int w, int h, Fl_Color)
{
    Outline(x, y, w, h, fl_rgb_color(126, 180, 234));
}

void DrawPlasticDownFrame(int x, int y, int w, int h, Fl_Color)
{
    Outline(x, y, w, h, fl_rgb_color(86, 157, 229));
}

void DrawPlasticThinDownBox(int x, int y, int w, int h, Fl_Color)
{
    FillInside(x, y, w, h, Rgb(255));
    Outline(x, y, w, h, fl_rgb_color(171, 173, 179));
}

void DrawLightGreyBorder(int x, int y, int w, int h, Fl_Color)
{
    Outline(x, y, w, h, fl_rgb_color(171, 173, 179));
}

void DrawDarkRoundedFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawRoundedFrameLines(x, y, w, h, {Rgb(48), Rgb(44), Rgb(39), Rgb(145), Rgb(71)});
    DrawCornerPixels(x, y, w, h, FL_BACKGROUND_COLOR);   // blends into the window: never dimmed
}

// Turns the shading of the raised frame round: 39 on top and 48 at the bottom, with a second row
// of 51 in place of the bright 145.
void DrawDarkSunkenRoundedFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawRoundedFrameLines(x, y, w, h, {Rgb(39), Rgb(44), Rgb(48), Rgb(51), Rgb(50)});
    DrawCornerPixels(x, y, w, h, Dim(Rgb(75)));
}

void DrawDarkUpBox(int x, int y, int w, int h, Fl_Color c)
{
    const int r = x + w - 1;
    const int b = y + h - 1;
    if (w >= h) {
        // A box of 16 pixels or more fades only from 117 to 112, a smaller one down to 98.
        const Fl_Color end = h >= 16 ? Rgb(112) : Rgb(98);
        // Starts at y + 2 because the frame fills row y + 1 with its second row and corner steps.
        // The last gradient row, b, is covered by the frame's bottom edge.
        DrawRowGradient(x + 1, r - 1, y + 2, b, Dim(Rgb(117)), Dim(end));
    } else {
        const Fl_Color end = w >= 16 ? Rgb(112) : Rgb(98);
        DrawColumnGradient(x + 1, r - 1, y + 2, b, Dim(Rgb(117)), Dim(end));
    }
    DrawDarkRoundedFrame(x, y, w, h, c);
}

void DrawDarkFieldBox(int x, int y, int w, int h, Fl_Color)
{
    FillInside(x, y, w, h, FL_BACKGROUND2_COLOR);
    // FLTK reads the letters as grey steps, A the darkest, for the bottom, right, top and left
    // line. The lighter W below and right and the darker H above and left make the field look
    // sunken.
    fl_frame2("WWHH", x, y, w, h);
}

void DrawDarkBlackDownBox(int x, int y, int w, int h, Fl_Color)
{
    fl_draw_box(FL_THIN_DOWN_BOX, x, y, w, h, FL_BLACK);
}

void DrawDarkThinRaisedFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawThinFrame(x, y, w, h, Rgb(106), Rgb(40));
}

void DrawDarkThinSunkenFrame(int x, int y, int w, int h, Fl_Color)
{
    DrawThinFrame(x, y, w, h, Rgb(56), Rgb(116));
}

void DrawDarkThinRaisedBox(int x, int y, int w, int h, Fl_Color c)
{
    FillInside(x, y, w, h, c);
    DrawDarkThinRaisedFrame(x, y, w, h, c);
}

void DrawDarkThinSunkenBox(int x, int y, int w, int h, Fl_Color c)
{
    FillInside(x, y, w, h, c);
    DrawDarkThinSunkenFrame(x, y, w, h, c);
}

void DrawDarkCircle(int x, int y, int w, int h, Fl_Color)
{
    Use(Rgb(117));
    // Angles start at the right and run counter-clockwise, so 0 to 180 is the upper half and the
    // darker 98 goes to the lower one.
    fl_arc(x + 1, y + 1, w - 2, h - 2, 0, 180);
    Use(Rgb(98));
    fl_arc(x + 1, y + 1, w - 2, h - 2, 180, 360);
    DrawRowGradient(x + 2, x + w - 3, y + 2, y + h - 3, Rgb(116), Rgb(99));
    Use(Rgb(48));
    fl_arc(x, y, w, h, 0, 360);
}

// Draws a border only. The inner shading takes two rows at the top, one column at each side and
// none at the bottom.
void DrawDarkInsetBorder(int x, int y, int w, int h, Fl_Color)
{
    const int r = x + w - 1;
    const int b = y + h - 1;
    Use(Rgb(48));
    fl_xyline(x, y, r);
    fl_yxline(x, y + 1, b - 1);
    fl_yxline(r, y + 1, b - 1);
    Use(Rgb(41));
    fl_xyline(x, b, r);
    Use(Rgb(55));
    fl_xyline(x + 1, y + 1, r - 1);
    Use(Rgb(57));
    fl_xyline(x + 1, y + 2, r - 1);
    fl_yxline(x + 1, y + 3, b - 1);
    fl_yxline(r - 1, y + 3, b - 1);
}

void DrawDarkEmbossedBox(int x, int y, int w, int h, Fl_Color c)
{
    const int r = x + w - 1;
    const int b = y + h - 1;
    // The fill comes first because the highlight in row y + 1 lies on top of it.
    FillInside(x, y, w, h, c);
    Use(Rgb(40));
    fl_xyline(x + 1, y, r - 1);
    fl_xyline(x + 1, b, r - 1);
    fl_yxline(x, y + 1, b - 1);
    fl_yxline(r, y + 1, b - 1);
    Use(Rgb(106));
    fl_xyline(x + 2, y + 1, r - 2);
}

namespace {

Fl_Boxtype Box(int n) { return static_cast<Fl_Boxtype>(n); }

// dx and dy shift the content area, dw and dh are what it loses in total: 1, 2, 2, 4 turns a 100
// by 30 box into a 98 by 26 area at (1, 2). The values must fit 0 to 255.
void Set(int type, Fl_Box_Draw_F* f, int dx, int dy, int dw, int dh)
{
    Fl::set_boxtype(Box(type), f, static_cast<uchar>(dx), static_cast<uchar>(dy),
                    static_cast<uchar>(dw), static_cast<uchar>(dh));
}

// Copies the entry as it stands now, function and insets. The source must therefore be set first,
// and a later change to it does not reach the copy.
void Copy(int to, int from) { Fl::set_boxtype(Box(to), Box(from)); }

}  // namespace

// The scheme is selected first because FLTK then fills in box types of its own, which would
// replace entries made earlier. Both installers write the same type numbers, so a change of theme
// replaces each of them; a number added here belongs in the other installer too.
void InstallLightBoxTypes()
{
    Fl::scheme("gtk+");
    Set(38, DrawLightUpBox, 1, 1, 2, 2);
    Set(39, DrawLightDownBox, 1, 1, 2, 2);
    Set(40, DrawLightRoundedFrame, 1, 1, 2, 2);
    Set(41, DrawLightDownFrame, 1, 1, 2, 2);
    Set(42, DrawLightThinRaisedBox, 1, 1, 2, 2);
    Set(43, DrawLightThinSunkenBox, 1, 1, 2, 2);
    Set(44, DrawLightThinRaisedFrame, 1, 1, 2, 2);
    Set(45, DrawLightThinSunkenFrame, 1, 1, 2, 2);
    Set(47, DrawLightCircle, 3, 3, 6, 6);
    Set(30, DrawPlasticUpBox, 1, 1, 2, 2);
    Set(31, DrawPlasticDownBox, 1, 1, 2, 2);
    Set(32, DrawPlasticUpFrame, 1, 1, 2, 2);
    Set(33, DrawPlasticDownFrame, 1, 1, 2, 2);
    Set(35, DrawPlasticThinDownBox, 1, 2, 2, 4);
    Set(37, DrawLightGreyBorder, 1, 2, 2, 4);
    Set(24, DrawDiamondUpBox, 1, 1, 2, 2);
    Set(34, DrawPlasticThinUpBox, 1, 1, 2, 2);
    Copy(25, 31);
    Copy(54, 1);
    Set(11, DrawLightEmbossedBox, 2, 1, 4, 2);
    Set(10, DrawLightEngravedBox, 2, 2, 4, 4);
    Copy(48, 38);
    Copy(49, 31);
    Copy(50, 40);
    Copy(51, 33);
    Copy(2, 38);
    Copy(3, 39);
    Copy(23, 47);
    // 56 must be filled before 57 copies it. The header names these two kFlatBox1 and kFlatBox2,
    // and 58 kThinRaisedFrameBox.
    Copy(56, 1);
    Copy(57, 56);
    Copy(58, 44);
}

void InstallDarkBoxTypes()
{
    Fl::scheme("gtk+");
    Set(38, DrawDarkUpBox, 1, 1, 2, 2);
    Set(39, DrawDarkBlackDownBox, 1, 1, 2, 2);
    Set(40, DrawDarkRoundedFrame, 1, 1, 2, 2);
    Set(41, DrawDarkFieldBox, 1, 1, 2, 2);
    Set(42, DrawDarkThinRaisedBox, 1, 1, 2, 2);
    Set(43, DrawDarkThinSunkenBox, 1, 1, 2, 2);
    Set(44, DrawDarkThinRaisedFrame, 1, 1, 2, 2);
    Set(45, DrawDarkThinSunkenFrame, 1, 1, 2, 2);
    Set(47, DrawDarkCircle, 1, 1, 2, 2);
    // Starts a chain: 30 takes DrawDarkUpBox from 38, and 34 later takes it from 30.
    Copy(30, 38);
    Set(31, DrawDarkFieldBox, 1, 1, 2, 2);
    Copy(32, 40);
    Set(33, DrawDarkSunkenRoundedFrame, 1, 1, 2, 2);
    Set(35, DrawDarkFieldBox, 1, 2, 2, 4);
    Set(37, DrawDarkInsetBorder, 1, 2, 2, 4);
    Copy(24, 38);
    Copy(34, 30);
    Copy(25, 31);
    Copy(54, 38);
    Set(11, DrawDarkEmbossedBox, 2, 2, 4, 4);
    Set(10, DrawDarkFieldBox, 2, 2, 4, 4);
    Copy(48, 38);
    Set(49, DrawDarkFieldBox, 2, 2, 4, 4);
    Copy(50, 40);
    Copy(51, 33);
    Copy(2, 38);
    // The same painter as for 41, but with the content set in by 2 pixels instead of 1.
    Set(3, DrawDarkFieldBox, 2, 2, 4, 4);
    Copy(23, 47);
    Copy(56, 1);
    Copy(57, 56);
    Copy(58, 44);
}
