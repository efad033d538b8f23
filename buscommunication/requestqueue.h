// requestqueue.h — the bus telegrams waiting to be sent, and once sent, for their echo and answer.
#pragma once

#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "buscommunication/requestentry.h"
#include "common/checkedmutex.h"
#include "common/timeouttimer.h"
#include "protocol/telegram.h"

// Results of RequestQueue::PickNext.
namespace PickResult {
inline constexpr int kEmpty = 0;          // closed, or nothing queued
inline constexpr int kNothingNow = -1;    // entries wait, none may be sent now
inline constexpr int kSend = 1;           // first transmission
inline constexpr int kRepeatNoEcho = -2;  // sent again: the telegram itself was lost
inline constexpr int kRepeat = -3;        // sent again: echo seen, answer missing
inline constexpr int kUnanswered = -4;    // no answer after all repeats; the telegram is copied out
inline constexpr int kHold = -5;          // too many telegrams in flight on a remote link
}  // namespace PickResult

// What a store did with its entry.
enum class StoreResult { Stored, Duplicate, Full, Closed };

// The one queue of pending requests: one table outside per-segment mode, else one per segment
// visited in turn. One mutex guards everything and one condition variable carries both events
// (room in a table, an entry completed). Builders store from any thread; the session thread
// alone picks, confirms echoes, matches answers and ticks.
//
// Lock order: the model mutex may be held while this mutex is taken, never the reverse. A
// caller that holds the model mutex stores with TryAppend or TryPushFront; the session thread
// marks itself with MarkNonBlockingThread, and its stores never wait either.
class RequestQueue {
public:
    // Monotonic milliseconds; the hold, pause, segment and tick timers and the burst limit
    // all read it, so tests can make time pass without sleeping.
    using Clock = std::function<std::int64_t()>;

    explicit RequestQueue(Clock clock = {});
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    // An empty clock restores the monotonic clock.
    void SetClock(Clock clock);

    // Stores on the marked thread never wait on a full table; they report Full instead.
    static void MarkNonBlockingThread(bool on);

    // ---- Storing (any thread)
    std::uint16_t NextRequestKey();
    // The table is that of the telegram's segment byte. Refuses a telegram equal to a waiting
    // one unless flags carry kAllowDuplicate. Waits while the table holds 16249 entries.
    // key: 0, or a request key with kLastOfKeyBit on the last telegram of the sequence.
    StoreResult Append(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags,
                       std::uint16_t key);
    StoreResult TryAppend(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags,
                          std::uint16_t key);
    // Into slot 0, without key or duplicate test; waits only while the table is full.
    StoreResult PushFront(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags);
    StoreResult TryPushFront(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags);
    // Onto the segment's deferred list; never waits.
    StoreResult AddDeferred(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags);

    // Waits until the keyed sequence's last telegram has completed: true then. False when the
    // queue is closed, when no telegram of the key is left without that completion, or when
    // 10 s pass without one of its telegrams completing. Never on the session thread.
    bool WaitForKey(std::uint16_t key);

    // ---- The session thread
    [[nodiscard]] std::unique_lock<CheckedMutex> Lock() { return std::unique_lock(mutex_); }
    // The caller holds Lock(). Outside per-segment mode, and for ids outside 5..127, table 0.
    SegmentRequestTable& GetSegmentTable(int segmentByte);
    // The caller holds Lock(). wake: entries completed or went, so waiters are to be woken.
    // loginAction: 1 log the target in first, -1 clear its login, else 0.
    int PickNext(SegmentRequestTable& table, Telegram& out, bool closed, int retryCount, bool& wake, int& loginAction);
    // One pick from the table the session serves now, with the queue's own closed flag and
    // retry count; wakes the waiters when the pick asks for it.
    int PickNextFromCurrent(Telegram& out, int& loginAction);
    // Per-segment mode: the next table in turn, after the last table 0.
    void AdvanceCurrentTable();
    // Per-segment mode: the segment id of the table served next; 0 otherwise.
    int ServedSegment();
    // True while the hold timer or table 0's send pause runs.
    bool IsSendingHeld();
    // Microseconds until the hold timer and table 0's send pause have both run out; 0 when
    // neither runs.
    std::int64_t UsUntilSendingAllowed();
    // Stops the scan timer of every segment table.
    void DisarmSegmentTimers();
    // Called after every telegram stored into a table or a deferred list, outside the lock, so
    // the session thread waiting for work wakes up. Empty: nobody is told.
    void SetStoreListener(std::function<void()> listener);
    // Starts table 0's send-pause timer after a telegram went out.
    void StartSendPause();
    // Wakes every waiter to look at the time again. Passing through the mutex first means a waiter
    // is either already waiting or has yet to look, so no wake is lost.
    void WakeWaiters()
    {
        std::lock_guard lock(mutex_);
        condition_.notify_all();
    }

