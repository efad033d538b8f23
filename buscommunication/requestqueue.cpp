// requestqueue.cpp — storing requests, the tables, waiting for keyed sequences, queries and removal.
#include "buscommunication/requestqueue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "buscommunication/requestqueuecommon.h"
#include "common/logging.h"
#include "platform/localtime.h"
#include "protocol/telegramframe.h"

namespace {

// Each thread has its own copy, so marking one thread leaves the waiting behaviour of the others
// unchanged. Append and PushFront read it on the calling thread to decide whether a full table
// blocks them.
thread_local bool nonBlockingThread = false;

// A sequence counts as stuck when none of its telegrams completes for this long.
constexpr std::int64_t kKeyWaitMs = 10000;

// Two values mean that no answer is expected: kNone and 0xFFFF. Both entry builders go through
// this test, so an entry with either value gets kNoAnswer and keeps its default match fields.
bool IsNoMatch(int matchMode)
{
    return matchMode == MatchMode::kNone || matchMode == 0xFFFF;
}

// Builds the entry for a table slot. Caller flags pass through a mask, so a caller cannot set
// internal state bits by accident. Without a match mode just kNoEcho survives from the caller, and
// the key is dropped, so such a telegram can never complete a keyed sequence.
RequestEntry MakeStoredEntry(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                             std::uint16_t flags, std::uint16_t key)
{
    RequestEntry entry;
    entry.telegram = telegram;
    if (IsNoMatch(matchMode)) {
        entry.flags = RequestFlag::kInUse | RequestFlag::kNoAnswer | (flags & RequestFlag::kNoEcho);
    } else {
        entry.flags = RequestFlag::kInUse | (flags & RequestFlag::kStoredCallerBits);
        entry.matchMode = static_cast<std::uint16_t>(matchMode);
        entry.matchValue = matchValue;
        if (key != 0) {
            // The top bit is stripped from the stored number, so a key of 0x8005 is kept as 5 and
            // compares equal to the other telegrams of its sequence. The marker for the last
            // telegram is therefore tested on the raw key and kept as a flag.
            entry.key = key & 0x7FFF;
            entry.flags |= RequestFlag::kKeyed;
            if (key & kLastOfKeyBit)
                entry.flags |= RequestFlag::kLastOfKey;
        }
    }
    // A telegram to module 0 never comes back as an echo that could be matched.
    if (telegram.bytes[4] == 0)
        entry.flags |= RequestFlag::kNoEcho;
    return entry;
}

// Counterpart of MakeStoredEntry for the deferred list. It takes no key, which is why CountKeyed
// and WaitForKey need not look at deferred lists. kFromDeferred marks where the entry came from.
RequestEntry MakeDeferredEntry(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                               std::uint16_t flags)
{
    RequestEntry entry;
    entry.telegram = telegram;
    if (IsNoMatch(matchMode)) {
        entry.flags = RequestFlag::kInUse | RequestFlag::kNoAnswer | RequestFlag::kFromDeferred |
                      (flags & (RequestFlag::kNoAnswer | RequestFlag::kNoEcho));
    } else {
        entry.flags = RequestFlag::kInUse | RequestFlag::kFromDeferred | (flags & RequestFlag::kDeferredCallerBits);
        entry.matchMode = static_cast<std::uint16_t>(matchMode);
        entry.matchValue = matchValue;
    }
    return entry;
}

// The opening records of an I-Port block transfer overtake the blocks already waiting.
bool GoesToDeferredFront(const Telegram& telegram)
{
    const auto& b = telegram.bytes;
    return b[5] == 0x7C && b[6] == 0 && (b[7] == 1 || b[7] == 2);
}

}  // namespace

// Table 0 exists from the start and is never freed, as SetPerSegmentMode shrinks the list to one
// table at the least. Code throughout the class relies on this when it uses tables_[0] without a
// check.
RequestQueue::RequestQueue(Clock clock) : clock_(std::move(clock))
{
    tables_.push_back(std::make_unique<SegmentRequestTable>());
}

// The clock is called with the mutex held in most places, so a supplied clock must not call back
// into the queue.
void RequestQueue::SetClock(Clock clock)
{
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
    // Deadlines taken on the old clock say nothing on the new one; the answer tick starts anew.
    tickTimer_ = TimeoutTimer{};
    burstStamp_ = 0;
}

std::int64_t RequestQueue::DefaultNow()
{
    return MonotonicMs();
}

