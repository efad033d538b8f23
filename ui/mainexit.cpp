// mainexit.cpp — quitting: the save question, the bus, the layout, the threads and the temporary files.
#include "ui/mainexit.h"
// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "common/textnumbers.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "kivelements/iconset.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/panelgeometry.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/busmonitor/busmonitorsearch.h"
#include "ui/buscommands.h"
#include "ui/projecttree/projecttree.h"
#include "ui/kit/messageboxes.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/services/messages.h"
#include "ui/sendrequeststart.h"
#include "ui/kit/windowstate.h"
#include "ui/services/longjob.h"

namespace {

// False when the user keeps the program running.
bool AskToSave()
{
    if (LiveModel().GetFlags(ModelFlag::kUnsaved) == 0)
        return true;
    const std::string title = LangText(Text::kQuit);
    const std::string yes = LangText(Text::kYes);
    const std::string no = LangText(Text::kNo);
    const std::string cancel = LangText(Text::kCancel);
    const int answer = ShowQuestion(title.c_str(), LangText(Text::kProjectHasUnsavedChangesSaveThem), yes.c_str(), no.c_str(), cancel.c_str(), 0,
                                    GetThemedIcon(kIconQuestion));
    if (answer == 0)
        return SaveProject();  // a failed or cancelled save must not lose the changes
    // A box closed without an answer is taken as the cancel it looks like.
    return answer == 1;
}

void StoreLayout(MainWindowDoors& main)
{
    SettingsIniFile& s = Settings();
    Fl_Window& window = main.Window();
    s.mainWindow = {0, IsWindowMaximized(&window) ? 1 : 0, window.x(), window.y(), window.w(), window.h(), 0};
    const KIVTabs& tabs = *ModuleArea();
    s.centralWorkingArea = {0, 0, tabs.x(), tabs.y(), tabs.w(), tabs.h(), 0};
    BusMonitor* monitor = main.Monitor();
    GetWindowGeometry(monitor, s.busMonitor, true);
    GetWindowGeometry(monitor->FilterWindow(), s.busMonitorFilter, false);
    GetWindowGeometry(monitor->SearchWindow(), s.busMonitorSearch, false);
    GetWindowGeometry(main.Templates(), s.templates, true);
    GetWindowGeometry(main.MessagesPanel(), s.messages, true);
    s.Write();
}

}  // namespace

void RemoveTemplateScratch(bool clipboard)
{
    std::error_code ignored;
    const std::string& folder = TemplatesIni().TemplatesFolder();
    if (folder.empty())
        return;  // the template list was never read: there is nothing of ours to remove
    std::filesystem::remove_all(std::filesystem::path(folder) / "Trash", ignored);
    if (clipboard)
        std::filesystem::remove(std::filesystem::path(folder) / "copyPaste.kve", ignored);
}

bool PrepareExit()
{
    FILE_LOG->info("mainExit");
    // Every changed view first, so what they store reaches the project question.
    if (!QuerySaveChangedViews() || !AskToSave())
        return false;
    MainWindowDoors* main = MainDoors();
    MainWindowCommands::cb_disconnect(nullptr, nullptr);
    if (main != nullptr)
        main->Tree()->StoreColumnWidths();
    if (Settings().saveFormSizes && main != nullptr)
        StoreLayout(*main);
    TemplatesIni().Write();
    AbandonLongJob();
    StopProgramUpdateThread();
    StopSendRequestThread();

    RemoveTemplateScratch(false);
    std::error_code ignored;
    const std::filesystem::path logs = ProgramDataFolder();
    for (const char* name : {"log_error.txt", "log_warn.txt", "log_info.txt"})
        std::filesystem::remove(logs / name, ignored);
    FILE_LOG->info("clean exit");
    return true;
}

void mainExit()
{
    if (PrepareExit())
        std::exit(0);
}

void MainWindowCommands::cb_ignoreEscKeyPressMainWindow(Fl_Widget*, void*)
{
    FILE_LOG->info("cb_ignoreEscKeyPressMainWindow");
    if (Fl::event() == FL_CLOSE)
        mainExit();
}

void MainWindowCommands::cb_quit(Fl_Widget*, void*)
{
    FILE_LOG->info("cb_quit");
    mainExit();
}
