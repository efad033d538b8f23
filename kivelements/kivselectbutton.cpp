// kivselectbutton.cpp — a two-position switch with a text on each side; its owner reads and redraws it.
#include "kivelements/kivselectbutton.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include "kivelements/iconset.h"

// Draws a switch between two texts and tracks its state in public flags. A press moves the knob to
// the middle and a release flips the side; handle() changes only the flags, so redrawing is left
// to the owner.
KIVSelectButton::KIVSelectButton(int x, int y, int w, int h, const char* rightText) : Fl_Widget(x, y, w, h, nullptr)
{
    copy_label(rightText);
}

void KIVSelectButton::draw()
{
    fl_font(FL_HELVETICA, 14);
    fl_color(FL_FOREGROUND_COLOR);
    const int switchX = x() + w() / 2 - h();
    SwitchTrackImage()->draw(switchX, y());
    const int baseline = y() + static_cast<int>(0.8 * h());
    fl_draw(leftText.c_str(), switchX - 4 - static_cast<int>(fl_width(leftText.c_str())), baseline);
    if (label() != nullptr)
        fl_draw(label(), x() + w() / 2 + h() + 4, baseline);
    // With x() 0, w() 100 and h() 20 the knob sits at 32 for left, 54 for right and 43 while
    // pressed.
    const int knobX = pressed ? x() + w() / 2 - 7 : rightSelected ? switchX + 2 * h() - 16 : switchX + 2;
    SwitchKnobImage()->draw(knobX, y() + 2);
}

int KIVSelectButton::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        pressed = true;
        // Taking the press makes the toolkit send the release here too.
        return 1;
    case FL_LEAVE:
        pressed = false;
        return 0;
    case FL_RELEASE:
        pressed = false;
        rightSelected = !rightSelected;
        return 1;
    default:
        return 0;
    }
}