// A supplied clock counts milliseconds and is scaled up, so a reading of 7 gives 7000. Times from
// here and from Now() have different units and must not be mixed on one timer.
std::int64_t RequestQueue::NowUs() const
{
    return clock_ ? clock_() * 1000 : MonotonicUs();
}

void RequestQueue::MarkNonBlockingThread(bool on)
{
    nonBlockingThread = on;
}

std::uint16_t RequestQueue::NextRequestKey()
{
    std::lock_guard lock(mutex_);
    const std::uint16_t key = nextKey_;
    // Keys run from 1 to kMaxRequestKey and then start at 1 again. 0 is skipped because the store
    // methods take it to mean that the telegram has no key.
    nextKey_ = key >= kMaxRequestKey ? 1 : static_cast<std::uint16_t>(key + 1);
    completedKeys_.reset(key);   // a key handed out again starts without its old completion
    return key;
}

StoreResult RequestQueue::Append(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                 std::uint16_t flags, std::uint16_t key)
{
    return Store(telegram, matchMode, matchValue, flags, key, false, !nonBlockingThread);
}

StoreResult RequestQueue::TryAppend(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                    std::uint16_t flags, std::uint16_t key)
{
    return Store(telegram, matchMode, matchValue, flags, key, false, false);
}

StoreResult RequestQueue::PushFront(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                    std::uint16_t flags)
{
    return Store(telegram, matchMode, matchValue, flags, 0, true, !nonBlockingThread);
}

StoreResult RequestQueue::TryPushFront(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                       std::uint16_t flags)
{
    return Store(telegram, matchMode, matchValue, flags, 0, true, false);
}

// The listener is copied out under the lock and called after StoreLocked has released it, so it
// may use the queue itself without blocking on the mutex. It stays empty when the store was
// refused, and then nobody is told.
StoreResult RequestQueue::Store(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                std::uint16_t flags, std::uint16_t key, bool front, bool mayWait)
{
    std::function<void()> listener;
    const StoreResult result = StoreLocked(telegram, matchMode, matchValue, flags, key, front, mayWait, listener);
    if (listener)
        listener();
    return result;
}

StoreResult RequestQueue::StoreLocked(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                      std::uint16_t flags, std::uint16_t key, bool front, bool mayWait,
                                      std::function<void()>& listener)
{
    std::unique_lock lock(mutex_);
    if (closed_)
        return StoreResult::Closed;
    // Append leaves the last slot free, so a PushFront always finds room behind a full run of appends.
    const int limit = front ? kTableCapacity : kTableCapacity - 1;
    const int segmentByte = telegram.bytes[3];
    // In per-segment mode this may create the table, so a first telegram to a segment needs no
    // preparation.
    SegmentRequestTable* table = &GetSegmentTable(segmentByte);
    while (table->count >= limit) {
        if (!mayWait) {
            FILE_LOG->warn("Request table of segment {} is full; a request was refused", segmentByte);
            return StoreResult::Full;
        }
        // The wait releases the mutex, so everything read before it may have changed. The
        // condition variable also serves key waiters and freed tables, so a wake does not prove
        // there is room and the loop tests the count again.
        condition_.wait(lock);
        if (closed_)
            return StoreResult::Closed;
        table = &GetSegmentTable(segmentByte);   // the table may have been freed meanwhile
    }
    // A telegram pushed to the front loses its key here, so it takes no part in a keyed sequence.
    RequestEntry entry = MakeStoredEntry(telegram, matchMode, matchValue, flags, front ? 0 : key);
    RequestEntry* slots = table->entries.get();
    if (front) {
        // Shifts the waiting entries back by one to open slot 0. Moving them as raw memory is
        // valid only while RequestEntry stays trivially copyable; the same holds for Remove.
        std::memmove(slots + 1, slots, sizeof(RequestEntry) * static_cast<std::size_t>(table->count));
        slots[0] = entry;
    } else {
        // The comparison covers the telegram's own length and runs over every entry in the table,
        // including those already sent and waiting for an answer. A duplicate returns before the
        // count changes, so the table stays as it was.
        if (!(flags & RequestFlag::kAllowDuplicate)) {
            const int length = GetTelegramLength(telegram);
            for (int i = 0; i < table->count; ++i)
                if (SameBytes(slots[i].telegram, telegram, length))
                    return StoreResult::Duplicate;
        }
        slots[table->count] = entry;
    }
    ++table->count;
    listener = storeListener_;
    return StoreResult::Stored;
}

