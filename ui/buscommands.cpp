// buscommands.cpp — the bus commands of the main window: they set the flags and states the bus threads work from.
#include "ui/buscommands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/readbuilders.h"
#include "buscommunication/sessionstate.h"
#include "common/langformat.h"
#include "common/logging.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/dialogs/moduledialogs.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/uitexts.h"

namespace {

// Turns the main window's menu and button commands into work for the bus. A callback logs its name
// and, where the connection display may change, installs the main window's display before it calls
// the free function that does the work. Those functions act on the shared session and the live
// model, mostly by setting marks and states that the bus threads then follow. Searching and
// reading need a connection; without one they open the connect dialog and start nothing.
void LogCommand(const char* name)
{
    FILE_LOG->info("{}", name);
    // Flushed before the command runs, so the name is in the log even if the command never
    // returns.
    FILE_LOG->flush();
}

constexpr double kAdapterRefreshDelay = 0.05;
constexpr Fl_Color kConnectingColor = 95;

// Runs the refresh button's own callback, so the list is filled the same way as by a click. The
// data is a bare pointer: the dialog must still exist when the timeout fires.
void RefreshAdaptersOnce(void* data)
{
    auto* dialog = static_cast<Connect*>(data);
    dialog->refreshButton->do_callback(dialog->refreshButton, dialog->refreshButton->user_data());
}

// The dialog's place at the main window's centre, moved fully onto the main window's screen:
// a low main window would otherwise put its top above the screen.
void PlaceOnScreen(Connect& dialog, const Fl_Window* mainWindow)
{
    int x = 0;
    int y = 0;
    if (mainWindow) {
        x = mainWindow->x() + mainWindow->w() / 2 - 235;
        y = mainWindow->h() / 2 - 385;
    }
    int sx = 0;
    int sy = 0;
    int sw = 0;
    int sh = 0;
    // The screen is the one that holds the main window's centre; without a main window it is the
    // one at point 0, 0.
    Fl::screen_work_area(sx, sy, sw, sh, mainWindow ? mainWindow->x() + mainWindow->w() / 2 : 0,
                         mainWindow ? mainWindow->y() + mainWindow->h() / 2 : 0);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With sx 0 and sw 1000, a dialog 400 wide may lie from 0 to 600; one 1200 wide gets
    // 0 for both bounds and starts at the screen's left edge.
    x = std::clamp(x, sx, std::max(sx, sx + sw - dialog.w()));
    y = std::clamp(y, sy, std::max(sy, sy + sh - dialog.h()));
    dialog.position(x, y);
}

// The online button and the state word of the main window's strip tell the connection's state.
class MainWindowDisplay : public ConnectionDisplay {
public:
    void ShowConnecting(bool lan, const std::string& tooltip) override
    {
        const MainWindowDoors* main = MainDoors();
        if (!main)
            return;
        const StatusStrip strip = main->Strip();
        // The online pictures are the light members in both themes.
        strip.onlineButton->image(ThemedIconTable()[2 * (lan ? kIconNetwork : kIconUsb) + 1]);
        strip.onlineButton->color(kConnectingColor);
        strip.stateWord->copy_label(LangText(Text::kBusy).c_str());
        strip.onlineButton->copy_tooltip(tooltip.c_str());
        strip.onlineButton->redraw();
    }
    void ShowOffline() override
    {
        const MainWindowDoors* main = MainDoors();
        if (!main)
            return;
        const StatusStrip strip = main->Strip();
        // cb_indicator recognises the offline state by this same picture, so the two places must
        // use the same icon.
        strip.onlineButton->image(GetThemedIcon(kIconOffline));
        strip.onlineButton->color(FL_BACKGROUND_COLOR);
        strip.stateWord->copy_label(LangText(Text::kOffline).c_str());
        strip.onlineButton->copy_tooltip(OfflineButtonTooltip().c_str());
        strip.onlineButton->redraw();
    }
};

// The commands show the connection on the main window unless another display is installed.
void UseMainWindowDisplay()
{
    // Static because the installed display is kept by address and must outlive this call. Without
    // a main window nothing is installed, and the next command tries again.
    static MainWindowDisplay display;
    if (!HasConnectionDisplay() && MainDoors())
        SetConnectionDisplay(&display);
}

}  // namespace

void MainWindowCommands::cb_connect(Fl_Widget*, void*)
{
    LogCommand("cb_connect");
    UseMainWindowDisplay();
    OpenConnectDialog(MainWindowWidget());
}

void MainWindowCommands::cb_disconnect(Fl_Widget*, void*)
{
    LogCommand("cb_disconnect");
    UseMainWindowDisplay();
    DisconnectFromBus();
}

void MainWindowCommands::cb_indicator(Fl_Widget* widget, void* data)
{
    LogCommand("cb_indicator");
    const MainWindowDoors* main = MainDoors();
    // The picture on the button decides, not the connection itself: while a connection is being
    // made the button already shows another picture, so a click then breaks it off. No main window
    // counts as offline.
    const bool offline = !main || main->Strip().onlineButton->image() == GetThemedIcon(kIconOffline);
    if (offline)
        cb_connect(widget, data);
    else
        cb_disconnect(widget, data);
}

void MainWindowCommands::cb_searchModules(Fl_Widget*, void* data)
{
    LogCommand("cb_searchModules");
    UseMainWindowDisplay();
    SearchModules(reinterpret_cast<std::intptr_t>(data) != 0, MainWindowWidget());
}

void MainWindowCommands::cb_readModules(Fl_Widget*, void*)
{
    LogCommand("cb_readModules");
    UseMainWindowDisplay();
    ReadAllModules(MainWindowWidget());
}

