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
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/dialogs/aboutdialog.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/buscommands.h"
#include "ui/dialogs/bustimedialog.h"
#include "ui/status/bustools.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/firmwarecheckcommand.h"
#include "ui/kit/helpcommand.h"
#include "ui/viewframe/viewhelp.h"
#include "ui/menuentries.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/services/messages.h"
#include "ui/dialogs/programsettingsdialog.h"
#include "ui/projectmenucommands.h"
#include "ui/projecttree/projecttree.h"
#include "ui/dialogs/searchresults.h"
#include "ui/viewcommands.h"

namespace {

// Turns menu picks and panel events into calls on the project, bus, view and help operations. Each
// callback writes its name to the log before it does its work, and keeps no state of its own
// between calls. The commands reach the window through MainDoors(), which may give null, so they
// check it and the panels behind it before use. Panel marks travel both ways: a pick passes the
// entry's new mark to the panel, while cb_checkVisibles and cb_searchResultsVisible bring the
// entry's mark into line with the panel.
void LogToolCommand(const char* name)
{
    // Made on the first call and kept, so the commands share one logger.
    static auto log = FileLogger("toolcommands");
    log->info("{}", name);
    // Flushed before the command starts, so its name is already out if the work that follows hangs
    // or ends the program.
    log->flush();
}

// A toggle entry's check mark has flipped already when its callback runs.
bool PickedEntryMarked(Fl_Widget* widget)
{
    // A widget that is no menu, or a menu without a picked entry, counts as not marked.
    const auto* menu = dynamic_cast<Fl_Menu_*>(widget);
    const Fl_Menu_Item* entry = menu ? menu->mvalue() : nullptr;
    return entry && entry->value() != 0;
}

// The project commands that change the project end the bus connection first.
void RunProjectCommand(ProjectMenuCommand command, Fl_Widget* widget, void* data, const std::string& path = {})
{
    // The disconnect is only handed over here; RunProjectMenuCommand is what calls it. The lambda
    // holds this function's parameters by reference, so it must not be kept for use after the
    // return.
    RunProjectMenuCommand(command, [&] { MainWindowCommands::cb_disconnect(widget, data); }, path);
}

// The label of the first selected project-tree item; null when none is selected.
const char* SelectedTreeLabel()
{
    const MainWindowDoors* main = MainDoors();
    Fl_Tree_Item* item = main && main->Tree() ? main->Tree()->first_selected_item() : nullptr;
    // The pointer is to the item's own text: it dies with the item or a change of its label, so
    // use it at once or copy it.
    return item ? item->label() : nullptr;
}

// The View/Panels entry's command for the panel the widget is, or the detached window holds;
// null for anything else (the panel area itself).
MenuCommand* PanelToggleCommand(Fl_Widget& widget)
{
    // A detached window that holds only its top bar stays as the window itself, matches no panel
    // below and ends in null.
    Fl_Widget* panel = &widget;
    if (auto* window = dynamic_cast<TabWindow*>(&widget); window && window->children() > 1)
        panel = window->child(1);   // child 0 is the window's top bar
    MainWindowDoors* main = MainDoors();
    if (!main)
        return nullptr;
    // A panel that does not exist gives null here and cannot match, since the widget compared with
    // it is a real one.
    if (panel == static_cast<Fl_Widget*>(main->MessagesPanel()))
        return MainWindowCommands::cb_toggleMessageDisplay;
    if (panel == static_cast<Fl_Widget*>(main->Templates()))
        return MainWindowCommands::cb_toggleTemplateDisplay;
    if (panel == static_cast<Fl_Widget*>(main->Monitor()))
        return MainWindowCommands::cb_toggleBusMonitorDisplay;
    // The search results are not among these panels; their entry is kept in step by
    // cb_searchResultsVisible.
    return nullptr;
}

}  // namespace

void MainWindowCommands::cb_newProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_newProject");
    // The widget and data serve only the disconnect call; the command itself is chosen by the enum
    // value.
    RunProjectCommand(ProjectMenuCommand::New, widget, data);
}

void MainWindowCommands::cb_openProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_openProject");
    RunProjectCommand(ProjectMenuCommand::Open, widget, data);
}

void MainWindowCommands::cb_projectSettings(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_projectSettings");
    RunProjectCommand(ProjectMenuCommand::Settings, widget, data);
}

void MainWindowCommands::cb_saveProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_saveProject");
    RunProjectCommand(ProjectMenuCommand::Save, widget, data);
}

void MainWindowCommands::cb_saveProjectAs(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_saveProjectAs");
    RunProjectCommand(ProjectMenuCommand::SaveAs, widget, data);
}

void MainWindowCommands::cb_exportCSV(Fl_Widget*, void*)
{
    LogToolCommand("cb_exportCSV");
    ExportCsvCommand();
}