// Deferred entries live in a list without a capacity test, so this never reports Full, and it
// makes no duplicate test either. Closed is the one way it can refuse.
StoreResult RequestQueue::AddDeferred(const Telegram& telegram, int matchMode, std::uint16_t matchValue,
                                      std::uint16_t flags)
{
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return StoreResult::Closed;
        SegmentRequestTable& table = GetSegmentTable(telegram.bytes[3]);
        const RequestEntry entry = MakeDeferredEntry(telegram, matchMode, matchValue, flags);
        if (GoesToDeferredFront(telegram))
            table.deferred.push_front(entry);
        else
            table.deferred.push_back(entry);
        listener = storeListener_;
    }
    if (listener)
        listener();
    return StoreResult::Stored;
}

// Reads every table, because the telegrams of one sequence may go to different segments. The
// caller must hold the mutex.
int RequestQueue::CountKeyed(std::uint16_t key) const
{
    int n = 0;
    for (const auto& table : tables_)
        for (int i = 0; i < table->count; ++i)
            if ((table->entries[i].flags & RequestFlag::kKeyed) && table->entries[i].key == key)
                ++n;
    return n;
}

// Works by looking again after each wake: a recorded completion wins, then a closed queue, then a
// sequence with nothing left, then the deadline. The completion is tested first so that a sequence
// which finished just before Close still reports success. Reading it also clears it, so one
// completion satisfies one waiter.
bool RequestQueue::WaitForKey(std::uint16_t key)
{
    key &= 0x7FFF;
    std::unique_lock lock(mutex_);
    // Every completion of a last telegram is recorded per key, so a waiter that wakes late
    // still finds its own; the deadline moves only when its own sequence makes progress.
    std::int64_t deadline = Now() + kKeyWaitMs;
    int remaining = CountKeyed(key);
    for (;;) {
        if (completedKeys_.test(key)) {
            completedKeys_.reset(key);
            return true;
        }
        if (closed_)
            return false;
        const int left = CountKeyed(key);
        if (left == 0)
            return false;   // dropped, refused or cleared before its last telegram completed
        // Only a falling count extends the deadline. If 3 telegrams were left and 1 remains, the
        // sequence gets a fresh 10000 ms; wakes caused by other sequences leave the deadline
        // alone.
        if (left < remaining) {
            remaining = left;
            deadline = Now() + kKeyWaitMs;
        }
        const std::int64_t wait = deadline - Now();
        if (wait <= 0)
            return false;
        condition_.wait_for(lock, std::chrono::milliseconds(wait));
    }
}

// Unlike FindTable, this creates a table that is not there yet. In per-segment mode byte 12 gets a
// table of its own, while byte 3 or 200 falls back to table 0. The tables are held by pointer, so
// a returned reference survives growth of the vector, but not SetPerSegmentMode(false), which
// frees the table.
SegmentRequestTable& RequestQueue::GetSegmentTable(int segmentByte)
{
    if (!perSegmentMode_ || segmentByte < 5 || segmentByte > 127)
        return *tables_[0];
    // A table can answer to two ids, so both are compared before a new one is made.
    for (auto& table : tables_)
        if (table->segmentId == static_cast<std::uint32_t>(segmentByte) ||
            table->secondId == static_cast<std::uint32_t>(segmentByte))
            return *table;
    auto table = std::make_unique<SegmentRequestTable>();
    table->segmentId = static_cast<std::uint32_t>(segmentByte);
    // A new table takes over the current pause, since SetSendPause reaches only the tables that
    // exist when it is called.
    table->sendPauseMs = tables_[0]->sendPauseMs;
    tables_.push_back(std::move(table));
    return *tables_.back();
}

// Lookup for queries and removals: it gives null for a segment without a table, so asking about a
// segment does not add one to the rotation. The caller holds the mutex.
SegmentRequestTable* RequestQueue::FindTable(int segmentByte)
{
    if (!perSegmentMode_ || segmentByte < 5 || segmentByte > 127)
        return tables_[0].get();
    for (auto& table : tables_)
        if (table->segmentId == static_cast<std::uint32_t>(segmentByte) ||
            table->secondId == static_cast<std::uint32_t>(segmentByte))
            return table.get();
    return nullptr;
}

// Closes the gap so that entries stay contiguous and in order. With 5 entries and index 1, three
// entries move down, slot 4 is reset and the count becomes 4. The index must be below the count,
// and references to entries at or behind it then show different contents.
void RequestQueue::Remove(SegmentRequestTable& table, int index)
{
    RequestEntry* slots = table.entries.get();
    const auto behind = static_cast<std::size_t>(table.count - index - 1);
    std::memmove(slots + index, slots + index + 1, sizeof(RequestEntry) * behind);
    slots[table.count - 1] = RequestEntry{};
    --table.count;
}

