// kivhoverbutton.h — a button that reports the mouse entering (its data) and leaving (data -1).
#pragma once

#include <FL/Fl_Button.H>

class KIVHoverButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;
    int handle(int event) override;
};