void MainWindowCommands::cb_dbfExport(Fl_Widget*, void*)
{
    LogToolCommand("cb_dbfExport");
    (void)ExportDbf(-1, -1);
}

void MainWindowCommands::cb_exportXML(Fl_Widget*, void*)
{
    LogToolCommand("cb_exportXML");
    ExportXmlCommand();
}

void MainWindowCommands::cb_closeProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_closeProject");
    RunProjectCommand(ProjectMenuCommand::Close, widget, data);
}

void MainWindowCommands::cb_lastProject(Fl_Widget* widget, void* data)
{
    LogToolCommand("cb_lastProject");
    // An entry without a path does nothing, as a std::string must not be built from null. The path
    // is copied into a string here, so the command does not depend on the menu's own copy while it
    // runs.
    if (data)
        RunProjectCommand(ProjectMenuCommand::Recent, widget, data, static_cast<const char*>(data));
}

void MainWindowCommands::cb_search(Fl_Widget*, void*)
{
    LogToolCommand("cb_search");
    // The panel may not exist yet or any more; then the pick has no effect.
    if (KIVSearch* panel = MainSearchPanel())
        panel->show();
}

void MainWindowCommands::cb_copy(Fl_Widget*, void*)
{
    LogToolCommand("cb_copy");
    // The four clipboard commands share one function and differ by number: 1 copy, 2 paste, 3 cut,
    // 4 delete. This is not the order in which the header declares them, so a new entry must not
    // count on position.
    PoolGroupClipboardCommand(1);
}

void MainWindowCommands::cb_paste(Fl_Widget*, void*)
{
    LogToolCommand("cb_paste");
    PoolGroupClipboardCommand(2);
}

void MainWindowCommands::cb_cut(Fl_Widget*, void*)
{
    LogToolCommand("cb_cut");
    PoolGroupClipboardCommand(3);
}

void MainWindowCommands::cb_delete(Fl_Widget*, void*)
{
    LogToolCommand("cb_delete");
    PoolGroupClipboardCommand(4);
}

// The menu entry carries no data; picking it saves the focused view all the same, as its
// label promises.
void MainWindowCommands::cb_pgSave(Fl_Widget*, void*)
{
    LogToolCommand("cb_pgSave");
    SaveFocusedPoolGroup();
}

void MainWindowCommands::cb_closeAllTabs(Fl_Widget*, void*)
{
    LogToolCommand("cb_closeAllTabs");
    CloseAllModuleViews();
}

void MainWindowCommands::cb_command(Fl_Widget*, void*)
{
    LogToolCommand("cb_command");
    CommandTool(SelectedTreeLabel());
}

void MainWindowCommands::cb_status(Fl_Widget*, void*)
{
    LogToolCommand("cb_status");
    // The kind is what separates this command from cb_statusAnalog; ToolWindows::MakeStatusWindow
    // tells the same two constants apart to choose the window class.
    StatusTool(kStatusWindowKind, SelectedTreeLabel(), MainWindowWidget());
}

void MainWindowCommands::cb_statusAnalog(Fl_Widget*, void*)
{
    LogToolCommand("cb_statusAnalog");
    StatusTool(kAnalogStatusWindowKind, SelectedTreeLabel(), MainWindowWidget());
}

void MainWindowCommands::cb_diagnostic(Fl_Widget*, void*)
{
    LogToolCommand("cb_diagnostic");
    DiagnosticTool(MainWindowWidget());
}

void MainWindowCommands::cb_50_200steps(Fl_Widget*, void*)
{
    LogToolCommand("cb_50_200steps");
    FiftyTwoHundredStepsTool();
}

void MainWindowCommands::cb_setBusTime(Fl_Widget*, void*)
{
    LogToolCommand("cb_setBusTime");
    // Asked again here although the main window's tick disables the entry while offline: the tick
    // runs about every 0.1 s, so the session can end between a tick and the pick.
    if (QueryConnected())
        SetBusTimeDialog();
}

void MainWindowCommands::cb_checkFirmware(Fl_Widget*, void*)
{
    LogToolCommand("cb_checkFirmware");
    CheckFirmwareCommand();
}

void MainWindowCommands::cb_vekSettings(Fl_Widget*, void*)
{
    LogToolCommand("cb_vekSettings");
    ProgramSettingsDialog();
    // Comes after the dialog call and whether or not anything was changed there; asked sooner, the
    // monitor would take the cap as it stood before.
    if (BusMonitor* monitor = MainBusMonitor())
        monitor->TakeLineCapSetting();
}

void MainWindowCommands::cb_readOutProgress(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_readOutProgress");
    const MainWindowDoors* main = MainDoors();
    // Unlike the panel toggles, this passes the mark on even without a main window; the tree is
    // then null.
    SetReadOutProgress(PickedEntryMarked(widget), main ? main->Tree() : nullptr);
}