void RequestQueue::Complete(SegmentRequestTable& table, int index)
{
    const RequestEntry& entry = table.entries[index];
    // The key must be recorded before Remove, because the reference points into the slot that
    // Remove overwrites. Plain Remove records nothing, which is how WaitForKey tells a dropped
    // sequence from a finished one.
    if (entry.flags & RequestFlag::kLastOfKey)
        completedKeys_.set(entry.key);
    Remove(table, index);
}

void RequestQueue::SetLink(bool local, int answerTimeoutMs)
{
    std::lock_guard lock(mutex_);
    localLink_ = local;
    // Whole ticks of 100 ms, rounded down: 250 ms gives 2 ticks, 99 ms gives none, and a negative
    // time counts as 0.
    answerTicks_ = std::max(0, answerTimeoutMs / 100);
}

void RequestQueue::SetRetryCount(int count)
{
    std::lock_guard lock(mutex_);
    retryCount_ = std::clamp(count, 0, 0xFFFF);
}

int RequestQueue::RetryCount()
{
    std::lock_guard lock(mutex_);
    return retryCount_;
}

void RequestQueue::HoldSending(int ms)
{
    std::lock_guard lock(mutex_);
    holdTimer_.StartAt(static_cast<std::uint32_t>(std::max(0, ms)), Now());
}

void RequestQueue::SetSendPause(int ms)
{
    std::lock_guard lock(mutex_);
    for (auto& table : tables_)
        table->sendPauseMs = ms;
}

int RequestQueue::SendPauseMs()
{
    std::lock_guard lock(mutex_);
    return tables_.front()->sendPauseMs;
}

bool RequestQueue::IsPerSegmentMode()
{
    std::lock_guard lock(mutex_);
    return perSegmentMode_;
}

bool RequestQueue::IsSendingHeld()
{
    std::lock_guard lock(mutex_);
    const std::int64_t now = Now();
    // The hold timer runs on milliseconds and the send pause on microseconds, so each is asked
    // with its own clock reading.
    return holdTimer_.IsRunningAt(now) || tables_[0]->sendPauseTimer.IsRunningAt(NowUs());
}

std::int64_t RequestQueue::UsUntilSendingAllowed()
{
    std::lock_guard lock(mutex_);
    // Both are brought to microseconds and the longer one decides. With 5 ms of hold and 1200 us
    // of pause left, the result is 5000.
    return std::max(holdTimer_.RemainingMsAt(Now()) * 1000, tables_[0]->sendPauseTimer.RemainingMsAt(NowUs()));
}

void RequestQueue::DisarmSegmentTimers()
{
    std::lock_guard lock(mutex_);
    for (auto& table : tables_)
        table->segmentTimer.StartAt(0, Now());
}

// A store that has already copied the previous listener may still call it after this returns, so
// whatever the old listener uses must outlive that call.
void RequestQueue::SetStoreListener(std::function<void()> listener)
{
    std::lock_guard lock(mutex_);
    storeListener_ = std::move(listener);
}

void RequestQueue::StartSendPause()
{
    std::lock_guard lock(mutex_);
    SegmentRequestTable& table = *tables_[0];
    // The timer is fed microseconds here although its methods speak of milliseconds: a pause of 3
    // ms starts it with 3000. It must be read with NowUs() too.
    table.sendPauseTimer.StartAt(static_cast<std::uint32_t>(std::max(0, table.sendPauseMs)) * 1000, NowUs());
}

// Switching off frees every table except table 0 together with the requests in them, and sends the
// turn back to table 0. Key waiters whose telegrams went that way find none left and return false.
// Switching on moves nothing: entries already in table 0 stay there.
void RequestQueue::SetPerSegmentMode(bool on)
{
    std::lock_guard lock(mutex_);
    if (!on) {
        tables_.resize(1);
        currentTable_ = 0;
    }
    perSegmentMode_ = on;
    condition_.notify_all();   // appenders waiting on a freed table look again
}

void RequestQueue::AdvanceCurrentTable()
{
    std::lock_guard lock(mutex_);
    if (!perSegmentMode_)
        return;
    ++currentTable_;
    if (currentTable_ >= static_cast<int>(tables_.size()))
        currentTable_ = 0;
}

