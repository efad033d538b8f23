// helpcommand.h — the pages of the program's help folder, shown in the program's help window.
#pragma once

#include <string>
#include <string_view>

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