    // The echo of an own telegram (byte 0 in normal bit order); an echo equal to no sent
    // entry changes nothing.
    void ConfirmTransmitted(const Telegram& echo);
    // A received telegram (byte 0 in normal bit order) checked against the sent entries.
    // Always false.
    bool MatchAnswer(const Telegram& answer);
    // Counts the answer timers of sent entries down, once per 100 ms.
    void TickAnswerTimers();

    // ---- Settings of the link and the pacing
    // local: a USB link (never lossy, no burst limit); answerTimeoutMs: the session's extra
    // answer time, added to every answer wait in 100-ms ticks.
    void SetLink(bool local, int answerTimeoutMs);
    // Repeats of an unanswered request; a session sets its own from the settings.
    static constexpr int kStartRetryCount = 6;
    void SetRetryCount(int count);
    int RetryCount();
    void HoldSending(int ms);
    void SetSendPause(int ms);
    void SetPerSegmentMode(bool on);
    // The pacing as the session set it.
    int SendPauseMs();
    bool IsPerSegmentMode();
    void StartSegmentTimer(int segment, int ms);
    void StampSegmentTime(int segment);
    bool IsSegmentTimerExpired(int segment);
    // Milliseconds until IsSegmentTimerExpired turns true; 0 when it is or no timer runs.
    std::int64_t MsUntilSegmentTimer(int segment);

    // ---- Queries and removal
    // How often a waiting telegram equal to this one (byte 0 in normal bit order) was repeated.
    int GetRepeatCount(const Telegram& telegram);
    // -1 stands for any module, command or data byte; data1 counts only with data0.
    bool IsPending(int segment, int module, bool group, int command, int data0, int data1);
    void RemoveModuleRequests(int segment, int module, int command);
    bool RemoveFlaggedRequests(int segment, int module, int command, int data0, int data1);
    // Ends the oldest request on the wire to the module with that command and data byte 0 whose
    // data byte 1 `accepts`, as an answer that cannot be matched by its bytes still answers it.
    // Gives that data byte 1, or -1 when no such request waits.
    int EndOldestSentRequest(int segment, int module, int command, int data0, const std::function<bool(int)>& accepts);
    // Drops the module's entries of the segment's deferred list with that command and data bytes.
    void RemoveDeferredRequests(int segment, int module, int command, int data0, int data1);
    // While closed nothing is stored, picked or waited for; Clear opens the queue again.
    void Close();
    void Clear();
    bool IsEmpty();
    // Copies of the table and deferred list of a segment byte, for the monitor and the tests.
    std::vector<RequestEntry> TableEntries(int segmentByte);
    std::vector<RequestEntry> DeferredEntries(int segmentByte);

private:
    std::int64_t Now() const { return clock_ ? clock_() : DefaultNow(); }
    static std::int64_t DefaultNow();
    // The send pause runs on microseconds: it ends once its time has passed, not at the next
    // whole millisecond. A clock of the tests' own counts whole milliseconds.
    std::int64_t NowUs() const;
    StoreResult Store(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags,
                      std::uint16_t key, bool front, bool mayWait);
    StoreResult StoreLocked(const Telegram& telegram, int matchMode, std::uint16_t matchValue, std::uint16_t flags,
                            std::uint16_t key, bool front, bool mayWait, std::function<void()>& listener);
    void Remove(SegmentRequestTable& table, int index);
    void Complete(SegmentRequestTable& table, int index);
    SegmentRequestTable* FindTable(int segmentByte);
    int CountKeyed(std::uint16_t key) const;
    bool IsLossyLink(const SegmentRequestTable& table) const;
    bool IsHeldBack(const SegmentRequestTable& table, int index, int result) const;
    void Repeat(SegmentRequestTable& table, int index, int& result);
    void FinishPick(SegmentRequestTable& table, int index, int result, int retryCount, bool& wake);

    CheckedMutex mutex_;
    CheckedCondition condition_;
    Clock clock_;
    bool closed_ = false;
    std::uint16_t nextKey_ = 1;
    std::bitset<kMaxRequestKey + 1> completedKeys_;
    TimeoutTimer tickTimer_;
    int retryCount_ = kStartRetryCount;
    TimeoutTimer holdTimer_;
    int currentTable_ = 0;
    bool perSegmentMode_ = false;
    bool localLink_ = true;
    int answerTicks_ = 0;
    std::vector<std::unique_ptr<SegmentRequestTable>> tables_;
    std::int64_t burstStamp_ = 0;   // whole seconds; 0 while no burst limit runs
    std::uint32_t sends_ = 0;       // telegrams that went out, first sends and repeats
    std::function<void()> storeListener_;
};

// The one queue of the program, built before main.
RequestQueue& GlobalRequestQueue();