int RequestQueue::ServedSegment()
{
    std::lock_guard lock(mutex_);
    if (!perSegmentMode_ || currentTable_ < 0 || currentTable_ >= static_cast<int>(tables_.size()))
        return 0;
    return static_cast<int>(tables_[static_cast<std::size_t>(currentTable_)]->segmentId);
}

// Runs one pick under the lock and wakes waiters after releasing it, so they do not wake straight
// into a held mutex.
int RequestQueue::PickNextFromCurrent(Telegram& out, int& loginAction)
{
    bool wake = false;
    int result = 0;
    {
        std::lock_guard lock(mutex_);
        if (currentTable_ >= static_cast<int>(tables_.size()))
            currentTable_ = 0;
        SegmentRequestTable& table = perSegmentMode_ ? *tables_[static_cast<std::size_t>(currentTable_)] : *tables_[0];
        result = PickNext(table, out, closed_, retryCount_, wake, loginAction);
    }
    if (wake)
        condition_.notify_all();
    return result;
}

void RequestQueue::StartSegmentTimer(int segment, int ms)
{
    std::lock_guard lock(mutex_);
    GetSegmentTable(TableSegmentByte(segment)).segmentTimer.StartAt(static_cast<std::uint32_t>(std::max(0, ms)), Now());
}

void RequestQueue::StampSegmentTime(int segment)
{
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(TableSegmentByte(segment));
    // Restarts the timer with its previous period, and only if it is active, so a stamp never arms
    // a segment that had no timer set.
    if (table && table->segmentTimer.IsActive())
        table->segmentTimer.StartAt(static_cast<std::uint32_t>(table->segmentTimer.TimeoutMs()), Now());
}

bool RequestQueue::IsSegmentTimerExpired(int segment)
{
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(TableSegmentByte(segment));
    return table && table->segmentTimer.IsExpiredAt(Now());
}

std::int64_t RequestQueue::MsUntilSegmentTimer(int segment)
{
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(TableSegmentByte(segment));
    return table ? table->segmentTimer.RemainingMsAt(Now()) : 0;
}

// Derives the repeats from the retries used up: with a retry count of 6 and 4 left, the answer is
// 2. An unknown telegram gives 0, just like one that was never repeated.
int RequestQueue::GetRepeatCount(const Telegram& telegram)
{
    Telegram wire = telegram;
    // Stored telegrams hold byte 0 with its bits reversed, so the copy is turned round before
    // comparing; 0x01 becomes 0x80.
    wire.bytes[0] = ReverseByteBits(telegram.bytes[0]);
    const int length = GetTelegramLength(wire);
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(wire.bytes[3]);
    if (!table)
        return 0;
    constexpr std::uint16_t kInUseAndSent = RequestFlag::kInUse | RequestFlag::kSent;
    for (int i = 0; i < table->count && (table->entries[i].flags & kInUseAndSent) == kInUseAndSent; ++i)
        if (SameBytes(table->entries[i].telegram, wire, length))
            return retryCount_ - table->entries[i].retriesLeft;
    return 0;
}

// Looks through the deferred list as well as the table. A module of -1 also skips the group test,
// so group and module telegrams both count then.
bool RequestQueue::IsPending(int segment, int module, bool group, int command, int data0, int data1)
{
    const int segmentByte = TableSegmentByte(segment);
    auto matches = [&](const RequestEntry& entry) {
        const auto& b = entry.telegram.bytes;
        // Outside per-segment mode table 0 holds the telegrams of all segments, so finding the
        // table is not enough and the segment byte must be compared.
        if (b[3] != segmentByte)
            return false;
        if (module != -1 && (b[4] != module || IsGroupTelegram(entry.telegram) != group))
            return false;
        if (command == -1)
            return true;
        if (b[5] != command)
            return false;
        if (data0 == -1)
            return true;
        return b[6] == data0 && (data1 == -1 || b[7] == data1);
    };
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(segmentByte);
    if (!table)
        return false;
    if (std::ranges::any_of(table->deferred, matches))
        return true;
    return std::any_of(table->entries.get(), table->entries.get() + table->count, matches);
}

