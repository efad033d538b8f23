// buscommands.cpp — the bus commands of the main window: they set the flags and states the bus threads work from.
#include "ui/buscommands.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/readbuilders.h"
#include "buscommunication/sessionstate.h"
#include "common/langformat.h"
#include "database/allmoduledata.h"
#include "ui/connectdialog.h"
#include "ui/moduledialogs.h"

namespace {

constexpr double kAdapterRefreshDelay = 0.05;
constexpr int kPlaceholderCoupler = 255;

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
    Fl::screen_work_area(sx, sy, sw, sh, mainWindow ? mainWindow->x() + mainWindow->w() / 2 : 0,
                         mainWindow ? mainWindow->y() + mainWindow->h() / 2 : 0);
    x = std::clamp(x, sx, std::max(sx, sx + sw - dialog.w()));
    y = std::clamp(y, sy, std::max(sy, sy + sh - dialog.h()));
    dialog.position(x, y);
}

// The read scan of the whole project, joined when one runs already.
void StartReadScan()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session || !IsConnected())
        return;
    const std::uint32_t state = session->GetState();
    if (state != SessionState::kOnline && state != SessionState::kModuleRead)
        return;
    const bool noSegment = LiveModel().GetSegmentIdsLocked(0) == 0;
    session->SetState(noSegment ? SessionState::kSegmentBroadcast : SessionState::kModuleRead);
}

}  // namespace

void OpenConnectDialog(const Fl_Window* mainWindow)
{
    if (IsConnected())
        return;
    DisconnectFromBus();
    const bool first = ConnectDialog() == nullptr;
    Connect& dialog = MakeConnectDialog(LangText(1646).c_str(), 0, 0);
    if (first)
        PlaceOnScreen(dialog, mainWindow);
    dialog.set_modal();
    dialog.show();
    Fl::add_timeout(kAdapterRefreshDelay, RefreshAdaptersOnce, &dialog);
}

void DisconnectFromBus()
{
    CancelBusScan();
    DisconnectBus();
    LiveModel().ResetBusState(true);
    CurrentConnectionDisplay().ShowOffline();
}

void SearchModules(bool allSegments, const Fl_Window* mainWindow)
{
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
    model.ClearFlags(ModelFlag::kSearch | ModelFlag::kStampOnly | ModelFlag::kReadScenes);
    model.SetFlags(options);
    const bool noSegment = model.GetSegmentIdsLocked(0) == 0;
    session->SetState(noSegment || allSegments ? SessionState::kSegmentBroadcast : SessionState::kModuleBroadcast);
}

void ReadAllModules(const Fl_Window* mainWindow)
{
    if (!IsConnected()) {
        OpenConnectDialog(mainWindow);
        return;
    }
    LiveModel().MarkForRead(-1, -1, true);
    StartReadScan();
}

void ReadAllLightScenes(const Fl_Window* mainWindow)
{
    if (!IsConnected()) {
        OpenConnectDialog(mainWindow);
        return;
    }
    LiveModel().MarkLightScenesForRead(-1, -1);
    SendStartLightScene(-1, -1);
}

void CancelBusJob()
{
    CancelBusScan();
    AllModuleData& model = LiveModel();
    model.ClearFlags(ModelFlag::kStepQuery | ModelFlag::kStepKnown);
    model.ResetBusState(false);
}

void AddSegmentToProject()
{
    std::uint8_t segment = 0;
    std::string name;
    std::string comment;
    if (!AddSegmentDialog(segment, name, comment))
        return;
    AllModuleData& model = LiveModel();
    model.CreateSegment(segment, kPlaceholderCoupler);
    model.SetModuleName(segment, kPlaceholderCoupler, name);
    model.SetModuleComment(segment, kPlaceholderCoupler, comment);
    model.MarkModuleChanged(segment, -1);
}
