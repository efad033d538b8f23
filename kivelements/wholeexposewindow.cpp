// wholeexposewindow.cpp — an exposed part becomes a whole redraw.
#include "kivelements/wholeexposewindow.h"

#include <FL/Enumerations.H>

void WholeExposeWindow::flush()
{
    // A whole redraw drops the exposed region, so nothing is clipped to it.
    if ((damage() & FL_DAMAGE_EXPOSE) != 0)
        redraw();
    Fl_Double_Window::flush();
}
