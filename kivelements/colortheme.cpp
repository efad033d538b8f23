// colortheme.cpp — the light and dark colour themes: theme flag, colour map, box types, tooltips and fonts.
#include "kivelements/colortheme.h"

#include <array>
#include <cstring>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include "kivelements/themeboxes.h"

namespace {

// No Windows version to ask here: the program starts dark, like every Windows after the first XP.
int gLightThemeFlag = kDarkTheme;

struct ColourEntry {
    Fl_Color index;
    unsigned char light[3];
    unsigned char dark[3];
};

// Entries 36 and 50 lie inside the gray ramp: they are set after Fl::background and keep these.
constexpr ColourEntry kColourMap[] = {
    {1, {255, 0, 0}, {255, 0, 0}},
    {4, {0, 0, 255}, {0, 223, 255}},
    {8, {111, 111, 111}, {38, 38, 38}},
    {15, {80, 81, 81}, {170, 170, 170}},
    {16, {255, 255, 255}, {83, 83, 83}},
    {36, {254, 248, 219}, {21, 21, 21}},
    {50, {240, 240, 240}, {40, 40, 40}},
    {58, {0, 72, 0}, {0, 224, 0}},
    {92, {255, 125, 0}, {178, 87, 0}},
    {93, {255, 182, 0}, {128, 91, 0}},
    {94, {255, 255, 0}, {128, 128, 0}},
    {119, {127, 255, 63}, {62, 126, 31}},
    {168, {255, 0, 127}, {178, 0, 88}},
    {175, {255, 255, 127}, {172, 155, 0}},
    {239, {127, 255, 255}, {0, 111, 126}},
};

void SetColourMap(bool light)
{
    for (const ColourEntry& e : kColourMap) {
        const unsigned char* rgb = light ? e.light : e.dark;
        Fl::set_color(e.index, rgb[0], rgb[1], rgb[2]);
    }
}

void SetTooltipLook()
{
    Fl_Tooltip::font(kUiFont);
    Fl_Tooltip::size(12);
    Fl_Tooltip::delay(0.5f);
}

void ApplyLight()
{
    InstallLightBoxTypes();
    Fl::reload_scheme();
    Fl::background(237, 237, 237);
    Fl::background2(255, 255, 255);
    SetColourMap(true);
    Fl::foreground(0, 0, 0);
    Fl_Tooltip::color(fl_rgb_color(255, 255, 255));
    Fl_Tooltip::textcolor(FL_FOREGROUND_COLOR);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    Fl::scrollbar_size(15);
    SelectThemeFonts();
    gLightThemeFlag = kLightTheme;
    SetTooltipLook();
}

void ApplyDark()
{
    InstallDarkBoxTypes();
    Fl::background(83, 83, 83);
    Fl::background2(58, 58, 58);
    Fl::foreground(255, 255, 255);
    SetColourMap(false);
    Fl_Tooltip::color(fl_rgb_color(255, 255, 204));
    Fl_Tooltip::textcolor(FL_BLACK);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    Fl::scrollbar_size(15);
    SelectThemeFonts();
    gLightThemeFlag = kDarkTheme;
    SetTooltipLook();
}

// Binds the first installed name; the Windows faces come first, the Linux face last.
void BindFirstFound(Fl_Font slot, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (BindFontByName(slot, name))
            return;
}

}  // namespace

const int& LightThemeFlag = gLightThemeFlag;

bool ApplyColorTheme(int mode)
{
    if (mode == kDarkTheme) {
        ApplyDark();
        return true;
    }
    ApplyLight();
    return mode == kLightTheme;
}

bool BindFontByName(Fl_Font slot, const char* name)
{
    const int count = Fl::set_fonts(nullptr);
    for (Fl_Font i = 0; i < count; ++i) {
        const char* face = Fl::get_font_name(i);
        if (face != nullptr && std::strcmp(face, name) == 0) {
            Fl::set_font(slot, i);    // the face itself: X11 binds by its internal name, not this text
            return true;
        }
    }
    return false;
}

void SelectThemeFonts()
{
    Fl::set_font(kUiFont, FL_HELVETICA);
    BindFirstFound(kUiFont, {"Segoe UI", "Tahoma", "MS Sans Serif", "DejaVu Sans"});
    BindFirstFound(FL_COURIER, {"Consolas", "Lucida Console", "Courier New", "DejaVu Sans Mono"});
    BindFirstFound(FL_COURIER_BOLD,
                   {"Consolas bold", "Lucida Console bold", "Courier New bold", "DejaVu Sans Mono bold"});
    BindFirstFound(FL_COURIER_ITALIC, {"Consolas italic", "Lucida Console italic", "Courier New italic",
                                       "DejaVu Sans Mono italic"});
    BindFirstFound(FL_COURIER_BOLD_ITALIC, {"Consolas bold italic", "Lucida Console bold italic",
                                            "Courier New bold italic", "DejaVu Sans Mono bold italic"});
    fl_font(kUiFont, 12);
}
