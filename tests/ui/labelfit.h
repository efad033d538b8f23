// labelfit.h — finds the labels a window cannot show whole, measured as the toolkit draws them.
#pragma once

#include <string>
#include <vector>

class Fl_Menu_Bar;
class Fl_Widget;
class Fl_Window;

// One line per label, choice item or wrapped text that needs more room than its widget gives it:
// "<where>: \"<text>\" needs <n> px, has <m>". Inside labels must fit the widget's inner width,
// labels beside a widget the room up to the next widget or the window's edge, a KIV field's
// label its label box; labels of hidden widgets do not count.
std::vector<std::string> LabelOverflows(Fl_Window& window);

// The menu bar's top-level entries must fit the bar, and the bar must end before `next`, the
// widget that follows it on the strip.
std::vector<std::string> MenuBarOverflows(const Fl_Menu_Bar& bar, const Fl_Widget& next);
