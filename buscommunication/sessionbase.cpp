// sessionbase.cpp — the session's state word, the session thread's state machine and its wait for work.
#include "buscommunication/sessionbase.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <ctime>

#include "buscommunication/busconnection.h"
#include "buscommunication/couplerrecording.h"
#include "buscommunication/linktrouble.h"
#include "buscommunication/ownstampwrites.h"
#include "buscommunication/programmingbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "platform/localtime.h"
#include "protocol/sendrequestkind.h"

// A wake-up the session thread polls beside its device. Shared, so a request-queue store that
// raced with the end of the session still finds it alive.
class WakeSignal {
public:
    WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakeSignal()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Raise()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
    }
    void Drain()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
    }
    int Fd() const { return fd_; }

private:
    int fd_;
};

namespace {

constexpr std::int64_t kStateWaitMs = 20000;
// With a clock of its own (tests) a state wait looks at that clock this often.
constexpr std::int64_t kForeignClockSliceMs = 20;
// Per-segment tables: a table without work is left after this much, so the next gets its turn.
constexpr int kNextTableMs = 10;

std::mutex receiveHandlerMutex;
std::function<void(const Telegram&)> receiveHandler;

// Counts each telegram once it is worked off and wakes the session thread, which may be
// waiting for an answer to reach the model; the read of the module that sent it goes on at once.
void ReceiveThread(const std::atomic<bool>* stop, std::atomic<std::uint64_t>* handled, std::shared_ptr<WakeSignal> wake)
{
    MarkPostsNonBlocking(true);
    for (;;) {
        const Telegram telegram = SessionReceiveMailbox.Pop();
        if (stop->load())
            break;
        std::function<void(const Telegram&)> handler;
        {
            std::lock_guard lock(receiveHandlerMutex);
            handler = receiveHandler;
        }
        if (handler)
            handler(telegram);
        ReleasePausedReads(telegram.bytes[3], telegram.bytes[0]);
        ++*handled;
        wake->Raise();
    }
}

std::atomic<bool> receiveStop{false};

}  // namespace

void SetReceivedTelegramHandler(std::function<void(const Telegram&)> handler)
{
    std::lock_guard lock(receiveHandlerMutex);
    receiveHandler = std::move(handler);
}

SessionBase::SessionBase() : wake_(std::make_shared<WakeSignal>()) {}

SessionBase::~SessionBase()
{
    // A session ends through Stop, which joins; this only covers a session whose thread never ran.
    if (receiveThread_.joinable())
        StopReceiveThread();
}

std::int64_t SessionBase::Now() const
{
    return clock_ ? clock_() : MonotonicMs();
}

void SessionBase::SetState(std::uint32_t newState)
{
    if (newState == SessionState::kStop)
        RemoveReconnectTimer();
    {
        std::lock_guard change(changeMutex_);
        {
            std::lock_guard lock(stateMutex_);
            state_ = newState;
        }
        changeCondition_.notify_all();
    }
    Wake();
}

void SessionBase::Disconnect()
{
    GetDevice().Close();
    linkUp = 0;
    SetState(SessionState::kStopped);
}

std::uint32_t SessionBase::GetState()
{
    std::lock_guard lock(stateMutex_);
    return state_;
}

bool SessionBase::ChangeState(std::uint32_t expected, std::uint32_t newState)
{
    {
        std::lock_guard change(changeMutex_);
        {
            std::lock_guard lock(stateMutex_);
            if (state_ != expected)
                return false;
            state_ = newState;
        }
        changeCondition_.notify_all();
    }
    Wake();
    return true;
}

