// kivhoverbutton.cpp — a button that reports the mouse entering (its data) and leaving (data -1).
#include "kivelements/kivhoverbutton.h"

#include <algorithm>

#include <FL/Fl.H>

int KIVHoverButton::handle(int event)
{
    switch (event) {
    case FL_ENTER:
        Fl::event_is_click(0);
        do_callback(this, user_data());
        return std::max(Fl_Button::handle(event), 1);
    case FL_LEAVE:
        do_callback(this, reinterpret_cast<void*>(fl_intptr_t{-1}));
        return std::max(Fl_Button::handle(event), 1);
    default:
        return Fl_Button::handle(event);
    }
}
