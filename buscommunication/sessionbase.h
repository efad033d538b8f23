// sessionbase.h — one bus session: its state word, the session thread's state machine, sending and receiving.
#pragma once

#include <array>
#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "buscommunication/iodevice.h"
#include "buscommunication/sessionstate.h"
#include "buscommunication/silentsegments.h"
#include "common/timeouttimer.h"
#include "protocol/telegram.h"
#include "telegramtexts/moduleidentity.h"

class WakeSignal;

// A module by its segment id (5..127) and its module id.
struct SeenModule {
    int segment = 0;
    int module = 0;
    friend bool operator==(const SeenModule&, const SeenModule&) = default;
    friend auto operator<=>(const SeenModule&, const SeenModule&) = default;
};

// What the user interface shows of the traffic since the last ResetTiming.
struct SessionStatistics {
    std::uint32_t receivedCount = 0;
    std::uint32_t repeatCount = 0;
    std::uint32_t failedCount = 0;
    std::int64_t connectTimeMs = 0;
    std::int32_t maxRate = 0;
    std::int32_t averageRate = 0;
    std::array<std::int32_t, 5> lastRates{};
    // How long this session has been connected, on the session's clock.
    std::int64_t connectedForMs = 0;
};

// The two transports derive from this class and fulfil its pure operations. The state word is
// read and written from every thread; everything else belongs to the session thread, which runs
// Run and everything it calls.
class SessionBase {
public:
    // Monotonic milliseconds; tests drive the rates and the state waits with their own clock.
    using Clock = std::function<std::int64_t()>;

    SessionBase();
    virtual ~SessionBase();
    SessionBase(const SessionBase&) = delete;
    SessionBase& operator=(const SessionBase&) = delete;

    // ---- What a transport provides
    // Opens the link and logs in: on success sets linkUp and the state SegmentBroadcast and
    // returns true; on failure reports it, sets ConnectionLost (Stop when a retry cannot help).
    virtual bool Connect() = 0;
    // Closes the device and sets Stopped.
    virtual void Disconnect();
    // Supervises the link; false, with ConnectionLost set, when it failed.
    virtual bool KeepAlive() { return true; }
    virtual int GetAnswerTimeout() = 0;
    virtual IoDevice& GetDevice() = 0;
    virtual bool IsConnected() = 0;
    virtual bool IsLocalConnection() = 0;
    // Reads what the device has and hands it to ProcessReceivedBytes; a read error sets ConnectionLost.
    virtual void ReceiveLoop() = 0;
    // Writes one finalised telegram; a failed write sets ConnectionLost.
    virtual bool SendTelegram(const Telegram& telegram, int length) = 0;

    // ---- The state word (any thread)
    // Stop alone also removes a pending reconnection; ConnectionLost | Stop does not.
    void SetState(std::uint32_t newState);
    std::uint32_t GetState();
    // Sets newState only while the state still is expected (a scan's end must not undo a stop).
    bool ChangeState(std::uint32_t expected, std::uint32_t newState);
    // Waits until state & mask, at most 20 s without any change; then the state becomes
    // ConnectionLost. `stillCurrent` ends the wait early once it returns false.
    void WaitForState(std::uint32_t mask, const std::function<bool()>& stillCurrent);
    // Wakes every WaitForState, so it can see that its session went.
    void NotifyStateWaiters();

    // ---- The session thread
    void Run();
    void SendNext();
    bool FilterReceived(const Telegram& telegram);
    // Probes another station sent under the program's own bus id in this session.
    int ForeignProbeCount() const { return foreignProbes_.load(); }
    // The frame for the bus monitor, with how often the request queue had repeated it.
    void PushMonitorRecord(const Telegram& telegram, int repeatCount);
    // Makes the session thread's wait for work return at once (any thread).
    void Wake();
    // Microseconds the session thread may sleep, capMs at most, before its next sending step
    // is due: after a step that sent, or received an own echo or an answer, only the send
    // pause or hold; else until the next look at the waiting telegrams.
    std::int64_t NextStepDueInUs(std::int64_t capMs = kAnswerTickMs);
    // Lets the request queue wake this session when a telegram is stored; the session thread
    // sets it while it runs.
    void ListenToRequestQueue(bool on);

