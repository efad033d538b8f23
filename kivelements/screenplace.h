// screenplace.h — where a widget sits on the screen, for popups opened next to it, and keeping a
// window fully on its screen.
#pragma once

class Fl_Widget;
class Fl_Window;

// Its window's place plus the widget's offset in it; a top-level window's own place.
void ScreenPosition(const Fl_Widget& widget, int& x, int& y);

// Moves the window fully into the work area of the screen that holds its centre, shrinking it to
// that area when it is larger: a window placed at a point (a drop, a remembered place, the screen's
// centre) would otherwise reach beyond the screen's edge.
void KeepOnScreen(Fl_Window& window);

// Keeps the window on its screen, then shows it (or brings it to the front).
void ShowOnScreen(Fl_Window& window);
