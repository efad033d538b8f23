// kivlabel.h — a text label that keeps a button's click.
#pragma once

#include <FL/Fl_Button.H>

class KIVLabel : public Fl_Button {
public:
    // Sits 3 pixels left of x (when x > 3) so its text lines up with the fields' texts.
    KIVLabel(int x, int y, int w, int h, const char* label);
};
