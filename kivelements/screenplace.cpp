// screenplace.cpp — a widget's place on the screen and a window kept on its screen.
#include "kivelements/screenplace.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

void ScreenPosition(const Fl_Widget& widget, int& x, int& y)
{
    const Fl_Window* window = widget.window();   // none for a top-level window: its place is on the screen
    x = widget.x() + (window ? window->x_root() : 0);
    y = widget.y() + (window ? window->y_root() : 0);
}

void KeepOnScreen(Fl_Window& window)
{
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    const int cx = std::clamp(window.x() + window.w() / 2, 0, std::max(0, Fl::w() - 1));
    const int cy = std::clamp(window.y() + window.h() / 2, 0, std::max(0, Fl::h() - 1));
    Fl::screen_work_area(sx, sy, sw, sh, cx, cy);
    const int w = std::min(window.w(), sw);
    const int h = std::min(window.h(), sh);
    const int x = std::clamp(window.x(), sx, sx + sw - w);
    const int y = std::clamp(window.y(), sy, sy + sh - h);
    if (x != window.x() || y != window.y() || w != window.w() || h != window.h())
        window.resize(x, y, w, h);
}

void ShowOnScreen(Fl_Window& window)
{
    KeepOnScreen(window);
    window.show();
}
