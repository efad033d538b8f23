// themetests.cpp — both colour themes: colour map, box types, box pixels, tooltips and fonts.
#include <gtest/gtest.h>

#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "kivelements/colortheme.h"
#include "kivelements/themeboxes.h"
#include "tests/ui/uievents.h"

namespace {

// Checks the colour themes at two levels. The ColorTheme tests apply a theme and read FLTK's
// global state back: colour map, drawing function and insets per box type, tooltip settings and
// font names, compared with tables that hold a light and a dark value per row. The ThemeBoxes
// tests draw into an offscreen image and compare single pixels with colours computed by Line, Gray
// and ToRgb. The theme is global to the program, so each test starts with StartUi to get a known
// one.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Reads the map as it stands now, so the result changes with the theme applied last.
Rgb MapEntry(Fl_Color i)
{
    uchar r, g, b;
    Fl::get_color(i, r, g, b);
    return {r, g, b};
}

struct ColourCase {
    Fl_Color entry;
    Rgb light, dark;
};

// Entries are indices into FLTK's colour map. Some differ between the themes and some, like entry
// 1, must stay the same.
const ColourCase kColourCases[] = {
    {0, {0, 0, 0}, {255, 255, 255}},          {1, {255, 0, 0}, {255, 0, 0}},
    {4, {0, 0, 255}, {0, 223, 255}},          {7, {255, 255, 255}, {58, 58, 58}},
    {8, {111, 111, 111}, {38, 38, 38}},       {15, {80, 81, 81}, {170, 170, 170}},
    {16, {255, 255, 255}, {83, 83, 83}},      {36, {254, 248, 219}, {21, 21, 21}},
    {49, {237, 237, 237}, {83, 83, 83}},      {50, {240, 240, 240}, {40, 40, 40}},
    {58, {0, 72, 0}, {0, 224, 0}},            {92, {255, 125, 0}, {178, 87, 0}},
    {93, {255, 182, 0}, {128, 91, 0}},        {94, {255, 255, 0}, {128, 128, 0}},
    {119, {127, 255, 63}, {62, 126, 31}},     {168, {255, 0, 127}, {178, 0, 88}},
    {175, {255, 255, 127}, {172, 155, 0}},    {239, {127, 255, 255}, {0, 111, 126}},
};

// Holds the drawing functions themselves. Comparing pointers tells which function is bound to a
// type without drawing anything.
struct BoxCase {
    int type;
    Fl_Box_Draw_F* light;
    Fl_Box_Draw_F* dark;
};

// The rows that call Fl::get_boxtype are filled when the table is initialised, before a test
// applies a theme, so they hold FLTK's own flat box function.
const BoxCase kBoxCases[] = {
    {2, DrawLightUpBox, DrawDarkUpBox},               {38, DrawLightUpBox, DrawDarkUpBox},
    {48, DrawLightUpBox, DrawDarkUpBox},              {3, DrawLightDownBox, DrawDarkFieldBox},
    {39, DrawLightDownBox, DrawDarkBlackDownBox},     {4, DrawLightRoundedFrame, DrawDarkRoundedFrame},
    {50, DrawLightRoundedFrame, DrawDarkRoundedFrame}, {5, DrawLightDownFrame, DrawDarkFieldBox},
    {6, DrawLightThinRaisedBox, DrawDarkThinRaisedBox}, {7, DrawLightThinSunkenBox, DrawDarkThinSunkenBox},
    {8, DrawLightThinRaisedFrame, DrawDarkThinRaisedFrame}, {58, DrawLightThinRaisedFrame, DrawDarkThinRaisedFrame},
    {9, DrawLightThinSunkenFrame, DrawDarkThinSunkenFrame}, {10, DrawLightEngravedBox, DrawDarkFieldBox},
    {11, DrawLightEmbossedBox, DrawDarkEmbossedBox},  {23, DrawLightCircle, DrawDarkCircle},
    {24, DrawDiamondUpBox, DrawDarkUpBox},            {25, DrawPlasticDownBox, DrawDarkFieldBox},
    {49, DrawPlasticDownBox, DrawDarkFieldBox},       {30, DrawPlasticUpBox, DrawDarkUpBox},
    {32, DrawPlasticUpFrame, DrawDarkRoundedFrame},   {33, DrawPlasticDownFrame, DrawDarkSunkenRoundedFrame},
    {51, DrawPlasticDownFrame, DrawDarkSunkenRoundedFrame}, {34, DrawPlasticThinUpBox, DrawDarkUpBox},
    {35, DrawPlasticThinDownBox, DrawDarkFieldBox},   {37, DrawLightGreyBorder, DrawDarkInsetBorder},
    {54, Fl::get_boxtype(FL_FLAT_BOX), DrawDarkUpBox}, {56, Fl::get_boxtype(FL_FLAT_BOX), Fl::get_boxtype(FL_FLAT_BOX)},
};

// Left and top offset, then the total taken from width and height. Type 35 with 1, 2, 2, 4 loses
// one pixel at each side and two at top and bottom.
struct Insets {
    int type, dx, dy, dw, dh;
};

TEST(ColorTheme, LightThemeSetsColoursBoxesAndTooltips)
{
    StartUi(kLightTheme);
    EXPECT_EQ(LightThemeFlag, 1);
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(MapEntry(c.entry), c.light);
    }
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Fl::get_boxtype(static_cast<Fl_Boxtype>(c.type)), c.light);
    }
    for (const Insets& i : {Insets{3, 1, 1, 2, 2}, Insets{23, 3, 3, 6, 6}, Insets{11, 2, 1, 4, 2},
                            Insets{35, 1, 2, 2, 4}}) {
        SCOPED_TRACE(i.type);
        const auto box = static_cast<Fl_Boxtype>(i.type);
        EXPECT_EQ((Insets{i.type, Fl::box_dx(box), Fl::box_dy(box), Fl::box_dw(box), Fl::box_dh(box)}.dx), i.dx);
        EXPECT_EQ(Fl::box_dy(box), i.dy);
        EXPECT_EQ(Fl::box_dw(box), i.dw);
        EXPECT_EQ(Fl::box_dh(box), i.dh);
    }
    EXPECT_EQ(Fl_Tooltip::color(), fl_rgb_color(255, 255, 255));
    // This is an entry of the colour map and not a fixed colour, so the text follows the theme;
    // the light map has black there.
    EXPECT_EQ(Fl_Tooltip::textcolor(), FL_FOREGROUND_COLOR);
    EXPECT_EQ(Fl_Tooltip::font(), kUiFont);
    EXPECT_EQ(Fl_Tooltip::size(), 12);
    EXPECT_FLOAT_EQ(Fl_Tooltip::delay(), 0.5f);
    EXPECT_FALSE(Fl::option(Fl::OPTION_VISIBLE_FOCUS));
    EXPECT_EQ(Fl::scrollbar_size(), 15);
}

