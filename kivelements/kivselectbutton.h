// kivselectbutton.h — a two-position switch with a text on each side; its owner reads and redraws it.
#pragma once

#include <string>

#include <FL/Fl_Widget.H>

class KIVSelectButton : public Fl_Widget {
public:
    // The label is the right text; leftText is set by the owner.
    KIVSelectButton(int x, int y, int w, int h, const char* rightText);
    void draw() override;
    int handle(int event) override;

    bool pressed = false;
    bool rightSelected = false;
    std::string leftText;
};
