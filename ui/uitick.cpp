// uitick.cpp — the tick's work on the main window: only here do the bus threads' results reach the widgets.
#include "database/moduleflags.h"
#include "ui/uitick.h"

#include <memory>
#include <utility>

#include <fmt/format.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/linktrouble.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sessionstate.h"
#include "common/langformat.h"
#include "common/mailboxes.h"
#include "common/searchpreset.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "common/uithread.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/search/projectsearch.h"
#include "kivelements/kivbusywindow.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/uitexts.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "protocol/monitorrecord.h"
#include "ui/services/awakeevents.h"
#include "ui/kit/identifyblink.h"
#include "ui/kit/linepreview.h"
#include "ui/services/longjob.h"
#include "ui/dialogs/globalstepconfig.h"
#include "ui/buscommands.h"
#include "ui/menuentries.h"
#include "ui/services/mainwindowdoors.h"
#include "ui/services/messages.h"
#include "ui/toolcommands.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/monitorrecording.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreeheader.h"
#include "ui/dialogs/searchresults.h"
#include "ui/services/toolwindows.h"
#include "ui/services/treerebuild.h"
#include "ui/trafficline.h"

namespace {

// The ends of a read the tick takes: the whole read, or only the dimming-step survey.
constexpr std::uint32_t kReadEnded = ModelFlag::kStepKnown | ModelFlag::kStepQuery | ModelFlag::kReadFinished |
                                     ModelFlag::kStampOnly;
constexpr std::uint32_t kStepPassEnded = ModelFlag::kStepKnown | ModelFlag::kStepQuery;

bool unknownTargetsToList = false;
std::uint32_t previousTelegramCount = 0;

constexpr Fl_Color kOffColor = FL_BACKGROUND_COLOR;
constexpr Fl_Color kLostColor = 88;
constexpr Fl_Color kOnlineColor = 63;
constexpr Fl_Color kBusyColor = 95;

// After a read that left commands aimed at unknown modules: they are listed on the first result
// page, which stays behind the page in front. The search looks at every module, so it runs as a
// long job; false (nothing started) while another job runs.
bool ListUnknownTargets(const MainWindowDoors& main)
{
    if (LongJobRunning())
        return false;
    main.SearchPanel()->PreparePage(0, LangText(Text::kMissingTargets), false);
    SearchCriteria criteria;
    criteria.kind = SearchKind::kMissingTarget;
    criteria.flags = SearchFlag::kKeys | SearchFlag::kThresholds;
    criteria.filterSegment = -1;
    criteria.filterModule = -1;
    return StartLongJob(
        Text::kSearchingTheProject,
        [criteria](JobProgress& progress) {
            SearchProject(LiveModel(), criteria, &progress);
            return true;
        },
        nullptr);
}

void ShowSegmentCount(const StatusStrip& strip, AllModuleData& model)
{
    const int segments = GetSegmentIds(model, 0);
    const int counted = GetSegmentIds(model, SegmentFlag::kAnswered);
    strip.segmentLine->value(fmt::format("{}/{} {}", counted, segments, LangText(Text::kSegments)).c_str());
}

void ShowStatistics(const StatusStrip& strip, SessionBase& session)
{
    const SessionStatistics stats = session.Statistics();
    const std::uint32_t count = stats.receivedCount;
    strip.onlineButton->AddTrafficSample(static_cast<int>(count - previousTelegramCount));
    previousTelegramCount = count;
    // While the program tries to reach a lost link again, the line counts its attempts.
    const int attempt = session.IsConnected() ? 0 : ReconnectAttempts();
    const std::string line = attempt > 0 ? fmt::format("{} {}", LangText(Text::kReconnectingAttempt), attempt) : TrafficLine(stats);
    strip.trafficLine->value(line.c_str());
}

// Without a session there is nothing to count: the last session's figures go.
void ClearStatistics(const StatusStrip& strip)
{
    previousTelegramCount = 0;
    if (strip.trafficLine->size() > 0)
        strip.trafficLine->value("");
}

Fl_Color OnlineColor(SessionBase* session)
{
    if (session == nullptr)
        return kOffColor;
    if (!session->IsConnected())
        return kLostColor;
    const std::uint32_t state = session->GetState();
    const bool busy = !GlobalRequestQueue().IsEmpty() || SendRequestMailbox.Count() > 0 ||
                      state == SessionState::kModuleRead || state == SessionState::kSearchSegmentModules ||
                      state == SessionState::kModuleBroadcast || state == SessionState::kSegmentBroadcast;
    return busy ? kBusyColor : kOnlineColor;
}

// The online button draws from what it is given here, never from the model itself: the traffic
// spread over the segments being read, programmed or searched.
void ShowBusLoad(const StatusStrip& strip, bool connected)
{
    const int busySegments = connected ? CountBusySegments(LiveModel()) : 0;
    strip.onlineButton->ShowBusState(connected, busySegments);
}

void UpdateBusMenu(Fl_Menu_Bar& menu, bool connected, int anyModules)
{
    SetMenuEntryActive(menu, MainWindowCommands::cb_connect, 0, !connected);
    const std::pair<MenuCommand*, long> online[] = {
        {MainWindowCommands::cb_searchModules, 1}, {MainWindowCommands::cb_searchModules, 0}, {MainWindowCommands::cb_disconnect, 0},
        {MainWindowCommands::cb_command, 0}, {MainWindowCommands::cb_status, 0}, {MainWindowCommands::cb_statusAnalog, 0},
        {MainWindowCommands::cb_setBusTime, 0}};
    for (const auto& [callback, number] : online)
        SetMenuEntryActive(menu, callback, number, connected);
    for (MenuCommand* callback : {MainWindowCommands::cb_readModules, MainWindowCommands::cb_readLightScenes})
        if (!connected || anyModules != -1)
            SetMenuEntryActive(menu, callback, 0, connected && anyModules == 1);
    SetMenuEntryActive(menu, MainWindowCommands::cb_50_200steps, 0, connected && LiveModel().GetFlags(ModelFlag::kStampOnly) == 0);
}

void ShowOnlineColor(const StatusStrip& strip, Fl_Color color)
{
    if (color == strip.onlineButton->color())
        return;
    strip.onlineButton->color(color);
    // Every colour has its word, so a failed attempt never leaves "busy" standing.
    const int text = color == kLostColor ? Text::kError : color == kBusyColor ? Text::kBusy : color == kOnlineColor ? Text::kOnline : Text::kOffline;
    strip.stateWord->copy_label(LangText(text).c_str());
    strip.onlineButton->redraw();
}

void ReactToModelFlags(MainWindowDoors& main)
{
    AllModuleData& model = LiveModel();
    const std::uint32_t flags = model.GetFlags(ModelFlag::kReadEndBits | ModelFlag::kGlobalStep);
    const std::uint32_t ended = flags & kReadEnded;
    if (ended == kReadEnded || ended == kStepPassEnded) {
        model.ClearFlags(kStepPassEnded);
        if ((flags & ModelFlag::kGlobalStep) != 0) {
            model.ClearFlags(ModelFlag::kGlobalStep);
            OpenGlobalStepConfig();
        } else if ((flags & ModelFlag::kStampOnly) == 0) {
            AwakeEvent event;
            event.code = AwakeCode::kInformation;
            event.argument = {1578 & 0xff, 1578 >> 8, 0, 0};
            if (PostMustNotBlock())
                AwakeMailbox.TryPush(event);
            else
                AwakeMailbox.Push(event);
        }
    }
    if (model.GetFlags(ModelFlag::kReadFinished) != 0) {
        model.ClearFlags(ModelFlag::kReadEndBits);
        model.SetFlags(ModelFlag::kUnsaved);
        main.SetModifiedMark(true);
        EnableBusMenuEntries(true);
        ModuleArea()->refreshAllTabs(-1, -1);
        ClearAllPgNewData();
        RefreshOpenPoolWindows(-1, -1);
        if (model.GetFlags(ModelFlag::kUnknownTargets) != 0)
            unknownTargetsToList = true;
    }
    if (unknownTargetsToList)
        unknownTargetsToList = !ListUnknownTargets(main);
}

void DrainErrors(Messages& messages)
{
    for (;;) {
        std::unique_ptr<ErrorMessage> message;
        if (!ErrorMailbox.TryPop(message) || message == nullptr)
            return;
        const std::string text = message->FormatText(false);
        if (text.empty())
            return;
        messages.AddMessage(text);
        messages.redraw();
    }
}

void TakeMonitorRecord(const MonitorRecord& record)
{
    FeedMainBusMonitor(record);
    if (LiveMonitorRecording().live)
        AppendToRecording(record);
}

void DrainMonitor()
{
    // Only this thread takes records out, so what is queued now was queued before every record
    // counted as dropped so far: the line that counts them follows these.
    int queuedBefore = BusMoniMailbox.Count();
    const std::uint64_t dropped = BusMoniMailbox.TakeDropped();
    MonitorRecord record;
    for (; queuedBefore > 0 && BusMoniMailbox.TryPop(record); --queuedBefore)
        TakeMonitorRecord(record);
    if (dropped > 0)
        FeedMainBusMonitorDrops(dropped);
    while (BusMoniMailbox.TryPop(record))
        TakeMonitorRecord(record);
}

// The project tree's rows for what changed, or all of them when a rebuild was asked for;
// whether the project holds modules (-1 when the tick did not look).
int RefreshTreeRows(MainWindowDoors& main)
{
    ProjectTree& tree = *main.Tree();
    AllModuleData& model = LiveModel();
    const bool rebuild = TreeRebuildRequested();
    std::vector<int> openKeys;
    if (rebuild)
        openKeys = tree.PrepareRebuild();
    ClearTreeRebuildRequest();
    if (model.TakeFlags(ModelFlag::kChanged) == 0 && !rebuild)
        return -1;
    if (model.GetFlags(ModelFlag::kUnsaved) != 0)
        main.SetModifiedMark(true);
    ShowSegmentCount(main.Strip(), model);
    return tree.RefreshRows(rebuild, openKeys);
}

}  // namespace

