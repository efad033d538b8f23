// programstart.cpp — the start of the program: every service in the order the next one relies on.
#include "database/moduleflags.h"
#include "ui/programstart.h"
// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <FL/Fl.H>

#include "common/damagedinifile.h"
#include "common/languagefile.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/fatalsignal.h"
#include "database/projectfiles/kivprojects.h"
#include "database/livetextmodel.h"
#include "database/modelbuslink.h"
#include "database/modelbusoperations.h"
#include "database/projectproperties.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "kivelements/kivselector.h"
#include "ui/uitexts.h"
#include "ui/viewframe/tabwindow.h"
#include "platform/userfolders.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/buscommands.h"
#include "ui/crashrecoveryrun.h"
#include "ui/kit/desktopscreens.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/kit/filechooser.h"
#include "ui/kit/messageboxes.h"
#include "ui/mainwindow.h"
#include "ui/services/messages.h"
#include "ui/programseams.h"
#include "ui/dialogs/startdialog.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"
#include "ui/kit/windowstate.h"

namespace {

// The smallest main window: on a 1024 x 768 screen it leaves room for a title bar and a taskbar.
constexpr int kMainWindowMinWidth = 1024;
constexpr int kMainWindowMinHeight = 700;

bool EndsWithNoCase(const std::string& text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

bool SkipsStartDialog(int argc, char** argv)
{
    return argc >= 2 && std::string_view(argv[1]) == kNoStartDialogArgument;
}

// Shows a panel window that was detached at the last exit, then the main window again, so the
// main window ends in front.
void RestorePanel(MainWindow& main, Fl_Widget* panel, const WindowGeometry& record)
{
    TabWindow* window = RestorePanelWindow(panel, record);
    if (window == nullptr)
        return;
    window->show();
    window->wait_for_expose();
    Fl::flush();
    main.show();
    main.wait_for_expose();
}

// Says which file the start found damaged and what it did instead, once the texts can say it.
void TellDamagedStartFiles(const std::string& settingsKeptAs, const std::filesystem::path& languageFile)
{
    if (!settingsKeptAs.empty())
        Ui().ShowMessageBox(MessageKind::Warning, LangText(Text::kTheSettingsFileCouldNotBeRead), settingsKeptAs);
    if (!languageFile.empty())
        Ui().ShowMessageBox(MessageKind::Warning, LangText(Text::kTheLanguageFileBelowIsDamaged), languageFile.string());
}

}  // namespace

StartGeometry MainWindowStartGeometry(const ScreenArea& workArea, const std::vector<ScreenArea>& screens)
{
    StartGeometry g{workArea.x, workArea.y, workArea.width - 40, workArea.height - 100, false};
    const WindowGeometry& stored = Settings().mainWindow;
    if (Settings().saveFormSizes && stored.x != -1)
        g = {stored.x, stored.y, stored.width, stored.height, stored.detached == 1};
    // The screen that holds the window's centre; the first one when none does.
    const int cx = g.x + g.width / 2;
    const int cy = g.y + g.height / 2;
    ScreenArea screen = screens.empty() ? workArea : screens.front();
    for (const ScreenArea& s : screens)
        if (s.Contains(cx, cy))
            screen = s;
    if (g.x < screen.x || g.x > screen.x + screen.width)
        g.x = screen.x;
    if (g.y < screen.y || g.y > screen.y + screen.height)
        g.y = screen.y;
    return g;
}

StartGeometry MainWindowStartGeometry()
{
    ScreenArea work;
    Fl::screen_work_area(work.x, work.y, work.width, work.height, 0);
    return MainWindowStartGeometry(work, DesktopScreens());
}

bool OpenStartArgument(const std::string& argument)
{
    if (EndsWithNoCase(argument, ".bmo"))
        return LoadIntoMainBusMonitor(argument);
    const bool project = EndsWithNoCase(argument, "kve") || argument.ends_with("kve.backup");
    if (!project)
        return false;
    // The main window shows while the project loads beside it; a cancelled load leaves no project.
    // The tree waits for the whole project and is built once at the end.
    return OpenProjectFile(argument, FileWork::Beside);
}

void ApplyStartChoice(int choice)
{
    if (choice == kStartOnline) {
        projectProperties.name.clear();
        projectProperties.stepMode = 0;
        projectProperties.mains50Hz = 1;
        projectProperties.checkOption = 1;
        std::string folder;
        if (GetProjectsFolder(folder))
            projectProperties.folder = folder;
        MainWindowCommands::cb_indicator(MainWindowPtr() != nullptr ? MainWindowPtr()->onlineButton : nullptr, nullptr);
    } else if (choice == kStartOffline) {
        StartOfflineSegment(LiveModel());
        RequestTreeRebuild();
    }
}

MainWindow* StartProgram(int argc, char** argv, const std::filesystem::path& programFolder)
{
    InstallFatalSignalHandlers(argc, argv);
    MarkUserInterfaceThread();
    // Only so that Fl::awake wakes the event loop; no code takes the toolkit lock. Taken before
    // any other thread starts: a wake-up sent earlier (a project loading at start, a session the
    // start dialog connects) would reach no loop, and its queued calls would wait for the next.
    Fl::lock();
    SettingsIniFile& settings = Settings();
    // Before the defaults are written over it: the user's profiles and passwords stay on disk.
    const std::string settingsKeptAs = SetAsideDamagedIniFile(settings.Path());
    settings.Read();
    settings.applicationPath = programFolder.string();
    settings.Write();
    ApplyColorTheme(settings.theme);
    ApplyColorTheme(settings.theme);
    ApplyLogPattern();
    LoadIconSet();
    const TextLoadResult texts = LoadProgramTexts(settings.language, programFolder);
    if (!texts.loaded)
        std::exit(texts.exitCode);
    UseLanguageForToolkitBoxes();
    InstallProgramServices();
    TellDamagedStartFiles(settingsKeptAs, texts.damaged);
    // After a crash the program comes back here first; that run ends without a main window.
    if (RunRecoveryIfAsked(argc, argv))
        return nullptr;
    Selector();

    const StartGeometry geometry = MainWindowStartGeometry();
    Fl::visual(FL_DOUBLE | FL_INDEX);
    auto* window = new MainWindow(geometry.x, geometry.y, geometry.width, geometry.height, "KIV-VEK+ 1.0.33");
    SetMainWindowPtr(window);
    window->size_range(kMainWindowMinWidth, kMainWindowMinHeight);
    FILE_LOG->info("MainWindow {}x{} at {},{}", geometry.width, geometry.height, geometry.x, geometry.y);

    TemplatesIni().SetTree(window->templateTree);
    // The list is written anew as the tree changes: a damaged or cut one is kept aside first,
    // so the user's arrangement stays on disk.
    std::string templatesKeptAs = SetAsideDamagedIniFile(TemplatesIni().Path());
    TemplatesIni().Read();
    if (templatesKeptAs.empty() && TemplatesIni().ReadIncomplete())
        templatesKeptAs = KeepIniFileAside(TemplatesIni().Path());
    if (!templatesKeptAs.empty())
        Ui().ShowMessageBox(MessageKind::Warning, LangText(Text::kTheTemplateListCouldNotBeRead), templatesKeptAs);
    window->templateTree->ListProjects();
    window->templateTree->ListTemplates(programFolder);
    if (Fl_Tree_Item* trash = static_cast<Fl_Tree_Item*>(window->templateTree->AddTrash())) {
        window->templateTree->recalc_tree();
        trash->open();
    }

    window->show();
    if (geometry.maximized)
        MaximizeWindow(window);

    if (argc < 2)
        ApplyStartChoice(ShowStartDialog());
    else if (!SkipsStartDialog(argc, argv))
        OpenStartArgument(argv[1]);

    RestorePanel(*window, window->messages, settings.messages);
    RestorePanel(*window, window->templateTree, settings.templates);
    RestorePanel(*window, window->busMonitor, settings.busMonitor);

    window->redraw();
    Fl::add_timeout(1.0, OnUiTimer);
    return window;
}

int RunProgram(int argc, char** argv)
{
    if (StartProgram(argc, argv) == nullptr)
        return 0;
    return Fl::run();
}
