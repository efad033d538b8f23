// intervalwindowparts.h — what the status, analog status and diagnosis windows share: the top stripe and the pause toggle.
#pragma once

#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Window;

// The coloured stripe along the window's top edge.
Fl_Box* AddTopStripe(const Fl_Window& window);
// A toggle showing the pause icon, and the stopped icon while inactive.
Fl_Button* AddPauseToggle(int x, int y, int w, int h);
// A label box at (x, y) keeping its own copy of the text.
Fl_Box* AddWindowLabel(int x, int y, int w, int h, const std::string& text);