void MainWindowCommands::cb_readLightScenes(Fl_Widget*, void*)
{
    LogCommand("cb_readLightScenes");
    UseMainWindowDisplay();
    ReadAllLightScenes(MainWindowWidget());
}

void MainWindowCommands::cb_cancel(Fl_Widget*, void*)
{
    LogCommand("cb_cancel");
    CancelBusJob();
}

void MainWindowCommands::cb_addSegment(Fl_Widget*, void*)
{
    LogCommand("cb_addSegment");
    AddSegmentToProject();
}

void EnableBusMenuEntries(bool on)
{
    Fl_Menu_Bar* menu = MainMenuBar();
    if (menu == nullptr)
        return;
    for (Fl_Callback* callback : {MainWindowCommands::cb_searchModules, MainWindowCommands::cb_readModules}) {
        // The entry is looked up by its callback, so its translated text does not matter; the
        // first match is taken, and a menu without the entry is passed over.
        const int index = menu->find_index(callback);
        if (index < 0)
            continue;
        // mode() replaces the whole flag word, so the inactive bit is masked into or out of the
        // present one.
        if (on)
            menu->mode(index, menu->mode(index) & ~FL_MENU_INACTIVE);
        else
            menu->mode(index, menu->mode(index) | FL_MENU_INACTIVE);
    }
}

void OpenConnectDialog(const Fl_Window* mainWindow)
{
    if (IsConnected())
        return;
    // Not being connected does not mean that nothing is left of an earlier attempt: scan, session
    // and bus state are cleared before a new one begins.
    DisconnectFromBus();
    // Has to be asked before the dialog is made, for afterwards it exists. Later openings leave
    // the dialog where it is.
    const bool first = ConnectDialog() == nullptr;
    Connect& dialog = MakeConnectDialog(LangText(Text::kConnectToBus).c_str(), 0, 0);
    if (first)
        PlaceOnScreen(dialog, mainWindow);
    // An adapter an earlier opening listed may be gone: the list shows only what the refresh finds.
    dialog.adapters->clear();
    dialog.set_modal();
    dialog.show();
    Fl::add_timeout(kAdapterRefreshDelay, RefreshAdaptersOnce, &dialog);
}

void DisconnectFromBus()
{
    CancelBusScan();
    DisconnectBus();
    // The true goes with a connection that has ended; CancelBusJob passes false, as it leaves the
    // connection open.
    ResetBusState(LiveModel(), true);
    CurrentConnectionDisplay().ShowOffline();
}

void SearchModules(bool allSegments, const Fl_Window* mainWindow)
{
    // The local shared_ptr keeps this session alive up to SetState below, even if another becomes
    // the current one meanwhile.
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session || !IsConnected()) {
        OpenConnectDialog(mainWindow);
        return;
    }
    if (session->GetState() != SessionState::kOnline)
        return;   // a scan or a clearing still runs
    const std::uint32_t options = (ConnectionOptionWord() | ModelFlag::kSearch) & ~ModelFlag::kStampOnly;
    SetConnectionOptionWord(options);
    AllModuleData& model = LiveModel();
    // Marks left by an earlier job go first, so that a stamp-only mark cannot limit this search; a
    // scene mark comes back only if the option word holds it.
    model.ClearFlags(ModelFlag::kSearch | ModelFlag::kStampOnly | ModelFlag::kReadScenes);
    model.SetFlags(options);
    // Without a known segment there is nothing a module broadcast could ask, so the segment
    // broadcast is used even when allSegments is false. The state is set last because the bus
    // threads work from it and must find the flags ready.
    const bool noSegment = GetSegmentIdsLocked(model, 0) == 0;
    session->SetState(noSegment || allSegments ? SessionState::kSegmentBroadcast : SessionState::kModuleBroadcast);
}

void ReadAllModules(const Fl_Window* mainWindow)
{
    if (!IsConnected()) {
        OpenConnectDialog(mainWindow);
        return;
    }
    // The marks tell the scan what to read, so they are set before it starts; -1 for segment and
    // module stands for all of them.
    MarkForRead(LiveModel(), -1, -1, true);
    StartReadScan();
}

void ReadAllLightScenes(const Fl_Window* mainWindow)
{
    if (!IsConnected()) {
        OpenConnectDialog(mainWindow);
        return;
    }
    MarkLightScenesForRead(LiveModel(), -1, -1);
    SendStartLightScene(-1, -1);
}

void CancelBusJob()
{
    CancelBusScan();
    AllModuleData& model = LiveModel();
    model.ClearFlags(ModelFlag::kStepQuery | ModelFlag::kStepKnown);
    ResetBusState(model, false);
}

void AddSegmentToProject()
{
    std::uint8_t segment = 0;
    std::string name;
    std::string comment;
    if (!AddSegmentDialog(segment, name, comment))
        return;
    AllModuleData& model = LiveModel();
    // Name and comment are stored on the placeholder module, so the segment with that module has
    // to exist first.
    model.CreateSegment(segment, kPlaceholderId);
    SetModuleName(model, segment, kPlaceholderId, name);
    SetModuleComment(model, segment, kPlaceholderId, comment);
    MarkModuleChanged(model, segment, -1);
    // A user's edit of the project, unlike what a bus read brings in: it waits to be saved.
    model.SetFlags(ModelFlag::kUnsaved);
}

std::string OfflineButtonTooltip()
{
    const std::string entry = LangText(Text::kKIVBusConnect);
    // Keeps what follows the last slash of the menu path: "Bus/Connect" gives "Connect". Without a
    // slash rfind returns npos, npos + 1 wraps to 0, and the whole text is kept.
    return entry.substr(entry.rfind('/') + 1);
}
