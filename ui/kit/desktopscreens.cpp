// desktopscreens.cpp — the screens of the desktop as the toolkit reports them.
#include "ui/kit/desktopscreens.h"

#include <FL/Fl.H>

std::vector<ScreenArea> DesktopScreens()
{
    std::vector<ScreenArea> screens;
    const int count = Fl::screen_count();
    for (int n = 0; n < count; ++n) {
        ScreenArea area;
        Fl::screen_xywh(area.x, area.y, area.width, area.height, n);
        screens.push_back(area);
    }
    return screens;
}
