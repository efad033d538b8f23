// helpcommand.h — the pages of the program's help folder, opened in the desktop's viewer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Whether the name can be a page of the help folder: letters, digits and "_" before ".htm", so
// no name leaves the folder or reads as an option of the viewer.
bool IsHelpPageName(std::string_view page);
// The file of a page of the program's "help" folder in the language ("help/de" for German,
// "help/en" for every other language); its "index.htm" for an empty page. Without a language:
// the language the texts were loaded for.
std::string HelpPagePath(const std::string& page, int languageId);
std::string HelpPagePath(const std::string& page);

// Opens the named page of the program's help folder in the language in use; a page that is
// not there, a name that is no page name or a viewer that cannot be started is reported in a
// message box instead.
void ShowHelpPage(const std::string& page);

// Replaces the opener of pages that exist (tests record instead); an empty function restores
// xdg-open.
void SetHelpOpener(std::function<void(const std::string& path)> opener);
