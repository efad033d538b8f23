// helpcommand.h — the pages of the program's help folder, shown in the program's help window, and the F1 key of a window.
#pragma once

#include <string>
#include <string_view>

// The main window's page, with the contents; also the page of the dialogs without one of their own
// (start, project properties, program settings, the module and segment dialogs), as it describes
// the menus that open them.
inline constexpr const char* kStartHelpPage = "index.htm";

// Whether the name can be a page of the help folder: letters, digits and "_" before ".htm", so
// no name leaves the folder.
bool IsHelpPageName(std::string_view page);
// The file of a page of the program's "help" folder in the language ("help/de" for German,
// "help/en" for every other language); its "index.htm" for an empty page. Without a language:
// the language the texts were loaded for.
std::string HelpPagePath(const std::string& page, int languageId);
std::string HelpPagePath(const std::string& page);

// Shows the named page of the program's help folder in the language in use in the help window
// (ui/kit/helpwindow.h); a page that is not there or a name that is no page name is reported in
// a message box instead.
void ShowHelpPage(const std::string& page);

// An invisible button of the group being built whose F1 shortcut shows the page: the help key of
// a window the main menu's F1 does not reach. The page name must outlive the window.
void AddHelpKey(const char* page);