void MainWindowCommands::cb_toggleMessageDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleMessageDisplay");
    const MainWindowDoors* main = MainDoors();
    // TogglePanel takes references, so both the panel and the area that holds it must exist before
    // they are dereferenced.
    if (main && main->MessagesPanel() && main->PanelArea())
        TogglePanel(*main->MessagesPanel(), PickedEntryMarked(widget), *main->PanelArea());
}

void MainWindowCommands::cb_toggleTemplateDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleTemplateDisplay");
    const MainWindowDoors* main = MainDoors();
    if (main && main->Templates() && main->PanelArea())
        TogglePanel(*main->Templates(), PickedEntryMarked(widget), *main->PanelArea());
}

void MainWindowCommands::cb_toggleBusMonitorDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleBusMonitorDisplay");
    const MainWindowDoors* main = MainDoors();
    if (main && main->Monitor() && main->PanelArea())
        TogglePanel(*main->Monitor(), PickedEntryMarked(widget), *main->PanelArea());
}

void MainWindowCommands::cb_toggleSearchresultDisplay(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_toggleSearchresultDisplay");
    KIVSearch* panel = MainSearchPanel();
    if (!panel)
        return;
    SearchResultTabs* tabs = panel->tabs;
    // The lambda copies the tabs pointer, not a reference to the local variable, so it stays
    // usable for as long as the tabs themselves exist.
    FoldSearchResults(PickedEntryMarked(widget), tabs->savedHeight, panel->h(),
                      [tabs](int height) { tabs->SetPanelHeight(height); });
}

void MainWindowCommands::cb_searchResultsVisible(bool visible)
{
    Fl_Menu_Bar* menu = MainMenuBar();
    // The entry is found by its callback, not by its label, so the search works in every language.
    // A missing menu bar gives -1, the same as an entry not found.
    const int index = menu != nullptr ? FindMenuEntry(*menu, cb_toggleSearchresultDisplay, 0) : -1;
    if (index < 0)
        return;
    // FLTK hands the menu items out as const, but the mark lives in the item's flags. Setting it
    // here does not run the entry's callback, so the panel is not toggled a second time.
    auto& entry = const_cast<Fl_Menu_Item&>(menu->menu()[index]);
    if (visible)
        entry.set();
    else
        entry.clear();
}

void MainWindowCommands::cb_theme(Fl_Widget*, void* data)
{
    LogToolCommand("cb_theme");
    const MainWindowDoors* main = MainDoors();
    ThemedParts parts;
    // Without a main window the parts stay empty, and the theme is still switched.
    if (main) {
        parts.projectTree = main->Tree();
        parts.templateTree = main->Templates();
        // Both pointers are cast to Fl_Group* because the list needs one common type. The tool bar
        // is looked for at child 1, so a panel with fewer than two children adds none.
        for (Fl_Group* panel : {static_cast<Fl_Group*>(main->Monitor()), static_cast<Fl_Group*>(main->MessagesPanel())})
            if (panel && panel->children() > 1)
                parts.toolBars.push_back(dynamic_cast<KIVToolBar*>(panel->child(1)));
        parts.onlineButton = main->Strip().onlineButton;
        parts.moduleArea = ModuleArea();
    }
    // The data is the number itself packed into a pointer, never an address to follow. It goes
    // through intptr_t because a direct cast to int is rejected where pointers are wider.
    SwitchTheme(static_cast<int>(reinterpret_cast<std::intptr_t>(data)), parts);
}

void MainWindowCommands::cb_language(Fl_Widget*, void* data)
{
    LogToolCommand("cb_language");
    SwitchLanguage(static_cast<const char*>(data));
}

void MainWindowCommands::cb_checkVisibles(Fl_Widget* widget, void*)
{
    LogToolCommand("cb_checkVisibles");
    // The callback serves several widgets, so the widget decides which entry is meant; for the
    // panel area itself the command passed on is null.
    if (Fl_Menu_Bar* menu = MainMenuBar(); menu && widget)
        SyncPanelMark(*widget, PanelToggleCommand(*widget), *menu);
}

void MainWindowCommands::cb_help(Fl_Widget*, void*)
{
    LogToolCommand("cb_help");
    Fl_Window* main = MainWindowWidget();
    // The search for a view starts at the widget with the keyboard focus, so this must run before
    // anything moves the focus. The module area is asked for only when there is a main window.
    ShowHelp(FindHelpView(Fl::focus(), main, main ? ModuleArea() : nullptr));
}

void MainWindowCommands::cb_feedback(Fl_Widget*, void*)
{
    LogToolCommand("cb_feedback");
    ShowFeedbackDialog();
}

void MainWindowCommands::cb_about(Fl_Widget*, void*)
{
    LogToolCommand("cb_about");
    ShowAboutDialog();
}
