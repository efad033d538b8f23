// screenplace.cpp — a widget's place on the screen.
#include "kivelements/screenplace.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

void ScreenPosition(const Fl_Widget& widget, int& x, int& y)
{
    const Fl_Window* window = widget.window();   // none for a top-level window: its place is on the screen
    x = widget.x() + (window ? window->x_root() : 0);
    y = widget.y() + (window ? window->y_root() : 0);
}
