// kivimagebutton.h — a button with its icon at the left and the label beside it.
#pragma once

#include <FL/Fl_Button.H>

class KIVImageButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;
    void draw() override;
};
