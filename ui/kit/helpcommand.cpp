// helpcommand.cpp — the help page by view kind, the view under the focus, and the viewer started without a shell.
#include "ui/kit/helpcommand.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include <FL/Fl_Window.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/userinterface.h"
#include "kivelements/kivtabs.h"
#include "kivelements/poolgroup.h"
#include "platform/spawnprogram.h"
#include "platform/userfolders.h"

namespace {

// Pages by view kind 0..20; kinds 5 and 4 share the variables page, 11 and 10 the P-Port page.
constexpr std::array<const char*, kLastViewKind + 1> kHelpPages = {
    "Schnittstellen_Ueberblick.htm",  // 0: interface overview
    "Fenstger_Ueberblick.htm",     // 1
    "Segmentoptionen.htm",         // 2
    "Tastentabellen.htm",          // 3
    "Variablen.htm",               // 4
    "Variablen.htm",               // 5: the older variables view
    "Regler.htm",                  // 6
    "Schwellwerte.htm",            // 7
    "Ausgaenge.htm",               // 8
    "T_Port.htm",                  // 9
    "P_Port.htm",                  // 10
    "P_Port.htm",                  // 11: binary sensors
    "I_Port.htm",                  // 12
    "WKxB.htm",                    // 13
    "Laempchen.htm",               // 14
    "Laempchen_Summen.htm",        // 15
    "Lichtszenen.htm",             // 16
    "TransponderCodes.htm",        // 17
    "Periodischer_Zeitgeber.htm",  // 18
    "Einstellungen.htm",           // 19
    "Betriebsmeldungen.htm",       // 20
};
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

PoolGroup* CurrentViewOf(KIVTabs* moduleArea)
{
    Fl_Widget* current = moduleArea ? moduleArea->value() : nullptr;
    if (auto* moduleGroup = dynamic_cast<KIVTabs*>(current))
        current = moduleGroup->value();
    return dynamic_cast<PoolGroup*>(current);
}

}  // namespace

std::string HelpPageOfViewKind(int kind)
{
    if (kind < 0 || kind > kLastViewKind || !kHelpPages[static_cast<std::size_t>(kind)])
        return {};
    return kHelpPages[static_cast<std::size_t>(kind)];
}

PoolGroup* FindHelpView(Fl_Widget* focus, const Fl_Window* mainWindow, KIVTabs* moduleArea)
{
    if (!focus)
        return nullptr;
    if (PoolGroup* view = FindPoolGroupOf(focus))
        return view;
    const Fl_Window* top = focus->top_window();
    if (mainWindow && (top == mainWindow || focus == mainWindow))
        return CurrentViewOf(moduleArea);
    return nullptr;
}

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

void ShowHelp(const PoolGroup* view)
{
    ShowHelpPage(view ? HelpPageOfViewKind(view->kind) : std::string());
}

void SetHelpOpener(std::function<void(const std::string& path)> opener)
{
    Opener() = std::move(opener);
}