TEST(ColorTheme, DarkThemeNeedsTheSecondApplication)
{
    // Starting from light makes the leftovers of the first dark application recognisable as light
    // functions.
    StartUi(kLightTheme);
    EXPECT_TRUE(ApplyColorTheme(kDarkTheme));
    // The flag already says dark here although some types still draw light, so it does not prove
    // that the switch is complete.
    EXPECT_EQ(LightThemeFlag, 0);
    // After one dark application the scheme's copies on types 4 to 9 still draw the light way.
    EXPECT_EQ(Fl::get_boxtype(FL_UP_FRAME), DrawLightRoundedFrame);
    // With the check above this covers both ends of the range, types 4 and 9.
    EXPECT_EQ(Fl::get_boxtype(FL_THIN_DOWN_FRAME), DrawLightThinSunkenFrame);
    EXPECT_TRUE(ApplyColorTheme(kDarkTheme));
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(MapEntry(c.entry), c.dark);
    }
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Fl::get_boxtype(static_cast<Fl_Boxtype>(c.type)), c.dark);
    }
    // The insets change with the theme too: type 3 goes from 1 to 2 at the left, and type 23 from
    // 6 to 2 in height.
    EXPECT_EQ(Fl::box_dx(FL_DOWN_BOX), 2);
    EXPECT_EQ(Fl::box_dh(FL_ROUND_DOWN_BOX), 2);
    EXPECT_EQ(Fl_Tooltip::color(), fl_rgb_color(255, 255, 204));
    // Entry 0 of the dark map is white, which would be hard to read on this pale yellow, so the
    // text uses FLTK's separate black.
    EXPECT_EQ(Fl_Tooltip::textcolor(), FL_BLACK);
}

