// helpcommand.h — context help: the help page of the module view the user works in, opened in the desktop's viewer.
#pragma once

#include <functional>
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

// The file of a page of the program's "help" folder; its "index.htm" for an empty page.
std::string HelpPagePath(const std::string& page);
// The file the help opens: the view's page in the program's "help" folder, the folder's
// "index.htm" without a view or page.
std::string HelpFilePath(const PoolGroup* view);

// Opens the help file of the view. A missing file shows nothing.
void ShowHelp(const PoolGroup* view);
// Opens the named page of the program's help folder, as ShowHelp does.
void ShowHelpPage(const std::string& page);

// Replaces the opener (tests record instead); an empty function restores xdg-open.
void SetHelpOpener(std::function<void(const std::string& path)> opener);