void SessionBase::WaitForState(std::uint32_t mask, const std::function<bool()>& stillCurrent)
{
    std::unique_lock change(changeMutex_);
    std::int64_t lastChange = Now();
    // A session clock that stands still (a test's) must not keep a caller waiting for a thread
    // that is gone: the guard also counts real time.
    std::int64_t lastRealChange = MonotonicMs();
    std::uint32_t seen = GetState();
    for (;;) {
        const std::uint32_t state = GetState();
        if ((state & mask) != 0 || (stillCurrent && !stillCurrent()))
            return;
        if (state != seen) {
            seen = state;
            lastChange = Now();
            lastRealChange = MonotonicMs();
        }
        const std::int64_t left =
            kStateWaitMs - std::max(Now() - lastChange, MonotonicMs() - lastRealChange);
        if (left <= 0) {
            FILE_LOG->warn("No session state change for {} s while waiting for 0x{:x}; the link counts as lost",
                        kStateWaitMs / 1000, mask);
            std::lock_guard lock(stateMutex_);
            state_ = SessionState::kConnectionLost;
            return;
        }
        const std::int64_t slice = clock_ ? std::min(left, kForeignClockSliceMs) : left;
        changeCondition_.wait_for(change, std::chrono::milliseconds(slice));
    }
}

void SessionBase::NotifyStateWaiters()
{
    std::lock_guard change(changeMutex_);
    changeCondition_.notify_all();
}

void SessionBase::Wake()
{
    wake_->Raise();
}

void SessionBase::ListenToRequestQueue(bool on)
{
    if (on)
        GlobalRequestQueue().SetStoreListener([wake = wake_] { wake->Raise(); });
    else
        GlobalRequestQueue().SetStoreListener({});
}

std::optional<ModuleIdentity> SessionBase::InterfaceIdentity()
{
    const int id = interfaceId.load();
    if (id < 1 || id > 254)
        return std::nullopt;
    std::lock_guard lock(identityMutex_);
    return interfaceIdentity_;
}

void SessionBase::ResetTiming()
{
    std::lock_guard lock(stateMutex_);
    receivedCount_ = 0;
    repeatCount_ = 0;
    connectTimeMs_ = Now();
    timingStarted_ = true;
    windowStartMs_ = connectTimeMs_;
    windowCount_ = 0;
    maxRate_ = 0;
    averageRate_ = 0;
    failedCount_ = 0;
    lastRates_.fill(-1);
}

void SessionBase::CountReceived()
{
    std::lock_guard lock(stateMutex_);
    ++receivedCount_;
    ++windowCount_;
    const std::int64_t now = Now();
    const std::int64_t elapsed = now - windowStartMs_;
    if (elapsed <= 1000)
        return;
    const auto rate = static_cast<std::int32_t>(windowCount_ / (static_cast<double>(elapsed) / 1000.0) + 0.5);
    if (lastRates_[0] == -1) {
        lastRates_.fill(rate);
        maxRate_ = rate;
        averageRate_ = rate;
    } else {
        std::rotate(lastRates_.begin(), lastRates_.begin() + 1, lastRates_.end());
        lastRates_.back() = rate;
        maxRate_ = std::max(maxRate_, rate);
        std::int32_t sum = 0;
        for (const std::int32_t r : lastRates_)
            sum += r;
        averageRate_ = sum / 5;
    }
    windowStartMs_ = now;
    windowCount_ = 0;
}

std::int32_t SessionBase::ShownRate(std::int64_t now) const
{
    // Only a telegram closes a window, so on a bus gone quiet the mean of the last five would
    // stay; once the open window is older than they span, its own rate is the honest one.
    constexpr std::int64_t kRateSpanMs = 5000;
    const std::int64_t open = now - windowStartMs_;
    if (lastRates_[0] == -1 || open <= kRateSpanMs)
        return averageRate_;
    return static_cast<std::int32_t>(windowCount_ / (static_cast<double>(open) / 1000.0) + 0.5);
}

SessionStatistics SessionBase::Statistics()
{
    std::lock_guard lock(stateMutex_);
    return {receivedCount_, repeatCount_,  failedCount_, connectTimeMs_,
            maxRate_,       ShownRate(Now()), lastRates_,   timingStarted_ ? std::max<std::int64_t>(0, Now() - connectTimeMs_) : 0};
}

