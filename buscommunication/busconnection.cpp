// busconnection.cpp — the current session and its thread: connecting, disconnecting, cancelling scans, reconnecting.
#include "buscommunication/busconnection.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "buscommunication/connectiondefaults.h"
#include "buscommunication/requestqueue.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "common/uitimer.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/moduledata.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"

namespace {

// The pause before the next connect after a lost link, counted from the start of the attempt
// that failed: the first after the loss, then doubled with every failed attempt up to the
// longest, so a link that comes back is found within that and one that stays away is tried
// at most that often.
constexpr std::int64_t kFirstReconnectMs = 500;
constexpr std::int64_t kLongestReconnectMs = 2000;
// How often a cancel or a disconnect looks at a state that keeps changing under it.
constexpr int kCancelLooks = 3;
constexpr int kDisconnectLooks = 8;

// While this thread waits for the session thread, the mailboxes that only the user-interface
// thread drains are closed: the session thread drops what it would push there instead of waiting
// for room that nobody makes, so every wait ends as soon as the session thread moves on.
class DrainedMailboxesClosed {
public:
    DrainedMailboxesClosed() { SetClosed(true); }
    ~DrainedMailboxesClosed() { SetClosed(false); }
    DrainedMailboxesClosed(const DrainedMailboxesClosed&) = delete;
    DrainedMailboxesClosed& operator=(const DrainedMailboxesClosed&) = delete;

private:
    static void SetClosed(bool closed)
    {
        BusMoniMailbox.SetClosed(closed);
        AwakeMailbox.SetClosed(closed);
        ErrorMailbox.SetClosed(closed);
    }
};

std::mutex connectionMutex;   // guards the session pointer, its thread's end flag and the factory
std::shared_ptr<SessionBase> currentSession;
SessionFactory sessionFactory;
std::atomic<std::uint32_t> connectionOptions{0};

// Owned by the user-interface thread: made by ConnectBus, joined by DisconnectBus.
std::thread sessionThread;
std::shared_ptr<std::atomic<bool>> sessionThreadDone;
// Owned by the user-interface thread: connects that failed since the link was last up.
int failedReconnects = 0;

void SessionThreadEntry(std::shared_ptr<SessionBase> session, std::shared_ptr<std::atomic<bool>> done)
{
    // Stores of this thread into a full table are refused, never waited for: nobody else
    // empties the queue. Its error posts never wait on the user-interface thread either.
    RequestQueue::MarkNonBlockingThread(true);
    MarkPostsNonBlocking(true);
    session->ListenToRequestQueue(true);
    session->Run();
    session->ListenToRequestQueue(false);
    done->store(true);
    session->NotifyStateWaiters();
}

bool ThreadRuns()
{
    std::lock_guard lock(connectionMutex);
    return sessionThreadDone && !sessionThreadDone->load();
}

// One step of a disconnect: a scan or a connect is cleared first, an online or lost session is
// stopped, and a stopping one is waited for.
void DriveTowardsStopped(SessionBase& session)
{
    using namespace SessionState;
    const std::uint32_t state = session.GetState();
    if (state & kStopped)
        return;
    if (state & kStop) {
        session.WaitForState(kStopped, {});
    } else if (state == kOnline || state == kConnectionLost) {
        if (session.ChangeState(state, kStop))
            session.WaitForState(kStopped, {});
    } else if (session.ChangeState(state, kClearQueues)) {
        session.WaitForState(kOnline | kConnectionLost | kStopped, {});
    }
}

void ReconnectTimerFired(void*)
{
    ReconnectTimerCallback();
}

// The pause the lost session's report asks for; the first after a link that was up counts as
// a failed attempt of its own.
std::int64_t ReconnectPauseMs(const AwakeEvent& lost)
{
    const bool wasUp = lost.value != 0;
    if (wasUp)
        failedReconnects = 0;
    const std::int64_t interval = std::min(kFirstReconnectMs << std::min(failedReconnects, 2), kLongestReconnectMs);
    ++failedReconnects;
    return wasUp ? interval : std::max<std::int64_t>(0, interval - EventNumber(lost));
}

// Every module of the project that answered since the connection was made, added to `seen`.
void AddPresentModules(AllModuleData& model, std::vector<SeenModule>& seen)
{
    auto lock = model.Lock();
    std::array<std::uint8_t, kLastSegmentId - kFirstSegmentId + 1> segments{};
    const int segmentCount = GetSegmentIds(model, 0, segments);
    for (int s = 0; s < segmentCount; ++s) {
        std::array<std::uint8_t, kModuleSlotCount> modules{};
        const int count = GetModuleIds(model, segments[s], ModuleFlag::kPresent, 0, modules);
        for (int m = 0; m < count; ++m)
            seen.push_back({segments[s], modules[m]});
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
}

// Makes the session and starts its thread, unless a connected one exists; a reconnection
// hands the new session what the lost one had seen and learnt of the link.
void StartSession(std::vector<SeenModule>* seenBefore, const SessionBase* lost)
{
    // A session whose thread still runs is connected, connecting or ending: its thread is
    // joined only by DisconnectBus, and a second thread cannot take its place meanwhile.
    if (CurrentSession() && ThreadRuns()) {
        FILE_LOG->info("ConnectBus refused: a session is still running");
        return;
    }
    if (sessionThread.joinable())
        sessionThread.join();   // it ended by itself
    SessionFactory factory;
    {
        std::lock_guard lock(connectionMutex);
        factory = sessionFactory;
    }
    std::shared_ptr<SessionBase> session = factory ? factory() : MakeSessionFromDefaults();
    if (!session)
        return;
    if (seenBefore)
        session->SetReconnection(std::move(*seenBefore));
    if (lost)
        session->CarryOverLink(*lost);
    SetBusConnectedQuery(&IsConnected);
    AllModuleData& model = LiveModel();
    {
        auto lock = model.Lock();
        model.FlagsUnlocked() &= ~(ModelFlag::kSearch | ModelFlag::kStampOnly | ModelFlag::kReadScenes);
        model.FlagsUnlocked() |= connectionOptions.load();
    }
    Ui().RebuildProjectTree();
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(connectionMutex);
        currentSession = session;
        sessionThreadDone = done;
    }
    FILE_LOG->info("ConnectBus");
    sessionThread = std::thread(SessionThreadEntry, session, done);
}

// Brings the session thread to its end and forgets the session. Each step changes only the state
// it saw: a session thread that is ending by itself (a lost link stops it) must not be sent back
// into a state nobody drives any more.
void StopSessionThread(SessionBase& session)
{
    const DrainedMailboxesClosed closed;
    // Each step changes only the state it saw: a session thread that is ending by itself
    // (a lost link stops it) must not be sent back into a state nobody drives any more. A state
    // that changed under a step (the thread moved on from its start or its connect) is looked
    // at again, so the thread is never joined while it still runs on.
    for (int look = 0; look < kDisconnectLooks && ThreadRuns(); ++look)
        DriveTowardsStopped(session);
    if (sessionThread.joinable())
        sessionThread.join();
    std::lock_guard lock(connectionMutex);
    currentSession.reset();
    sessionThreadDone.reset();
}

}  // namespace

