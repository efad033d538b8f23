// helpcommand.cpp — the help pages of the program's help folder, opened in the viewer started without a shell.
#include "ui/kit/helpcommand.h"

#include <algorithm>
#include <filesystem>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "platform/spawnprogram.h"
#include "platform/userfolders.h"

namespace {

constexpr const char* kHelpFolder = "help";
constexpr const char* kHelpStartPage = "index.htm";
constexpr std::string_view kPageEnding = ".htm";

// xdg-open with an argument vector, never through a shell; the child is reaped in the
// background, so a viewer that takes its time never holds up the user interface. A viewer that
// cannot be started is reported, so F1 never goes unanswered.
void OpenWithDesktopViewer(const std::string& path)
{
    if (SpawnDetached({"xdg-open", path}))
        return;
    FILE_LOG->warn("HelpViewerNotStarted");
    Ui().ShowMessageBox(MessageKind::Warning, FormatLangText(Text::kHelpPageCouldNotBeOpened, path.c_str()), {});
}

// Only German and English pages are shipped; every other language reads the English ones.
const char* HelpLanguageFolder(int languageId)
{
    return languageId == kGermanLanguage ? "de" : "en";
}

std::function<void(const std::string&)>& Opener()
{
    static std::function<void(const std::string&)> opener;
    return opener;
}

}  // namespace

bool IsHelpPageName(std::string_view page)
{
    if (page.size() <= kPageEnding.size() || !page.ends_with(kPageEnding))
        return false;
    const std::string_view stem = page.substr(0, page.size() - kPageEnding.size());
    return std::ranges::all_of(stem, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string HelpPagePath(const std::string& page, int languageId)
{
    std::filesystem::path folder =
        Settings().applicationPath.empty() ? ProgramFolder() : std::filesystem::path(Settings().applicationPath);
    return (folder / kHelpFolder / HelpLanguageFolder(languageId) / (page.empty() ? kHelpStartPage : page)).string();
}

std::string HelpPagePath(const std::string& page)
{
    return HelpPagePath(page, SelectedLanguageId());
}

void ShowHelpPage(const std::string& page)
{
    const std::string name = page.empty() ? kHelpStartPage : page;
    const std::string path = HelpPagePath(name);
    std::error_code ec;
    if (!IsHelpPageName(name) || !std::filesystem::is_regular_file(path, ec)) {
        FILE_LOG->warn("HelpPageMissing {}", path);
        Ui().ShowMessageBox(MessageKind::Warning, FormatLangText(Text::kHelpPageIsMissing, path.c_str()), {});
        return;
    }
    if (Opener())
        Opener()(path);
    else
        OpenWithDesktopViewer(path);
}

void SetHelpOpener(std::function<void(const std::string& path)> opener)
{
    Opener() = std::move(opener);
}