    // ---- Statistics
    void ResetTiming();
    void CountReceived();
    SessionStatistics Statistics();

    // ---- The bus interface as it answered; 255 while unknown.
    int InterfaceId() const { return interfaceId.load(); }
    void SetInterfaceId(int id) { interfaceId = id; }
    std::optional<ModuleIdentity> InterfaceIdentity();

    // The segment the SearchSegmentModules scan works on; set before that state.
    std::atomic<int> searchSegment{0};

    // ---- The module search's steps: the step's telegrams to one segment (the own segment as 0,
    // coupler 0 when it has none), and whether they still wait in the request queue. A step
    // value the search does not know counts as done.
    void SendScanStep(int segment, int coupler, int step);
    bool IsScanStepPending(int segment, int step);
    // The clock of the scans' waits, apart from the link's, so tests can let a scan's time pass
    // while the link's keep-alive stands still. Empty: the monotonic clock.
    void SetScanClock(Clock clock) { scanClock_ = std::move(clock); }

    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // ---- A reconnection the program makes after a lost link. Set before the thread starts:
    // the unprogrammed components found before stay listed, and the segment scan asks each
    // module seen before the loss for its change stamp, so the modules that answer count as
    // present again and the others stay in the project, unseen.
    void SetReconnection(std::vector<SeenModule> seenBefore);
    bool IsReconnection() const { return reconnection_; }
    // What the lost session learnt of its link and the next one need not learn again.
    virtual void CarryOverLink(const SessionBase& /*lost*/) {}
    // The modules of a reconnection that no finished segment scan has asked yet; read once the
    // session thread has ended.
    const std::vector<SeenModule>& ModulesLeftToCheck() const { return toCheck_; }
    // How the attempt of this session ended, for the pause before the next: whether the link
    // was ever up, and how long the connect ran on the session's clock until it failed.
    bool WasConnected() const { return wasConnected_.load(); }

    // The longest the session thread sleeps while nothing else is due.
    static constexpr int kAnswerTickMs = 100;
    // A module whose read stays incomplete gets this many more chances in a scan.
    static constexpr int kRereadPasses = 2;

protected:
    // The scans: each runs while its state lasts and ends by setting the state that follows it;
    // a state set meanwhile (cancel, loss, stop) ends it at its next test without one.
    void SegmentBroadcast();
    void ModuleBroadcast();
    void ModuleRead();
    void SearchSegmentModules();

    // Appends bytes read from the device and works off every complete frame: echo, filter,
    // answer matching, hand-over to the receive-processing thread and the monitor record.
    // Bytes that form no frame become garbage records.
    void ProcessReceivedBytes(std::span<const std::uint8_t> bytes);
    // A frame start whose announced length never arrives would hold up the frames behind it:
    // once the line has been quiet, its first byte is garbage and the search goes on behind it.
    // Called while nothing arrives, it empties the buffer of what cannot complete any more.
    void DropStalledBytes();
    // One valid frame (byte 0 in normal order): echo, filter, answer matching, hand-over, monitor.
    void DispatchFrame(const Telegram& telegram);

    std::int64_t Now() const;
    // The rate the statistics report, under the state lock: the mean of the last windows while
    // telegrams keep closing them.
    std::int32_t ShownRate(std::int64_t now) const;
    // Asks the bus interface for its id and identity (USB coupler only).
    void SendInterfaceQuery();
    // The probe from and to the own id: answerByte 0 asks, 0xFF answers a foreign probe.
    void SendProbe(std::uint8_t answerByte);

