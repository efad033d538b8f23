// helpcommand.cpp — the help page by view kind, the view under the focus, and the viewer started without a shell.
#include "ui/kit/helpcommand.h"

#include <array>
#include <filesystem>

#include <FL/Fl_Window.H>

#include "common/logging.h"
#include "common/settingsinifile.h"
#include "kivelements/kivtabs.h"
#include "kivelements/poolgroup.h"
#include "platform/spawnprogram.h"
#include "platform/userfolders.h"

namespace {

// Pages by view kind 0..20; kinds 5 and 4 share the variables page.
constexpr std::array<const char*, kLastViewKind + 1> kHelpPages = {
    nullptr,                       // 0: interface overview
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

// xdg-open with an argument vector, never through a shell; the child is reaped in the
// background, so a viewer that takes its time never holds up the user interface.
void OpenWithDesktopViewer(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    if (!SpawnDetached({"xdg-open", path}))
        FILE_LOG->warn("HelpViewerNotStarted");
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

std::string HelpPagePath(const std::string& page)
{
    std::filesystem::path folder =
        Settings().applicationPath.empty() ? ProgramFolder() : std::filesystem::path(Settings().applicationPath);
    return (folder / kHelpFolder / (page.empty() ? kHelpStartPage : page)).string();
}

std::string HelpFilePath(const PoolGroup* view)
{
    return HelpPagePath(view ? HelpPageOfViewKind(view->kind) : std::string());
}

void ShowHelpPage(const std::string& page)
{
    const std::string path = HelpPagePath(page);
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
