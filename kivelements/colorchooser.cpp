// colorchooser.cpp — the colour popup, and the toolkit's colours in RGB form.
#include "kivelements/colorchooser.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Color_Chooser.H>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/screenplace.h"

namespace {

// Converts between toolkit colours and the packed 0xRRGGBB00 form, and runs a popup that picks a
// colour. PickColourBelow creates the popup on the stack, places it under the button and blocks in
// the modal loop until it is hidden. OK stores the chooser's value before hiding, while ESC only
// hides, so the popup's colour member holds the result either way.
constexpr int kChooserPopupWidth = 200;
constexpr int kChooserPopupHeight = 124;

// Expects 0.0 to 1.0 and truncates: 1.0 gives 255, 0.5 gives 127.
int ChooserChannelByte(double channel) { return static_cast<int>(channel * 255); }

}  // namespace

std::uint32_t ToolkitRgb(Fl_Color colour)
{
    uchar r = 0;
    uchar g = 0;
    uchar b = 0;
    // An indexed colour is looked up in the current map, so its result changes when a theme
    // changes that entry.
    Fl::get_color(colour, r, g, b);
    return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
           (static_cast<std::uint32_t>(b) << 8);
}

Fl_Color RgbToToolkit(std::uint32_t rgb)
{
    return fl_rgb_color(static_cast<uchar>(rgb >> 24), static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8));
}

ColorChooser::ColorChooser(Fl_Color start)
    : Fl_Menu_Window(0, 0, kChooserPopupWidth, kChooserPopupHeight)
{
    box(FL_UP_BOX);
    clear_border();
    const std::uint32_t rgb = ToolkitRgb(start);
    // Set before the loop runs, so closing without OK returns this value.
    colour = RgbToToolkit(rgb);
    chooser = new Fl_Color_Chooser(0, 0, 200, 95);
    chooser->mode(0);
    chooser->rgb((rgb >> 24) / 255.0, ((rgb >> 16) & 0xFFu) / 255.0, ((rgb >> 8) & 0xFFu) / 255.0);
    auto* ok = new KIV_Button_shortcut(50, 100, 40, 18, "OK");
    MakeOkButton(*ok);
    ok->callback(TakeChosenColour, this);
    auto* esc = new Fl_Button(110, 100, 40, 18);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(HideWindowCallback);
    // Ends the group that the window's constructor opened; widgets made later would otherwise
    // become children of the popup.
    end();
}

ColorChooser::~ColorChooser() = default;

void ColorChooser::TakeChosenColour(Fl_Widget*, void* popup)
{
    auto* self = static_cast<ColorChooser*>(popup);
    const std::uint32_t rgb = (static_cast<std::uint32_t>(ChooserChannelByte(self->chooser->r())) << 24) |
                              (static_cast<std::uint32_t>(ChooserChannelByte(self->chooser->g())) << 16) |
                              (static_cast<std::uint32_t>(ChooserChannelByte(self->chooser->b())) << 8);
    self->colour = RgbToToolkit(rgb);
    // Hiding is what ends RunModalLoop, so the colour has to be stored by then.
    self->hide();
}

Fl_Color PickColourBelow(Fl_Widget& button)
{
    int x = 0;
    int y = 0;
    ScreenPosition(button, x, y);
    ColorChooser popup(button.color());
    popup.position(x, y + button.h());
    RunModalLoop(popup);
    return popup.colour;
}
