// helpcommand.cpp — the help pages of the program's help folder, shown in the program's help window, and the F1 key of a window.
#include "ui/kit/helpcommand.h"

#include <algorithm>
#include <filesystem>

#include <FL/Fl_Button.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "platform/userfolders.h"
#include "ui/kit/helpwindow.h"

namespace {

// Turns a page name into a file below the help folder and shows it, or reports it as missing. F1
// on a window with a help key reaches OpenHelpPage, which calls ShowHelpPage; that builds the path
// for the selected language and checks name and file before the help window opens.
constexpr const char* kHelpFolder = "help";
constexpr std::string_view kPageEnding = ".htm";

// Only German and English pages are shipped; every other language reads the English ones.
const char* HelpLanguageFolder(int languageId)
{
    return languageId == kGermanLanguage ? "de" : "en";
}

void OpenHelpPage(Fl_Widget*, void* page)
{
    ShowHelpPage(static_cast<const char*>(page));
}

}  // namespace

bool IsHelpPageName(std::string_view page)
{
    // The name must be longer than the ending, so ".htm" alone is refused.
    if (page.size() <= kPageEnding.size() || !page.ends_with(kPageEnding))
        return false;
    const std::string_view stem = page.substr(0, page.size() - kPageEnding.size());
    return std::ranges::all_of(stem, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string HelpPagePath(const std::string& page, int languageId)
{
    // The configured application path takes precedence over the program's own folder.
    std::filesystem::path folder =
        Settings().applicationPath.empty() ? ProgramFolder() : std::filesystem::path(Settings().applicationPath);
    return (folder / kHelpFolder / HelpLanguageFolder(languageId) / (page.empty() ? kStartHelpPage : page)).string();
}

std::string HelpPagePath(const std::string& page)
{
    return HelpPagePath(page, SelectedLanguageId());
}

void ShowHelpPage(const std::string& page)
{
    const std::string name = page.empty() ? kStartHelpPage : page;
    const std::string path = HelpPagePath(name);
    std::error_code ec;
    // The name is tested first, so a refused one never reaches the disk. With the error code, a
    // failing file query counts as missing instead of throwing.
    if (!IsHelpPageName(name) || !std::filesystem::is_regular_file(path, ec)) {
        FILE_LOG->warn("HelpPageMissing {}", path);
        Ui().ShowMessageBox(MessageKind::Warning, FormatLangText(Text::kHelpPageIsMissing, path.c_str()), {});
        return;
    }
    ShowHelpWindow(path);
}

void AddHelpKey(const char* page)
{
    // Placed outside the window rather than hidden, because the toolkit gives shortcuts only to
    // visible widgets.
    auto* help = new Fl_Button(-10, -10, 0, 0);
    help->shortcut(FL_F + 1);
    // Only the pointer is stored; it must not be null.
    help->callback(OpenHelpPage, const_cast<char*>(page));
}