TEST(ColorTheme, UnknownModeDrawsLightAndReportsFalse)
{
    // Dark first, so that the light values below can only come from the call with the unknown
    // mode.
    StartUi(kDarkTheme);
    // False does not mean that nothing happened: the light theme is applied all the same.
    EXPECT_FALSE(ApplyColorTheme(2));
    EXPECT_EQ(LightThemeFlag, 1);
    EXPECT_EQ(MapEntry(FL_BACKGROUND_COLOR), (Rgb{237, 237, 237}));
    EXPECT_EQ(Fl::get_boxtype(FL_UP_BOX), DrawLightUpBox);
}

TEST(ColorTheme, FontsBindByInstalledName)
{
    StartUi(kLightTheme);
    // None of the Windows faces is installed here: the Linux faces are taken.
    EXPECT_STREQ(Fl::get_font_name(kUiFont), "DejaVu Sans");
    EXPECT_STREQ(Fl::get_font_name(FL_COURIER), "DejaVu Sans Mono");
    EXPECT_STREQ(Fl::get_font_name(FL_COURIER_BOLD_ITALIC), "DejaVu Sans Mono bold italic");
    EXPECT_TRUE(BindFontByName(20, "DejaVu Serif"));
    EXPECT_STREQ(Fl::get_font_name(20), "DejaVu Serif");
    // Copied as text, so the comparison does not depend on a pointer that FLTK owns and may
    // change.
    const std::string before = Fl::get_font_name(21);
    // A name that is not installed must leave the slot as it was, so the face bound earlier stays
    // usable.
    EXPECT_FALSE(BindFontByName(21, "Segoe UI"));
    EXPECT_EQ(Fl::get_font_name(21), before);
}

// Draws one box into an offscreen image and reads its pixels back.
class BoxPixels {
public:
    BoxPixels(Fl_Boxtype box, int w, int h, bool active = true) : w_(w)
    {
        Fl_Image_Surface surface(w, h);
        surface.set_current();
        // A colour that the expected values do not contain: pixels the box leaves undrawn stay
        // magenta and fail the comparison.
        fl_color(FL_MAGENTA);
        fl_rectf(0, 0, w, h);
        Fl_Box widget(0, 0, w, h);
        widget.box(box);
        if (!active)
            widget.deactivate();
        surface.draw(&widget);
        // The surface hands over a new image, which the caller has to delete, so the unique_ptr
        // takes it.
        image_.reset(surface.image());
        // Drawing goes back to the display before the surface is destroyed at the end of the
        // constructor.
        Fl_Display_Device::display_device()->set_current();
    }
    Rgb At(int x, int y) const
    {
        // Rows follow one another without padding and each pixel has d() bytes. At width 60 and
        // depth 3, pixel (10, 2) starts at (2 * 60 + 10) * 3 = 390. The coordinates are not
        // checked and must lie inside the image.
        const uchar* p = image_->array + (y * w_ + x) * image_->d();
        return {p[0], p[1], p[2]};
    }

private:
    int w_;
    std::unique_ptr<Fl_RGB_Image> image_;
};

Rgb Gray(int v) { return {v, v, v}; }

// Takes packed RGB colours as well as map indices, since Fl::get_color resolves both.
Rgb ToRgb(Fl_Color c)
{
    uchar r, g, b;
    Fl::get_color(c, r, g, b);
    return {r, g, b};
}

// Line k of a gradient of n steps from gray s to gray e.
Rgb Line(int s, int e, int k, int n)
{
    // The weight belongs to the first colour, so k = 0 gives s and k = n gives e. For 117 to 98
    // with k = 11 of 12 it is 1/12, about 99.6. Using FLTK's own averaging gives the expected
    // value its conversion to bytes as well.
    return ToRgb(fl_color_average(fl_rgb_color(static_cast<uchar>(s)), fl_rgb_color(static_cast<uchar>(e)),
                                  1.0f - static_cast<float>(k) / static_cast<float>(n)));
}