// ---- The session thread

void SessionBase::Run()
{
    using namespace SessionState;
    for (;;) {
        bool acted = false;
        if (GetState() == kStart) {
            // A disconnect may have come before this thread ran.
            ChangeState(kStart, kConnect);
            acted = true;
        }
        if (GetState() == kConnect) {
            RunConnect();
            acted = true;
        }
        if (GetState() == kSegmentBroadcast) {
            SegmentBroadcast();
            if (interfaceId.load() != 255)
                SendInterfaceQuery();
            probePending = 1;
            SendProbe(0);
            acted = true;
        }
        if (GetState() == kModuleBroadcast) {
            LiveModel().SetFlags(ModelFlag::kBroadcastScan);
            ModuleBroadcast();
            acted = true;
        }
        if (GetState() == kModuleRead) {
            ModuleRead();
            LiveModel().ClearFlags(ModelFlag::kBroadcastScan);
            acted = true;
        }
        if (GetState() == kClearQueues) {
            ClearQueues();
            ChangeState(kClearQueues, kOnline);
            acted = true;
        }
        if (GetState() == kOnline) {
            RunOnline();
            acted = true;
        }
        if (GetState() == kConnectionLost) {
            RunConnectionLost();
            acted = true;
        }
        if (GetState() & kStop) {
            RunStop();
            return;
        }
        if (GetState() & kSearchSegmentModules) {
            SearchSegmentModules();
            acted = true;
        }
        if (!acted)
            WaitForWork();   // a state this thread does not drive: wait for the next change
    }
}

void SessionBase::RunConnect()
{
    GlobalRequestQueue().SetRetryCount(Settings().telegramRetry.load());
    // The components a search found are still on the bus after a lost link: only a new
    // connection of the user's starts without them.
    if (reconnection_)
        NoteReconnectAttempt();
    if (!reconnection_) {
        ForgetLinkTrouble();
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        for (int id = kFirstSegmentId; id <= kLastSegmentId; ++id)
            if (SegmentData* segment = model.GetSegmentUnlocked(id))
                segment->components.clear();
    }
    ForgetCouplerRecordingBase();
    connectStartMs_ = Now();
    if (Connect()) {
        wasConnected_ = true;
        GlobalRequestQueue().SetLink(IsLocalConnection(), GetAnswerTimeout());
        SendRequestMailbox.Clear();
        StartReceiveThread();
        ResetTiming();
    } else if (GetState() == SessionState::kConnect) {
        // A transport that reported nothing must not make this thread connect again at once.
        SetState(SessionState::kConnectionLost);
    }
}

void SessionBase::RunOnline()
{
    LinkIsUp();
    if (LiveModel().GetFlags(ModelFlag::kReadFinished))
        SendRequestMailbox.Push({SendRequestKind::CheckDoubleId, 0, 0, 0, 0});
    ResumeBrokenOffProgramming();
    while (GetState() == SessionState::kOnline) {
        SendNext();
        WaitForWork();
    }
}

void SessionBase::RunConnectionLost()
{
    FILE_LOG->info("Connection lost");
    ClearQueues();
    KeepBrokenOffProgramming();
    AllModuleData& model = LiveModel();
    model.ClearFlags(ModelFlag::kStepQuery | ModelFlag::kStepKnown);
    ResetBusState(model, false);
    GetDevice().Close();
    SetState(SessionState::kConnectionLost | SessionState::kStop);
    // The timer belongs to the user-interface thread; it arms it when it takes this event.
    // A disconnect closes the mailbox first, which drops the request.
    // An attempt that never came online says how long it ran, so the next one starts on time.
    const std::int64_t attemptMs = wasConnected_.load() ? 0 : std::max<std::int64_t>(0, Now() - connectStartMs_);
    AwakeEvent event = MakeNumberEvent(AwakeCode::kArmReconnectTimer,
                                       static_cast<std::int32_t>(std::min<std::int64_t>(attemptMs, std::numeric_limits<std::int32_t>::max())));
    event.value = wasConnected_.load() ? 1 : 0;
    AwakeMailbox.Push(event);
}

