// colorchooser.h — the small modal colour popup of the display editor's colour buttons.
#pragma once

#include <cstdint>

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Window.H>

class Fl_Color_Chooser;
class Fl_Widget;

// A colour in the toolkit's RGB form 0xRRGGBB00; an indexed colour through the colour map.
std::uint32_t ToolkitRgb(Fl_Color colour);
// The toolkit colour of an RGB form; black becomes FL_BLACK, as 0 is not black in the colour map.
Fl_Color RgbToToolkit(std::uint32_t rgb);

// Built for one pick: an RGB chooser with "OK", which takes its colour, and "ESC", which keeps
// the start colour.
class ColorChooser : public Fl_Menu_Window {
public:
    explicit ColorChooser(Fl_Color start);
    ~ColorChooser() override;

    Fl_Color_Chooser* chooser = nullptr;
    Fl_Color colour = FL_BLACK;

private:
    static void TakeChosenColour(Fl_Widget* okButton, void* popup);
};

// Opens the popup below the button, waits until it closes and returns its colour: the chosen
// one, or the button's own colour in RGB form after "ESC".
Fl_Color PickColourBelow(Fl_Widget& button);
