// screenplace.h — where a widget sits on the screen, for popups opened next to it.
#pragma once

class Fl_Widget;

// Its window's place plus the widget's offset in it; a top-level window's own place.
void ScreenPosition(const Fl_Widget& widget, int& x, int& y);