void SessionBase::SetReconnection(std::vector<SeenModule> seenBefore)
{
    reconnection_ = true;
    toCheck_ = std::move(seenBefore);
}

void SessionBase::RunStop()
{
    AllModuleData& model = LiveModel();
    model.ClearFlags(ModelFlag::kBroadcastScan);
    {
        auto lock = model.Lock();
        model.automaticProgramming = 0;
    }
    StopReceiveThread();
    GlobalRequestQueue().DisarmSegmentTimers();
    interfaceId = 255;
    Disconnect();
}

// Closing first keeps producers from adding while the queues are emptied; the request queue's
// Clear opens it again and wakes every thread waiting for an answer.
void SessionBase::ClearQueues()
{
    AllModuleData& model = LiveModel();
    {
        auto lock = model.Lock();
        model.automaticProgramming = 0;
    }
    RequestQueue& queue = GlobalRequestQueue();
    queue.Close();
    SessionReceiveMailbox.SetClosed(true);
    SendRequestMailbox.Clear();
    queue.Clear();
    SendRequestMailbox.Clear();
    DropPausedRequests();
    queue.Clear();
    ForgetOwnStampWrites();
    ResetScanState(model);
    SessionReceiveMailbox.Clear();
    // What was cleared away is never worked off.
    handedOver_ = receiveHandled_.load();
}

void SessionBase::StartReceiveThread()
{
    if (receiveThread_.joinable())
        return;
    receiveStop = false;
    handedOver_ = receiveHandled_.load();
    receiveThread_ = std::thread(ReceiveThread, &receiveStop, &receiveHandled_, wake_);
}

void SessionBase::HandOver(const Telegram& telegram)
{
    SessionReceiveMailbox.Push(telegram);
    ++handedOver_;
}

bool SessionBase::ReceivedWorkedOff() const
{
    return !receiveThread_.joinable() || receiveHandled_.load() >= handedOver_;
}

void SessionBase::StopReceiveThread()
{
    if (!receiveThread_.joinable())
        return;
    receiveStop = true;
    SessionReceiveMailbox.Clear();
    SessionReceiveMailbox.Push(Telegram{});
    receiveThread_.join();
}

std::int64_t SessionBase::NextStepDueInUs(std::int64_t capMs)
{
    RequestQueue& queue = GlobalRequestQueue();
    const std::int64_t capUs = capMs * 1000;
    const std::int64_t sendingAllowedIn = queue.UsUntilSendingAllowed();
    // A telegram that went out, or an echo or answer that came in, may have made the next
    // waiting telegram sendable: only the send pause or hold keeps it back.
    if (sentLastStep_ || answeredLastStep_ || sendingAllowedIn > 0)
        return std::min(capUs, sendingAllowedIn);
    if (!queue.IsEmpty())
        return std::min<std::int64_t>(capUs, kNextTableMs * 1000);
    return capUs;
}

// Sleeps until bytes arrive, a telegram is stored, the state changes, or the next step is due.
void SessionBase::WaitForWork(std::int64_t capMs)
{
    const std::int64_t timeoutUs = NextStepDueInUs(capMs);
    if (timeoutUs <= 0)
        return;
    pollfd fds[2] = {{GetDevice().PollHandle(), POLLIN, 0}, {wake_->Fd(), POLLIN, 0}};
    const timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000), static_cast<long>(timeoutUs % 1'000'000) * 1000};
    ppoll(fds, 2, &timeout, nullptr);
    if (fds[1].revents & POLLIN)
        wake_->Drain();
}
