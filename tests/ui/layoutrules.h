// layoutrules.h — what a finished window must not show: labels over other widgets or over each
// other, labels or widgets beyond their window's edge, cut labels, and a window beyond its screen.
#pragma once

#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;

// One line per fault among the shown widgets of the window (or only those inside `within`), each
// label placed as the toolkit draws it (the box its alignment gives it, the text measured with
// fl_measure in the label's font): a label over another shown widget, a label over another label
// (the same text there is text drawn twice), a label beyond the window's edge, a clipped label
// whose text needs more room than its box, a plain output whose text is wider than its box, and
// a widget beyond the window's edge.
std::vector<std::string> LabelCollisions(Fl_Window& window, const Fl_Widget* within = nullptr);

// One line when the window does not lie fully on the screen that holds its centre.
std::vector<std::string> OffScreen(const Fl_Window& window);

// Both: the window's place, then its labels; each line begins with the name given.
std::vector<std::string> WindowFaults(const std::string& name, Fl_Window& window, const Fl_Widget* within = nullptr);