    std::atomic<std::uint8_t> probePending{0};
    std::atomic<int> foreignProbes_{0};
    std::atomic<std::uint8_t> linkUp{0};
    Telegram sendTelegram;
    std::array<std::uint8_t, 1536> receiveBuffer{};
    int receiveFill = 0;
    std::atomic<int> interfaceId{255};
    TimeoutTimer scanTimer;
    TimeoutTimer linkTimer;
    TimeoutTimer probeTimer;

private:
    void RunConnect();
    void RunOnline();
    void RunConnectionLost();
    void RunStop();
    void ClearQueues();
    // Waits at most capMs (the answer tick by default).
    void WaitForWork(std::int64_t capMs = kAnswerTickMs);
    void WorkOffUnanswered(const Telegram& telegram);
    // Everything still queued for the silent segment goes, its modules count as unseen, and
    // one message names it.
    void GiveUpSilentSegment(std::uint8_t segmentByte);
    void SendLoginFirst(int loginAction);
    bool IsFromInterface(const Telegram& telegram) const;
    void HandleInterfaceReport(const Telegram& telegram);
    void StartReceiveThread();
    void StopReceiveThread();
    // To the receive-processing thread, counted so the scans can tell when it caught up.
    void HandOver(const Telegram& telegram);
    // True once every telegram handed over has been worked off into the model (always true
    // while no receive-processing thread runs).
    bool ReceivedWorkedOff() const;
    void PushGarbage(std::span<const std::uint8_t> bytes);
    void ScanReceiveBuffer();

    // ---- What the scans share
    // The pause between two sending steps of a scan, at most until dueInMs.
    void ScanPause(std::int64_t dueInMs);
    void WaitForModuleAnswers(int segment, int module);
    void ReadSegmentCouplers(const std::vector<int>& segments);
    // Runs the steps over the segments together until every step is done; false when `state`
    // ended meanwhile. A loaded project's search asks for change stamps in place of identities.
    bool RunScanSteps(const std::vector<int>& segments, bool loadedProject, std::uint32_t state);
    // Waits for each segment's read in turn; false when the read scan ended meanwhile.
    bool WaitForSegmentsRead(const std::vector<int>& segments);
    bool StillIn(std::uint32_t state);
    std::int64_t ScanNow() const;
    Clock scanClock_;

    std::mutex stateMutex_;
    std::uint32_t state_ = SessionState::kStart;
    std::mutex changeMutex_;
    std::condition_variable changeCondition_;

    std::mutex identityMutex_;
    ModuleIdentity interfaceIdentity_{};
    // Interface reports are taken only from the coupler: the answer to the own identity request,
    // then only reports from the id it answered with.
    std::atomic<bool> interfaceQueryPending_{false};
    std::atomic<bool> interfaceLearnt_{false};

    // Guarded by stateMutex_.
    std::uint32_t receivedCount_ = 0;
    std::uint32_t repeatCount_ = 0;
    std::uint32_t failedCount_ = 0;
    std::int64_t connectTimeMs_ = 0;
    bool timingStarted_ = false;   // the connection was made: connectTimeMs_ holds when
    std::int64_t windowStartMs_ = 0;
    std::uint32_t windowCount_ = 0;
    std::int32_t maxRate_ = 0;
    std::array<std::int32_t, 5> lastRates_{-1, -1, -1, -1, -1};
    std::int32_t averageRate_ = 0;

    Clock clock_;
    std::shared_ptr<WakeSignal> wake_;
    bool sentLastStep_ = false;     // the last SendNext sent a telegram
    bool answeredLastStep_ = false; // the last SendNext received an own echo or a telegram for the program
    std::thread receiveThread_;
    // Telegrams handed to the receive-processing thread (session thread only) and worked off by it.
    std::uint64_t handedOver_ = 0;
    std::atomic<std::uint64_t> receiveHandled_{0};

    // Session thread only; set before it starts, read after it ended.
    bool reconnection_ = false;
    std::vector<SeenModule> toCheck_;
    std::int64_t connectStartMs_ = 0;
    std::atomic<bool> wasConnected_{false};
    SilentSegments silentSegments_;
};

// What the receive-processing thread does with each telegram; installed by the answer
// interpretation, nothing by default. Called on that thread only.
void SetReceivedTelegramHandler(std::function<void(const Telegram&)> handler);