// A gradient alone shows both of its ends; inside a box the frame covers the outermost lines.
TEST(ThemeBoxes, GradientRunsFromStartToEnd)
{
    StartUi(kLightTheme);
    Fl_Image_Surface surface(10, 12);
    surface.set_current();
    // The bounds are inclusive: rows 0 to 11 are twelve lines but eleven steps, hence n = 11
    // below.
    DrawRowGradient(0, 9, 0, 11, fl_rgb_color(117, 117, 117), fl_rgb_color(98, 98, 98));
    std::unique_ptr<Fl_RGB_Image> image(surface.image());
    Fl_Display_Device::display_device()->set_current();
    auto at = [&](int y) {
        const uchar* p = image->array + (y * 10 + 5) * image->d();
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0), Gray(117));
    EXPECT_EQ(at(11), Gray(98));
    EXPECT_EQ(at(6), Line(117, 98, 6, 11));
}

TEST(ThemeBoxes, BoxesShowTheirGradients)
{
    StartUi(kDarkTheme);
    {
        SCOPED_TRACE("dark up box, 15 high: rows 2..14 towards 98");
        BoxPixels box(FL_UP_BOX, 60, 15);
        EXPECT_EQ(box.At(10, 2), Gray(117));
        // The gradient starts in row 2, so row 13 is step 11 of 12. Step 12 falls on row 14, which
        // the frame covers.
        EXPECT_EQ(box.At(10, 13), Line(117, 98, 11, 12));
        EXPECT_EQ(box.At(10, 0), Gray(48));     // frame top row
        EXPECT_EQ(box.At(10, 1), Gray(145));    // its second row
        EXPECT_EQ(box.At(10, 14), Gray(39));    // bottom row
        EXPECT_EQ(box.At(0, 0), Gray(83));      // corner in the window background
    }
    {
        SCOPED_TRACE("dark up box, 16 high: towards 112");
        BoxPixels box(FL_UP_BOX, 60, 16);
        // One pixel more in height changes the end gray from 98 to 112. Rows 2 to 15 make 13
        // steps, and row 14 is step 12.
        EXPECT_EQ(box.At(10, 14), Line(117, 112, 12, 13));
    }
    {
        SCOPED_TRACE("dark up box narrower than high: by columns");
        BoxPixels box(FL_UP_BOX, 12, 40);
        // The frame takes the first and last column, so the gradient's ends show in columns 1 and
        // 10 of 12.
        EXPECT_EQ(box.At(1, 20), Gray(117));
        EXPECT_EQ(box.At(10, 20), Gray(98));
    }
    StartUi(kLightTheme);
    {
        SCOPED_TRACE("light up box, square: by rows");
        BoxPixels box(FL_UP_BOX, 30, 30);
        // In the light box the gradient starts in row 1 and ends in row 28, which is 27 steps, so
        // row 2 is step 1. Equal width and height must count as the row case.
        EXPECT_EQ(box.At(15, 2), Line(248, 234, 1, 27));
        EXPECT_EQ(box.At(15, 28), Gray(234));
    }
    {
        SCOPED_TRACE("light up box narrower than high: by columns");
        BoxPixels box(FL_UP_BOX, 20, 40);
        EXPECT_EQ(box.At(1, 20), Gray(240));
        EXPECT_EQ(box.At(18, 20), Gray(229));
    }
    {
        SCOPED_TRACE("plastic up box");
        BoxPixels box(FL_PLASTIC_UP_BOX, 40, 20);
        EXPECT_EQ(box.At(0, 10), (Rgb{126, 180, 234}));
        EXPECT_EQ(box.At(10, 1), (Rgb{236, 244, 252}));
        EXPECT_EQ(box.At(10, 18), (Rgb{220, 236, 252}));
    }
}

// Draws the same button active and inactive. The frame row and the gradient must both change,
// while the corners keep gray 83, the dark map's window background, so that the button still
// blends into the window around it.
TEST(ThemeBoxes, InactiveDarkButtonDimsAllButItsCorners)
{
    StartUi(kDarkTheme);
    BoxPixels active(FL_UP_BOX, 60, 20);
    BoxPixels inactive(FL_UP_BOX, 60, 20, false);
    EXPECT_NE(inactive.At(10, 0), active.At(10, 0));
    EXPECT_NE(inactive.At(10, 5), active.At(10, 5));
    // The frame's top row is 48 when active, and the dimmed value must be what FLTK's own
    // fl_inactive makes of it.
    EXPECT_EQ(inactive.At(10, 0), ToRgb(fl_inactive(fl_rgb_color(48, 48, 48))));
    EXPECT_EQ(inactive.At(0, 0), Gray(83));
    EXPECT_EQ(inactive.At(59, 19), Gray(83));
}

}  // namespace
