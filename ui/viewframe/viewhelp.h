// viewhelp.h — context help: the help page of the module view the user works in.
#pragma once

#include <string>

class Fl_Widget;
class Fl_Window;
class KIVTabs;
class PoolGroup;

// The help page of a view kind ("Tastentabellen.htm"); empty for kinds without one.
std::string HelpPageOfViewKind(int kind);

// The view the help is about: the view holding the focused widget; else, when the focus lies in
// the main window, the current view of the module area's current module. Null when none.
PoolGroup* FindHelpView(Fl_Widget* focus, const Fl_Window* mainWindow, KIVTabs* moduleArea);

// Opens the help file of the view, as ShowHelpPage (ui/kit/helpcommand.h) does.
void ShowHelp(const PoolGroup* view);