// Removes matching entries whether sent or not, and leaves group telegrams alone. Waiters are
// woken only when a table slot was freed, as deferred entries take up no table room.
void RequestQueue::RemoveModuleRequests(int segment, int module, int command)
{
    const int segmentByte = TableSegmentByte(segment);
    auto matches = [&](const RequestEntry& entry) {
        const auto& b = entry.telegram.bytes;
        return b[3] == segmentByte && b[4] == module && !IsGroupTelegram(entry.telegram) &&
               (command == -1 || b[5] == command);
    };
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        SegmentRequestTable* table = FindTable(segmentByte);
        if (!table)
            return;
        table->deferred.remove_if(matches);
        for (int i = 0; i < table->count;) {
            // After a removal the next entry has moved into slot i, so the index advances only
            // when nothing was removed.
            if (matches(table->entries[i])) {
                Remove(*table, i);
                removed = true;
            } else {
                ++i;
            }
        }
    }
    if (removed)
        condition_.notify_all();
}

void RequestQueue::RemoveDeferredRequests(int segment, int module, int command, int data0, int data1)
{
    const int segmentByte = TableSegmentByte(segment);
    std::lock_guard lock(mutex_);
    if (SegmentRequestTable* table = FindTable(segmentByte))
        table->deferred.remove_if([&](const RequestEntry& entry) {
            const auto& b = entry.telegram.bytes;
            return b[4] == module && !IsGroupTelegram(entry.telegram) && b[5] == command && b[6] == data0 &&
                   b[7] == data1;
        });
}

// Restricted to entries flagged kPartlyAnswered. True means an entry went, or that the table is
// empty and the arguments are one of the two accepted final forms, for example command 0x78 with
// both data bytes -1.
bool RequestQueue::RemoveFlaggedRequests(int segment, int module, int command, int data0, int data1)
{
    const int segmentByte = TableSegmentByte(segment);
    bool removed = false;
    bool emptyAndFinal = false;
    {
        std::lock_guard lock(mutex_);
        SegmentRequestTable* table = FindTable(segmentByte);
        if (!table)
            return false;
        for (int i = 0; i < table->count;) {
            const RequestEntry& entry = table->entries[i];
            const auto& b = entry.telegram.bytes;
            if ((entry.flags & RequestFlag::kPartlyAnswered) && b[3] == segmentByte && b[4] == module &&
                !IsGroupTelegram(entry.telegram) && b[5] == command && (data0 == -1 || b[6] == data0) &&
                (data1 == -1 || b[7] == data1)) {
                Remove(*table, i);
                removed = true;
            } else {
                ++i;
            }
        }
        // The last answers of a multi-part read may arrive after its entry has already gone.
        emptyAndFinal = table->count == 0 && ((command == 0x78 && data0 == -1 && data1 == -1) ||
                                              (command == 0x7E && data0 == 0xFF && data1 == 1));
    }
    if (removed)
        condition_.notify_all();
    return removed || emptyAndFinal;
}

// Queued entries stay in place. The flag is set under the mutex, so a waiter either sees it before
// sleeping or is asleep and gets the wake; blocked stores then return Closed.
void RequestQueue::Close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    condition_.notify_all();
}

// Empties the tables without freeing them, so their ids, pauses and timers remain. Blocked
// appenders find room and go on, while key waiters without a recorded completion find no telegram
// left and return false.
void RequestQueue::Clear()
{
    {
        std::lock_guard lock(mutex_);
        for (auto& table : tables_) {
            table->deferred.clear();
            std::fill(table->entries.get(), table->entries.get() + table->count, RequestEntry{});
            table->count = 0;
            table->sentCount = 0;
            table->echoCount = 0;
        }
        closed_ = false;
    }
    condition_.notify_all();
}

// Counts table entries only; telegrams on a deferred list do not make the queue non-empty.
bool RequestQueue::IsEmpty()
{
    std::lock_guard lock(mutex_);
    return std::ranges::all_of(tables_, [](const auto& table) { return table->count == 0; });
}

// The result is a copy taken under the lock, so it stays valid while other threads change the
// queue, but may be out of date at once.
std::vector<RequestEntry> RequestQueue::TableEntries(int segmentByte)
{
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(segmentByte);
    if (!table)
        return {};
    return {table->entries.get(), table->entries.get() + table->count};
}

std::vector<RequestEntry> RequestQueue::DeferredEntries(int segmentByte)
{
    std::lock_guard lock(mutex_);
    SegmentRequestTable* table = FindTable(segmentByte);
    if (!table)
        return {};
    return {table->deferred.begin(), table->deferred.end()};
}

RequestQueue& GlobalRequestQueue()
{
    // Constructed on the first call; the language guarantees that threads calling at the same
    // moment share that one construction.
    static RequestQueue queue;
    return queue;
}
