// desktopscreens.h — the screens of the desktop as the toolkit reports them.
#pragma once

#include <vector>

#include "common/userinterface.h"

// One area per screen in desktop coordinates; the FLTK user interface answers Screens() with it.
std::vector<ScreenArea> DesktopScreens();