void SetSessionFactory(SessionFactory factory)
{
    std::lock_guard lock(connectionMutex);
    sessionFactory = std::move(factory);
}

void RemoveReconnectTimer()
{
    if (!IsUserInterfaceThread())
        return;
    CancelUiTimeout(ReconnectTimerFired, nullptr);
}

bool HandleSessionAwakeEvent(const AwakeEvent& event)
{
    if (event.code != AwakeCode::kArmReconnectTimer)
        return false;
    // The loss may be old news: a disconnect in the meantime leaves nothing to reconnect.
    if (CurrentSession() && !IsConnected()) {
        // A loss reported twice arms one timer.
        CancelUiTimeout(ReconnectTimerFired, nullptr);
        ArmUiTimeout(static_cast<double>(ReconnectPauseMs(event)) / 1000.0, ReconnectTimerFired, nullptr);
    }
    return true;
}

std::shared_ptr<SessionBase> CurrentSession()
{
    std::lock_guard lock(connectionMutex);
    return currentSession;
}

void SetConnectionOptionWord(std::uint32_t options)
{
    connectionOptions = options;
}

std::uint32_t ConnectionOptionWord()
{
    return connectionOptions.load();
}

void ConnectBus()
{
    failedReconnects = 0;
    StartSession(nullptr, nullptr);
}

void DisconnectBus()
{
    RemoveReconnectTimer();
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session)
        return;
    FILE_LOG->info("DisconnectBus");
    StopSessionThread(*session);
    session->NotifyStateWaiters();
    Ui().EnableBusMenuEntries(true);
}