void RefreshMainWindow()
{
    MainWindowDoors* main = MainDoors();
    if (main == nullptr || !IsUserInterfaceThread())
        return;
    ProjectTree& tree = *main->Tree();
    // A job that replaces the whole project leaves the tree as it is: its end builds it once.
    const int anyModules = LongJobHoldsTree() ? -1 : RefreshTreeRows(*main);
    const StatusStrip strip = main->Strip();

    if (tree.headerBar != nullptr)
        tree.headerBar->redraw();
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (session != nullptr)
        ShowStatistics(strip, *session);
    else
        ClearStatistics(strip);
    const bool connected = session != nullptr && session->IsConnected();
    UpdateBusMenu(*main->MenuBar(), connected, anyModules);
    ShowBusLoad(strip, connected);
    ShowOnlineColor(strip, OnlineColor(session.get()));
    ReactToModelFlags(*main);
    DrainErrors(*main->MessagesPanel());
    DrainMonitor();
    // Read-out progress moves only with bus traffic: offline a quiet tick leaves the tree alone.
    if (Settings().projectTreeShowProgress && session != nullptr)
        tree.redraw();
    if (tree.preview != nullptr)
        tree.preview->redraw();
    if (ProgramUpdateThreadExists())
        RefreshIntervalWindows(ProgramUpdateThread());
    ProcessAwakeEvent();
}

void OnUiTimer(void* data)
{
    RefreshMainWindow();
    IdentifyBlinkTick();
    BusyWindowTick();
    LongJobTick();
    Fl::repeat_timeout(0.1, OnUiTimer, data);
}
