// menulabels.h — menu entries found by the label a user reads, for the tests that check labels or pick as a user would.
#pragma once

#include <string>

class Fl_Menu_;

// The menu's index of the entry with this path (backslash before a slash and underscores
// ignored), -1 when there is none. The program itself finds entries by callback and user data.
int FindMenuIndex(const Fl_Menu_& menu, const std::string& label);