void CancelBusScan()
{
    using namespace SessionState;
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session || !ThreadRuns())
        return;
    // Only the state seen is changed: a session that is losing its link or stopping ends as it
    // is. A scan that moved on to its next state meanwhile is caught at the next look.
    for (int look = 0; look < kCancelLooks; ++look) {
        const std::uint32_t state = session->GetState();
        if (state & (kConnectionLost | kStop | kStopped))
            return;
        bool changed = false;
        {
            const DrainedMailboxesClosed closed;
            changed = session->ChangeState(state, kClearQueues);
            if (changed)
                WaitForState(kOnline | kConnectionLost | kStopped);
        }
        if (changed) {
            Ui().EnableScanMenuEntries();
            return;
        }
    }
}

void ReconnectTimerCallback()
{
    CancelBusScan();
    std::shared_ptr<SessionBase> session = CurrentSession();
    if (session && !session->IsConnected()) {
        CancelBusScan();
        DisconnectBus();
        // The project keeps what was read. The new connection searches nothing, but checks
        // again every module seen before the loss, and those a lost reconnection had not
        // checked yet.
        std::vector<SeenModule> seen = session->ModulesLeftToCheck();
        AddPresentModules(LiveModel(), seen);
        ResetBusState(LiveModel(), true);
        connectionOptions = 0;
        StartSession(&seen, session.get());
        session = CurrentSession();
        if (!session || !ThreadRuns() || !session->IsConnected())
            return;   // a new loss arms the timer again
    }
    RemoveReconnectTimer();
}

void ResetRunningSessionTiming()
{
    if (const std::shared_ptr<SessionBase> session = CurrentSession(); session && ThreadRuns())
        session->ResetTiming();
}

bool IsConnected()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session && ThreadRuns() && session->IsConnected();
}

void WaitForState(std::uint32_t mask)
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session)
        return;
    // A session thread that has ended changes no state any more: the wait ends with it.
    session->WaitForState(mask, [held = session.get()] { return CurrentSession().get() == held && ThreadRuns(); });
}

void UseOwnIdAsInterface()
{
    if (const std::shared_ptr<SessionBase> session = CurrentSession())
        session->SetInterfaceId(Settings().vekPlusId.load());
}

int GetInterfaceId()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session || !IsConnected())
        return 0;
    return session->InterfaceId();
}

std::optional<ModuleIdentity> GetInterfaceIdentity()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session || !IsConnected())
        return std::nullopt;
    return session->InterfaceIdentity();
}

bool IsModuleReadRunning()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session && ThreadRuns() && session->GetState() == SessionState::kModuleRead;
}

bool StartModuleRead(int segment, int module, int selector)
{
    if (!IsConnected())
        return false;
    AllModuleData& model = LiveModel();
    constexpr std::uint32_t kReadFlags = ModuleFlag::kInStep | ModuleFlag::kWriteComplete | ModuleFlag::kWriting |
                                         ModuleFlag::kHasItemsToWrite | ModuleFlag::kMissedIdentityRequest |
                                         ModuleFlag::kReadComplete | ModuleFlag::kItemsLeft |
                                         ModuleFlag::kFullReadRequested | ModuleFlag::kReadPassRunning |
                                         ModuleFlag::kDeviceFailed | ModuleFlag::kRequestFailed | ModuleFlag::kDiffers |
                                         ModuleFlag::kFirmwareChecked;
    MarkForRead(model, segment, module, selector != 0);
    ClearModuleFlags(model, segment, module, kReadFlags);
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (session && session->GetState() == SessionState::kModuleRead) {
        // Name and comment are read anew, even where the project file brought them.
        constexpr int kFirstNameItem = 220;
        constexpr int kLastNameItem = 223;
        ClearItemStatusBits(model, segment, module, kFirstNameItem, ItemStatus::kFromFile, kLastNameItem);
        MarkModuleChanged(model, segment, module);
        return true;
    }
    StartReadScan();
    MarkModuleChanged(model, segment, module);
    return false;
}

void StartReadScan()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    if (!session || !IsConnected())
        return;
    const std::uint32_t state = session->GetState();
    if (state != SessionState::kOnline && state != SessionState::kModuleRead)
        return;
    const bool anySegment = GetSegmentIdsLocked(LiveModel(), 0) > 0;
    session->SetState(anySegment ? SessionState::kModuleRead : SessionState::kSegmentBroadcast);
    Ui().EnableBusMenuEntries(false);
}
