// toolcommands.cpp — the main window's project, edit, tool, view and help commands, bound to the operations they run.
#include "ui/toolcommands.h"
// Before any toolkit header: the X11 headers behind the tree items define a macro None.
#include "ui/projecttree/templatetree.h"

#include <algorithm>
#include <cstdint>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tree_Item.H>

#include "common/languagetext.h"
#include "common/logging.h"
#include "database/projectfiles/kivprojectexports.h"
#include "database/projectfiles/kivprojects.h"
#include "ui/uitexts.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/kivtoolbar.h"
#include "kivelements/kivtree.h"
#include "kivelements/mainwindowgroup.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewsave.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/dialogs/bustimedialog.h"
#include "ui/status/bustools.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/firmwarecheckcommand.h"
#include "ui/kit/helpcommand.h"
#include "ui/viewframe/viewhelp.h"
#include "ui/mainwindow.h"
#include "ui/services/messages.h"
#include "ui/dialogs/programsettingsdialog.h"
#include "ui/projectmenucommands.h"
#include "ui/projecttree/projecttree.h"
#include "ui/dialogs/searchresults.h"
#include "ui/viewcommands.h"

namespace {

void LogToolCommand(const char* name)
{
    static auto log = FileLogger("toolcommands");
    log->info("{}", name);
    log->flush();
}

// A toggle entry's check mark has flipped already when its callback runs.
bool PickedEntryMarked(Fl_Widget* widget)
{
    const auto* menu = dynamic_cast<Fl_Menu_*>(widget);
    const Fl_Menu_Item* entry = menu ? menu->mvalue() : nullptr;
    return entry && entry->value() != 0;
}

// The project commands that change the project end the bus connection first.
void RunProjectCommand(ProjectMenuCommand command, Fl_Widget* widget, void* data, const std::string& path = {})
{
    RunProjectMenuCommand(command, [&] { MainWindow::cb_disconnect(widget, data); }, path);
}

// The label of the first selected project-tree item; null when none is selected.
const char* SelectedTreeLabel()
{
    MainWindow* main = MainWindowPtr();
    Fl_Tree_Item* item = main && main->projectTree ? main->projectTree->first_selected_item() : nullptr;
    return item ? item->label() : nullptr;
}

}  // namespace

void MainWindowToolCommands::cb_newProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_newProject");
    RunProjectCommand(ProjectMenuCommand::New, widget, data);
}

void MainWindowToolCommands::cb_openProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_openProject");
    RunProjectCommand(ProjectMenuCommand::Open, widget, data);
}

void MainWindowToolCommands::cb_projectSettings(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_projectSettings");
    RunProjectCommand(ProjectMenuCommand::Settings, widget, data);
}

void MainWindowToolCommands::cb_saveProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_saveProject");
    RunProjectCommand(ProjectMenuCommand::Save, widget, data);
}

void MainWindowToolCommands::cb_saveProjectAs(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_saveProjectAs");
    RunProjectCommand(ProjectMenuCommand::SaveAs, widget, data);
}

void MainWindowToolCommands::cb_exportCSV(Fl_Widget*, void*)
{
    LogToolCommand("cb_exportCSV");
    ExportCsvCommand();
}

void MainWindowToolCommands::cb_dbfExport(Fl_Widget*, void*)
{
    LogToolCommand("cb_dbfExport");
    (void)ExportDbf(-1, -1);
}

void MainWindowToolCommands::cb_exportXML(Fl_Widget*, void*)
{
    LogToolCommand("cb_exportXML");
    ExportXmlCommand();
}

void MainWindowToolCommands::cb_closeProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_closeProject");
    RunProjectCommand(ProjectMenuCommand::Close, widget, data);
}

void MainWindowToolCommands::cb_lastProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_lastProject");
    if (data)
        RunProjectCommand(ProjectMenuCommand::Recent, widget, data, static_cast<const char*>(data));
}

void MainWindowToolCommands::cb_search(Fl_Widget*, void*)
{
    LogToolCommand("cb_search");
    if (MainWindow* main = MainWindowPtr(); main && main->searchPanel)
        main->searchPanel->show();
}

void MainWindowToolCommands::cb_copy(Fl_Widget*, void*)
{
    LogToolCommand("cb_copy");
    PoolGroupClipboardCommand(1);
}

void MainWindowToolCommands::cb_paste(Fl_Widget*, void*)
{
    LogToolCommand("cb_paste");
    PoolGroupClipboardCommand(2);
}

void MainWindowToolCommands::cb_cut(Fl_Widget*, void*)
{
    LogToolCommand("cb_cut");
    PoolGroupClipboardCommand(3);
}

void MainWindowToolCommands::cb_delete(Fl_Widget*, void*)
{
    LogToolCommand("cb_delete");
    PoolGroupClipboardCommand(4);
}

// The menu entry carries no data; picking it saves the focused view all the same, as its
// label promises.
void MainWindowToolCommands::cb_pgSave(Fl_Widget*, void*)
{
    LogToolCommand("cb_pgSave");
    SaveFocusedPoolGroup();
}

void MainWindowToolCommands::cb_closeAllTabs(Fl_Widget*, void*)
{
    LogToolCommand("cb_closeAllTabs");
    CloseAllModuleViews();
}

void MainWindowToolCommands::cb_command(Fl_Widget*, void*)
{
    LogToolCommand("cb_command");
    CommandTool(SelectedTreeLabel());
}

