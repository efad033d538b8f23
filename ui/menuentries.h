// menuentries.h — menu entries found by their callback and user data, the way the program keeps its menu in step.
#pragma once

class Fl_Menu_;
class Fl_Widget;

// A menu entry's callback.
using MenuCommand = void(Fl_Widget*, void*);

// Menu entries the program keeps in step at run time are found by their callback and user data,
// never by their translated labels, which a damaged text file may leave blank or alike.

// The menu's index of the entry with this callback and user data, -1 when there is none.
int FindMenuEntry(const Fl_Menu_& menu, MenuCommand* callback, long number);
// Sets the entry's flags to exactly 0 or inactive; a missing entry is skipped.
void SetMenuEntryActive(Fl_Menu_& menu, MenuCommand* callback, long number, bool active);