void MainWindowToolCommands::cb_status(Fl_Widget*, void*)
{
    LogToolCommand("cb_status");
    StatusTool(kStatusWindowKind, SelectedTreeLabel(), MainWindowPtr());
}

void MainWindowToolCommands::cb_statusAnalog(Fl_Widget*, void*)
{
    LogToolCommand("cb_statusAnalog");
    StatusTool(kAnalogStatusWindowKind, SelectedTreeLabel(), MainWindowPtr());
}

void MainWindowToolCommands::cb_diagnostic(Fl_Widget*, void*)
{
    LogToolCommand("cb_diagnostic");
    DiagnosticTool(MainWindowPtr());
}

void MainWindowToolCommands::cb_50_200steps(Fl_Widget*, void*)
{
    LogToolCommand("cb_50_200steps");
    FiftyTwoHundredStepsTool();
}

void MainWindowToolCommands::cb_setBusTime(Fl_Widget*, void*)
{
    LogToolCommand("cb_setBusTime");
    if (QueryConnected())
        SetBusTimeDialog();
}

void MainWindowToolCommands::cb_checkFirmware(Fl_Widget*, void*)
{
    LogToolCommand("cb_checkFirmware");
    CheckFirmwareCommand();
}

void MainWindowToolCommands::cb_vekSettings(Fl_Widget*, void*)
{
    LogToolCommand("cb_vekSettings");
    ProgramSettingsDialog();
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->TakeLineCapSetting();
}

void MainWindowToolCommands::cb_readOutProgress(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_readOutProgress");
    MainWindow* main = MainWindowPtr();
    SetReadOutProgress(PickedEntryMarked(widget), main ? main->projectTree : nullptr);
}

void MainWindowToolCommands::cb_toggleMessageDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleMessageDisplay");
    MainWindow* main = MainWindowPtr();
    if (main && main->messages && main->rightTabs)
        TogglePanel(*main->messages, PickedEntryMarked(widget), *main->rightTabs);
}

void MainWindowToolCommands::cb_toggleTemplateDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleTemplateDisplay");
    MainWindow* main = MainWindowPtr();
    if (main && main->templateTree && main->rightTabs)
        TogglePanel(*main->templateTree, PickedEntryMarked(widget), *main->rightTabs);
}

void MainWindowToolCommands::cb_toggleBusMonitorDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleBusMonitorDisplay");
    MainWindow* main = MainWindowPtr();
    if (main && main->busMonitor && main->rightTabs)
        TogglePanel(*main->busMonitor, PickedEntryMarked(widget), *main->rightTabs);
}

void MainWindowToolCommands::cb_toggleSearchresultDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleSearchresultDisplay");
    MainWindow* main = MainWindowPtr();
    if (!main || !main->searchPanel || !main->moduleTabs)
        return;
    SearchResultTabs* tabs = main->searchPanel->tabs;
    FoldSearchResults(PickedEntryMarked(widget), tabs->savedHeight, main->searchPanel->h(),
                      [tabs](int height) { tabs->SetPanelHeight(height); });
}

void MainWindowToolCommands::cb_searchResultsVisible(bool visible)
{
    MainWindow* main = MainWindowPtr();
    const int index = main != nullptr && main->menuBar != nullptr ? main->FindMenuEntry(cb_toggleSearchresultDisplay, 0) : -1;
    if (index < 0)
        return;
    auto& entry = const_cast<Fl_Menu_Item&>(main->menuBar->menu()[index]);
    if (visible)
        entry.set();
    else
        entry.clear();
}

void MainWindowToolCommands::cb_theme(Fl_Widget*, void* data)
{
    LogToolCommand("cb_theme");
    MainWindow* main = MainWindowPtr();
    ThemedParts parts;
    if (main) {
        parts.projectTree = main->projectTree;
        parts.templateTree = main->templateTree;
        for (Fl_Group* panel : {static_cast<Fl_Group*>(main->busMonitor), static_cast<Fl_Group*>(main->messages)})
            if (panel && panel->children() > 1)
                parts.toolBars.push_back(dynamic_cast<KIVToolBar*>(panel->child(1)));
        parts.onlineButton = main->onlineButton;
        parts.moduleArea = main->moduleTabs;
    }
    SwitchTheme(static_cast<int>(reinterpret_cast<std::intptr_t>(data)), parts);
}

void MainWindowToolCommands::cb_language(Fl_Widget*, void* data)
{
    LogToolCommand("cb_language");
    SwitchLanguage(static_cast<const char*>(data));
}

void MainWindowToolCommands::cb_checkVisibles(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_checkVisibles");
    if (MainWindow* main = MainWindowPtr(); main && main->menuBar && widget)
        SyncPanelMark(*widget, static_cast<const char*>(data), *main->menuBar);
}

void MainWindowToolCommands::cb_help(Fl_Widget*, void*)
{
    LogToolCommand("cb_help");
    MainWindow* main = MainWindowPtr();
    ShowHelp(FindHelpView(Fl::focus(), main, main ? main->moduleTabs : nullptr));
}

void MainWindowToolCommands::cb_feedback(Fl_Widget*, void*)
{
    LogToolCommand("cb_feedback");
    ShowFeedbackDialog();
}

void MainWindowToolCommands::cb_about(Fl_Widget*, void*)
{
    LogToolCommand("cb_about");
    ShowAboutDialog();
}
