// requestqueuetests.cpp — the request queue driven by a scripted session on a clock the tests move.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "buscommunication/unansweredrequest.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "protocol/telegramframe.h"
#include "tests/support/languagefixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

// Plays both ends of the request queue: a test stores telegrams, picks them as the sender would,
// and hands echoes and answers back as the bus would, while time moves by a fake clock or by
// ticks. An entry normally passes from stored to sent, echoed and answered, and the tests stop at
// different stages to see what is sent next, repeated, held or given up. Calls that block run on a
// second thread and are released by a removal, a completion, a wake-up or Close. The last two
// tests follow unanswered requests into the error messages.
constexpr std::uint8_t kQueueOwnId = 1;

// An 8-byte status request 6E sub 00 to a module of the own segment, answer wanted; its
// answer ends the request (no further parts follow).
Telegram Read(std::uint8_t module, std::uint8_t sub = 0xF8)
{
    return MakeRequest(kQueueOwnId, 0x05, 0, module, {0x6E, sub, 0x00});
}

// The module's answer to Read: same command, byte 6 = sub-code minus 0x80.
Telegram ReadAnswer(std::uint8_t module, std::uint8_t sub = 0xF8)
{
    return MakeTelegram(module, 0x0C, 0, kQueueOwnId, {0x6E, static_cast<std::uint8_t>(sub - 0x80), 1, 2, 3});
}

// Closes the queue when a test ends early, so no waiter outlives it.
struct CloseOnExit {
    RequestQueue& queue;
    // A future from std::async waits for its task in its destructor, and locals are destroyed in
    // reverse order. The guard must therefore be declared after the future it protects, so that
    // Close lets the blocked call return before the future waits for it.
    ~CloseOnExit() { queue.Close(); }
};

class RequestQueueTest : public ::testing::Test {
protected:
    // Settings() is shared by the whole test program, so the mode is put back to 0 on both sides
    // of a test.
    void SetUp() override { Settings().sendBufferMode = 0; }
    void TearDown() override { Settings().sendBufferMode = 0; }

    FakeClock clock_;
    RequestQueue queue_{clock_.AsClock()};
    QueuePump pump_{queue_, clock_};
};

}  // namespace

TEST_F(RequestQueueTest, EqualTelegramsAreStoredOnceUnlessAllowed)
{
    const Telegram t = Read(20);
    // The arguments after the telegram are match mode, match value, flags and key.
    EXPECT_EQ(queue_.Append(t, 1, 0, 0, 0), StoreResult::Stored);
    EXPECT_EQ(queue_.Append(t, 1, 0, 0, 0), StoreResult::Duplicate);
    EXPECT_EQ(queue_.Append(t, 1, 0, RequestFlag::kAllowDuplicate, 0), StoreResult::Stored);
    EXPECT_EQ(queue_.PushFront(t, 1, 0, 0), StoreResult::Stored);
    EXPECT_EQ(queue_.TableEntries(0).size(), 3u);
    EXPECT_EQ(queue_.Append(Read(21), 1, 0, 0, 0), StoreResult::Stored);

    // A duplicate flag is a request of the caller, never kept in the entry.
    for (const RequestEntry& e : queue_.TableEntries(0))
        EXPECT_EQ(e.flags & RequestFlag::kAllowDuplicate, 0);
}

TEST_F(RequestQueueTest, StoringKeepsTheCallerFlagsTheRulesAllow)
{
    // All flag bits but the top one are offered, so whatever is missing from the stored entries
    // was filtered out by the queue.
    const std::uint16_t all = 0x7FFF;
    queue_.Append(Read(20), 1, 7, all, 5 | kLastOfKeyBit);
    // Without an answer to wait for, the caller's flags and key are dropped: the key 5 becomes 0,
    // and kNoAnswer and kNoEcho are set instead.
    queue_.Append(Read(21), MatchMode::kNone, 7, all, 5);
    queue_.Append(MakeRequest(kQueueOwnId, 0x07, 0, 0, {0x78, 0xFF, 0x00}), 1, 0, 0, 0);   // module byte 0
    const auto entries = queue_.TableEntries(0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].flags, RequestFlag::kInUse | RequestFlag::kStoredCallerBits | RequestFlag::kKeyed |
                                    RequestFlag::kLastOfKey);
    // kLastOfKeyBit travels in the key argument but is stored as the flag kLastOfKey, leaving the
    // plain key 5.
    EXPECT_EQ(entries[0].key, 5);
    EXPECT_EQ(entries[0].matchValue, 7);
    EXPECT_EQ(entries[1].flags, RequestFlag::kInUse | RequestFlag::kNoAnswer | RequestFlag::kNoEcho);
    EXPECT_EQ(entries[1].key, 0);
    EXPECT_EQ(entries[1].matchMode, 0);
    EXPECT_EQ(entries[2].flags, RequestFlag::kInUse | RequestFlag::kNoEcho);
}

TEST_F(RequestQueueTest, AFullTableRefusesNonBlockingStoresAndWakesABlockedAppend)
{
    // Capacity minus 2 copies for module 20 and one telegram for module 29 leave a single free
    // slot. Module 29 has its own telegram so that exactly one entry can be removed later.
    for (int i = 0; i < kTableCapacity - 2; ++i)
        queue_.Append(Read(20), 1, 0, RequestFlag::kAllowDuplicate, 0);
    queue_.Append(Read(29), 1, 0, 0, 0);
    ASSERT_EQ(queue_.TableEntries(0).size(), static_cast<std::size_t>(kTableCapacity - 1));
    const Telegram extra = Read(30);
    EXPECT_EQ(queue_.TryAppend(extra, 1, 0, 0, 0), StoreResult::Full);
    EXPECT_EQ(queue_.TryPushFront(extra, 1, 0, 0), StoreResult::Stored);   // the last slot is kept for it
    EXPECT_EQ(queue_.TryPushFront(extra, 1, 0, 0), StoreResult::Full);

    // The session thread is marked and never waits either.
    std::async(std::launch::async, [&] {
        // Append waits for room unless its thread is marked; then it returns Full at once. Setting
        // the mark inside the task keeps it off the test's own thread.
        RequestQueue::MarkNonBlockingThread(true);
        EXPECT_EQ(queue_.Append(Read(31), 1, 0, 0, 0), StoreResult::Full);
    }).get();

    auto blocked = std::async(std::launch::async, [&] { return queue_.Append(Read(31), 1, 0, 0, 0); });
    CloseOnExit closer{queue_};
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    // Removing module 30 frees just the reserved slot, so the append goes on waiting; removing
    // module 29 brings the table to capacity minus 2, and the append takes the slot that opens.
    queue_.RemoveModuleRequests(0, 30, -1);
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);   // 16249 entries: still no room
    queue_.RemoveModuleRequests(0, 29, -1);
    ASSERT_EQ(blocked.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), StoreResult::Stored);

    // The append that just succeeded filled the table up to the reserved slot again, so this one
    // blocks until Close ends it with Closed instead of Stored.
    auto closed = std::async(std::launch::async, [&] { return queue_.Append(Read(32), 1, 0, 0, 0); });
    EXPECT_EQ(closed.wait_for(50ms), std::future_status::timeout);
    queue_.Close();
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(closed.get(), StoreResult::Closed);
}

TEST_F(RequestQueueTest, AKeyedSequenceGoesOutOneAtATimeAndEndsTheWait)
{
    const std::uint16_t key = queue_.NextRequestKey();
    const std::uint8_t modules[] = {20, 21, 22};
    for (int i = 0; i < 3; ++i)
        queue_.Append(Read(modules[i]), 1, 0, 0, i == 2 ? key | kLastOfKeyBit : key);
    queue_.Append(Read(40), 1, 0, 0, 0);   // unkeyed traffic goes on beside the sequence

    auto waiter = std::async(std::launch::async, [&] { return queue_.WaitForKey(key); });
    CloseOnExit closer{queue_};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PickedTelegram first = pump_.Pick();
        ASSERT_EQ(first.result, PickResult::kSend);
        EXPECT_EQ(first.telegram.bytes[4], modules[i]);
        if (i == 0) {
            // While module 20 is outstanding, the next keyed telegram is held back, so the pick
            // passes over modules 21 and 22 and takes 40.
            const PickedTelegram other = pump_.Pick();
            EXPECT_EQ(other.telegram.bytes[4], 40);
            pump_.Echo(other);
            pump_.Answer(ReadAnswer(40));
        }
        EXPECT_EQ(pump_.Pick().result, PickResult::kNothingNow);   // the next one waits
        pump_.Echo(first);
        // An echo alone does not finish a step: the waiter is still blocked, and on the last round
        // it is the answer from module 22 that releases it.
        EXPECT_EQ(waiter.wait_for(0ms), std::future_status::timeout);
        pump_.Answer(ReadAnswer(modules[i]));
    }
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
    EXPECT_TRUE(queue_.IsEmpty());
}

TEST_F(RequestQueueTest, EveryCompletedKeyIsRememberedUntilItsWaiterComes)
{
    const std::uint16_t a = queue_.NextRequestKey();
    const std::uint16_t b = queue_.NextRequestKey();
    queue_.Append(Read(20), 1, 0, 0, a | kLastOfKeyBit);
    queue_.Append(Read(21), 1, 0, 0, b | kLastOfKeyBit);
    // Both keys complete before anyone waits. Remembering just the latest one would lose the
    // other, so each WaitForKey has to find its own result stored.
    for (int i = 0; i < 2; ++i) {
        const PickedTelegram p = pump_.Pick();
        pump_.Echo(p);
        pump_.Answer(ReadAnswer(p.telegram.bytes[4]));
    }
    EXPECT_TRUE(queue_.WaitForKey(a));
    EXPECT_TRUE(queue_.WaitForKey(b));
}

TEST_F(RequestQueueTest, WaitForKeyGivesUpWithoutProgressOrWithoutItsTelegrams)
{
    const std::uint16_t key = queue_.NextRequestKey();
    queue_.Append(Read(20), 1, 0, 0, key | kLastOfKeyBit);
    const int readsBefore = clock_.Reads();
    auto waiter = std::async(std::launch::async, [&] { return queue_.WaitForKey(key); });
    CloseOnExit closer{queue_};
    // The clock moves only once the waiter has its deadline, however late its thread starts.
    ASSERT_TRUE(Eventually([&] { return clock_.Reads() > readsBefore; }));
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    // Other traffic wakes the waiter while time passes; that alone does not keep it waiting.
    clock_.Advance(9000);
    queue_.WakeWaiters();
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    // In all 10001 ms have passed without progress, against 9000 at the check before, so the limit
    // lies between them. The clock moves first and the wake-up follows, so that the waiter looks
    // at the new time.
    clock_.Advance(1001);
    queue_.WakeWaiters();
    ASSERT_EQ(waiter.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waiter.get());

    // A last telegram refused as a duplicate can never complete: no wait at all.
    const std::uint16_t refused = queue_.NextRequestKey();
    EXPECT_EQ(queue_.Append(Read(20), 1, 0, 0, refused | kLastOfKeyBit), StoreResult::Duplicate);
    EXPECT_FALSE(queue_.WaitForKey(refused));

    queue_.Close();
    EXPECT_FALSE(queue_.WaitForKey(key));
}

TEST_F(RequestQueueTest, ALostTelegramIsRepeatedWithoutCostThenGivenUp)
{
    queue_.SetLink(true, 300);   // T = 3 ticks
    queue_.SetRetryCount(6);
    queue_.Append(Read(20), 1, 0, 0, 0);
    ASSERT_EQ(pump_.Pick().result, PickResult::kSend);
    int repeats = 0;
    for (int round = 0; round < 40; ++round) {
        // The echo wait is 5 + 3 = 8 ticks: after 7 nothing is due, and the eighth makes the
        // telegram come back as kRepeatNoEcho.
        pump_.Tick(7);
        EXPECT_EQ(pump_.Pick().result, PickResult::kNothingNow);   // 5 + T ticks have not passed
        pump_.Tick(1);
        const PickedTelegram p = pump_.Pick();
        if (p.result == PickResult::kUnanswered) {
            EXPECT_EQ(p.telegram.bytes[4], 20);
            break;
        }
        ASSERT_EQ(p.result, PickResult::kRepeatNoEcho);
        // Repeats for a missing echo leave the retry count at 6, so they have a limit of their
        // own: 20 repeats, then the 21st round reports the telegram unanswered and takes it out.
        EXPECT_EQ(queue_.TableEntries(0)[0].retriesLeft, 6);
        ++repeats;
    }
    EXPECT_EQ(repeats, 20);
    EXPECT_TRUE(queue_.IsEmpty());
}

// The line gives the echoes back one after the other: a telegram sent behind others starts its
// echo wait only once theirs are back, so a slow line repeats none of them. An echo that never
// comes costs only its own telegram a repeat; the one behind it starts waiting then.
TEST_F(RequestQueueTest, AnEchoWaitStartsOnceTheEchoesBeforeItAreBack)
{
    queue_.SetLink(true, 300);   // the echo wait: 5 + 3 ticks
    std::vector<PickedTelegram> sent;
    for (const std::uint8_t module : {20, 21, 22}) {
        queue_.Append(Read(module), 1, 0, 0, 0);
        sent.push_back(pump_.Pick());
        ASSERT_EQ(sent.back().result, PickResult::kSend);
    }
    // Each echo comes 7 ticks after the one before, so module 22 gets its echo 21 ticks after
    // sending, far beyond 8. No repeat may appear, since its wait starts when the echo of module
    // 21 is in.
    for (const PickedTelegram& echo : sent) {
        pump_.Tick(7);
        EXPECT_EQ(pump_.Pick().result, PickResult::kNothingNow) << "module " << int{echo.telegram.bytes[4]};
        pump_.Echo(echo);
        pump_.Answer(ReadAnswer(echo.telegram.bytes[4]));
    }
    ASSERT_TRUE(queue_.IsEmpty());

    for (const std::uint8_t module : {23, 24}) {
        queue_.Append(Read(module), 1, 0, 0, 0);
        ASSERT_EQ(pump_.Pick().result, PickResult::kSend);
    }
    // No echoes come this time. Module 23 is repeated after 8 ticks, which clears the way for
    // module 24: its own 8 ticks start then, and it is repeated at tick 16, not together with 23.
    for (const std::uint8_t module : {23, 24}) {
        pump_.Tick(7);
        EXPECT_EQ(pump_.Pick().result, PickResult::kNothingNow);
        pump_.Tick(1);
        const PickedTelegram again = pump_.Pick();
        EXPECT_EQ(again.result, PickResult::kRepeatNoEcho);
        EXPECT_EQ(again.telegram.bytes[4], module);
    }
}

TEST_F(RequestQueueTest, AMissingAnswerCostsRepeatsThenIsReportedOrDropped)
{
    queue_.SetRetryCount(3);
    queue_.Append(Read(20), 1, 0, 0, 0);
    queue_.Append(Read(21), 1, 0, RequestFlag::kSilentTimeout, 0);
    std::vector<int> results20, results21;
    for (int round = 0; round < 10 && !queue_.IsEmpty(); ++round) {
        for (int n = 0; n < 2; ++n) {
            const PickedTelegram p = pump_.Pick();
            if (p.result == PickResult::kNothingNow || p.result == PickResult::kEmpty)
                continue;
            (p.telegram.bytes[4] == 20 ? results20 : results21).push_back(p.result);
            // The echo is given for each sending, so what is missing is the answer, and the
            // repeats count against the retry count, unlike those for a lost telegram.
            if (p.result != PickResult::kUnanswered)
                pump_.Echo(p);
        }
        pump_.Tick(20);
    }
    // The numbers are pick results: 1 for the first send, -3 for each of the three repeats the
    // retry count allows, -4 for unanswered. The entry with kSilentTimeout is removed after its
    // repeats without that last result.
    const std::vector<int> reported{1, -3, -3, -3, -4};
    const std::vector<int> dropped{1, -3, -3, -3};
    EXPECT_EQ(results20, reported);
    EXPECT_EQ(results21, dropped);
    EXPECT_TRUE(queue_.IsEmpty());
}

TEST_F(RequestQueueTest, HoldAfterEchoCompletesWithoutAnAnswer)
{
    // In this mode the match value is a time: 60 ticks from the echo, during which the second
    // telegram for module 20 must wait although no answer is expected.
    queue_.Append(Read(20), MatchMode::kHoldAfterEcho, 60, 0, 0);
    queue_.Append(Read(20, 0xFA), 1, 0, 0, 0);
    const PickedTelegram p = pump_.Pick();
    pump_.Echo(p);
    pump_.Tick(59);
    EXPECT_EQ(pump_.Pick().result, PickResult::kNothingNow);   // the module is held
    pump_.Tick(1);
    const PickedTelegram next = pump_.Pick();
    EXPECT_EQ(next.result, PickResult::kSend);
    EXPECT_EQ(next.telegram.bytes[6], 0xFA);
}

TEST_F(RequestQueueTest, AProgressReportRenewsTheWaitButLeavesNoRepeats)
{
    queue_.SetRetryCount(6);
    queue_.Append(MakeRequest(kQueueOwnId, 0x05, 0, 20, {0x7C, 0x01, 0x00}), MatchMode::kDataByte6Progress, 9, 0, 0);
    const PickedTelegram p = pump_.Pick();
    pump_.Echo(p);
    pump_.Tick(15);
    // Byte 6 is 06 and not the awaited 9, so the entry stays. With 15 of 20 ticks used the timer
    // goes back to 20, and the retries left fall from 6 to 0.
    pump_.Answer(MakeTelegram(20, 0x04, 0, kQueueOwnId, {0x7C, 0x06, 0x00}));
    auto entries = queue_.TableEntries(0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].answerTimer, 20);
    EXPECT_EQ(entries[0].retriesLeft, 0);
    pump_.Answer(MakeTelegram(20, 0x04, 0, kQueueOwnId, {0x7C, 0x09, 0x00}));
    EXPECT_TRUE(queue_.IsEmpty());
}

TEST_F(RequestQueueTest, TooManyTelegramsInFlightOnARemoteLinkHoldThenResend)
{
    queue_.SetLink(false, 0);
    for (int m = 0; m < 22; ++m)
        queue_.Append(Read(static_cast<std::uint8_t>(20 + m)), 1, 0, 0, 0);
    for (int m = 0; m < 21; ++m)
        ASSERT_EQ(pump_.Pick().result, PickResult::kSend);
    EXPECT_EQ(pump_.Pick().result, PickResult::kHold);
    clock_.Advance(5000);
    EXPECT_EQ(pump_.Pick().result, PickResult::kHold);
    // Now 11000 ms have passed where 5000 were too few. The pick that notices it still returns
    // kHold; the one after it starts over with module 20, as a plain kSend rather than a repeat.
    clock_.Advance(6000);
    EXPECT_EQ(pump_.Pick().result, PickResult::kHold);   // this pick takes the burst back
    const PickedTelegram again = pump_.Pick();
    EXPECT_EQ(again.result, PickResult::kSend);
    EXPECT_EQ(again.telegram.bytes[4], 20);
}

TEST_F(RequestQueueTest, DeferredEntriesOfAModuleEnterOneAtATimeExceptPriorityOnes)
{
    const Telegram first = MakeRequest(kQueueOwnId, 0x05, 0, 20, {0x7C, 0x05, 0x00});
    const Telegram second = MakeRequest(kQueueOwnId, 0x05, 0, 20, {0x7C, 0x06, 0x00});
    const Telegram other = MakeRequest(kQueueOwnId, 0x05, 0, 21, {0x7C, 0x06, 0x00});
    // Deferred entries wait in a list of their own and move into the table one at a time per
    // module; both entries for module 20 are added before the one for 21.
    queue_.AddDeferred(first, 1, 0, 0);
    queue_.AddDeferred(second, 1, 0, 0);
    queue_.AddDeferred(other, 1, 0, 0);
    PickedTelegram p = pump_.Pick();
    EXPECT_EQ(p.telegram.bytes[6], 0x05);
    p = pump_.Pick();   // module 20 is at the head: module 21 overtakes its second entry
    EXPECT_EQ(p.telegram.bytes[4], 21);
    EXPECT_EQ(queue_.DeferredEntries(0).size(), 1u);
    // A direct request for module 20 waits behind the module's deferred ones.
    queue_.Append(Read(20), 1, 0, 0, 0);
    // Module 20 still has its first request outstanding and its second one deferred, so neither
    // that one nor the direct request may go out.
    EXPECT_EQ(pump_.Pick().result, PickResult::kNothingNow);

    // A priority entry (no answer, no echo, a login telegram) enters at once.
    const Telegram login = MakeRequest(kQueueOwnId, 0x08, 0, 20, {0x78, 1, 2, 3, 4, 5, 6});
    queue_.AddDeferred(login, MatchMode::kNone, 0, RequestFlag::kNoEcho);
    p = pump_.Pick();
    EXPECT_EQ(p.result, PickResult::kSend);
    EXPECT_EQ(p.telegram.bytes[5], 0x78);
    EXPECT_EQ(queue_.DeferredEntries(0).size(), 1u);
}

TEST_F(RequestQueueTest, EchoesConfirmOnlyTheirOwnEntry)
{
    queue_.Append(Read(20), 1, 0, 0, 0);
    queue_.Append(MakeRequest(kQueueOwnId, 0x05, 0, 21, {0x7E, 0xFF, 0x01}), MatchMode::kNone, 0, 0, 0);
    const PickedTelegram a = pump_.Pick();
    const PickedTelegram b = pump_.Pick();
    // Differs from the sent telegram in byte 6 alone, so a match by module or command would
    // confirm the wrong entry.
    PickedTelegram stranger = a;
    stranger.telegram.bytes[6] = 0xFA;
    pump_.Echo(stranger);
    auto entries = queue_.TableEntries(0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].flags & RequestFlag::kEchoSeen, 0);
    // The timer stands at 5 while the echo is awaited and at 20 once it is seen; still finding 5
    // shows that the strange echo changed nothing.
    EXPECT_EQ(entries[0].answerTimer, 5);

    pump_.Echo(a);
    pump_.Echo(b);   // no answer wanted: its echo completes it
    entries = queue_.TableEntries(0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].flags & RequestFlag::kEchoSeen, 0);
    EXPECT_EQ(entries[0].answerTimer, 20);
}

TEST_F(RequestQueueTest, RepeatCountOfASentTelegram)
{
    queue_.SetRetryCount(6);
    queue_.Append(Read(20), 1, 0, 0, 0);
    PickedTelegram p = pump_.Pick();
    for (int i = 0; i < 2; ++i) {
        pump_.Echo(p);
        pump_.Tick(20);
        p = pump_.Pick();
        ASSERT_EQ(p.result, PickResult::kRepeat);
    }
    EXPECT_EQ(queue_.GetRepeatCount(p.telegram), 2);
    EXPECT_EQ(queue_.GetRepeatCount(ReadAnswer(20)), 0);
}

namespace {

// One row of the table below: the request is stored with mode, value and flags, then the answer
// arrives, and the last field tells whether it ends the request.
struct MatchCase {
    const char* name;
    int mode;
    std::uint16_t value;
    std::uint16_t flags;
    Telegram request;
    Telegram answer;
    bool matches;
};

}  // namespace

TEST_F(RequestQueueTest, AnswersAreRecognisedByTheMatchMode)
{
    const Telegram read = Read(20);
    const Telegram group = MakeRequest(kQueueOwnId, 0x07, 0, 3, {0x78, 0xFF, 0x00});
    // The data starts at byte 5, so 0x55 lands in byte 13. With kMatchByte13 the answer must carry
    // that value in its byte 7: 0x55 passes, 0x54 does not.
    const Telegram write20 = MakeRequest(kQueueOwnId, 0x0D, 0, 20, {0x7A, 0xF6, 0x03, 4, 5, 6, 7, 8, 0x55});
    // Several modes differ in what the answer's byte 6 is compared with. For request F8, mode 1
    // wants 78, mode 4 wants F8, mode 8 a low nibble of 8, as in 38, and mode 16 the match value.
    // The higher bits add a check of byte 7: 0x100 against the request's own, 0x400 equal to the
    // match value, 0x800 above it.
    const MatchCase cases[] = {
        {"ack from the module", 0, 0, 0, read, MakeAck(20), true},
        {"ack from another module", 0, 0, 0, read, MakeAck(21), false},
        {"ack must be short", 0, 0, 0, read, MakeTelegram(20, 0x08, 0, 1, {0x00}), false},
        {"ack from the given id", MatchMode::kAckFromValue, 33, 0, read, MakeAck(33), true},
        {"ack to a group from anyone", 0x80, 0, 0, group, MakeAck(99), true},
        {"0x80 needs a group entry", 0x80, 0, 0, read, MakeAck(20), false},
        {"ack from another segment", MatchMode::kOtherSegment, 9, 0, read, MakeAck(20, 9), true},
        {"sub-code answer", 1, 0, 0, read, ReadAnswer(20), true},
        {"sub-code answer, other command", 1, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x79, 0x78}), false},
        {"sub-code answer from a stranger", 1, 0, 0, read, ReadAnswer(21), false},
        {"reply codes", 2, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0xFD}), true},
        {"same byte 6", 4, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0xF8}), true},
        {"low nibble", 8, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x38}), true},
        {"byte 6 value", 16, 0x55, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x55}), true},
        {"byte 6 value and byte 13", 16, 0xF6, RequestFlag::kMatchByte13, write20,
         MakeTelegram(20, 0x04, 0, 1, {0x7A, 0xF6, 0x55}), true},
        {"byte 13 differs", 16, 0xF6, RequestFlag::kMatchByte13, write20,
         MakeTelegram(20, 0x04, 0, 1, {0x7A, 0xF6, 0x54}), false},
        {"byte 7 too", 0x101, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x78, 0x00}), true},
        {"byte 7 differs", 0x101, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x78, 0x01}), false},
        {"byte 7 value", 0x401, 7, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x78, 0x07}), true},
        {"byte 7 above value", 0x801, 7, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x78, 0x07}), false},
        {"command only", MatchMode::kCommandOnly, 0, 0, read, MakeTelegram(20, 0x04, 0, 1, {0x6E, 0x00}), true},
        {"unknown mode", 0x3, 0, 0, read, ReadAnswer(20), false},
        {"group answers never count", 1, 0, 0, read, MakeTelegram(20, 0x06, 0, 1, {0x6E, 0x78}), false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that does not match leaves its request behind, which would spoil the next row's
        // empty check.
        queue_.Clear();
        queue_.Append(c.request, c.mode, c.value, c.flags, 0);
        pump_.Echo(pump_.Pick());
        pump_.Answer(c.answer);
        EXPECT_EQ(queue_.IsEmpty(), c.matches);
    }
}

TEST_F(RequestQueueTest, MultiPartAnswersKeepTheirEntryUntilTheReaderRemovesIt)
{
    queue_.AddDeferred(MakeRequest(kQueueOwnId, 0x05, 0, 20, {0x7E, 0xFF, 0x01}), 0x102, 0, 0);
    queue_.Append(MakeRequest(kQueueOwnId, 0x05, 0, 21, {0x78, 0xFE, 0x00}), 1, 0, 0, 0);
    const PickedTelegram texts = pump_.Pick();
    const PickedTelegram identity = pump_.Pick();
    pump_.Echo(texts);
    pump_.Echo(identity);
    pump_.Answer(MakeTelegram(20, 0x0C, 0, 1, {0x7E, 0x7F, 0x01}));
    pump_.Answer(MakeTelegram(21, 0x0C, 0, 1, {0x78, 0x7E}));
    auto entries = queue_.TableEntries(0);
    ASSERT_EQ(entries.size(), 1u);   // the identity request to 78 FE is done with one answer
    EXPECT_EQ(entries[0].flags & (RequestFlag::kPartlyAnswered | RequestFlag::kFromDeferred),
              RequestFlag::kPartlyAnswered);
    EXPECT_TRUE(queue_.IsPending(0, 20, false, 0x7E, 0xFF, 1));
    EXPECT_FALSE(queue_.RemoveFlaggedRequests(0, 20, 0x7E, 0xFF, 2));
    EXPECT_TRUE(queue_.RemoveFlaggedRequests(0, 20, 0x7E, 0xFF, 1));
    EXPECT_TRUE(queue_.IsEmpty());
    EXPECT_TRUE(queue_.RemoveFlaggedRequests(0, 20, 0x7E, 0xFF, 1));   // late last part: still done
}

TEST_F(RequestQueueTest, PendingQueriesAndRemovalByModule)
{
    queue_.Append(Read(20), 1, 0, 0, 0);
    queue_.Append(MakeRequest(kQueueOwnId, 0x07, 0, 20, {0x78, 0xFF, 0x00}), 1, 0, 0, 0);   // group 20
    queue_.AddDeferred(MakeRequest(kQueueOwnId, 0x05, 0, 20, {0x7A, 0xFF, 0x01}), 1, 0, 0);
    // The arguments are segment, module, whether the id is a group, then command, byte 6 and byte
    // 7; -1 stands for any value.
    EXPECT_TRUE(queue_.IsPending(0, -1, false, -1, -1, -1));
    EXPECT_TRUE(queue_.IsPending(0, 20, false, 0x6E, 0xF8, 0x00));
    EXPECT_FALSE(queue_.IsPending(0, 20, false, 0x6E, 0xF8, 0x01));
    EXPECT_TRUE(queue_.IsPending(0, 20, false, 0x6E, -1, 0x01));   // byte 7 counts only with byte 6
    EXPECT_TRUE(queue_.IsPending(0, 20, true, 0x78, 0xFF, -1));
    EXPECT_TRUE(queue_.IsPending(0, 20, false, 0x7A, -1, -1));    // in the deferred list
    EXPECT_FALSE(queue_.IsPending(7, -1, false, -1, -1, -1));

    queue_.RemoveModuleRequests(0, 20, -1);
    EXPECT_FALSE(queue_.IsPending(0, 20, false, -1, -1, -1));
    EXPECT_TRUE(queue_.IsPending(0, 20, true, -1, -1, -1));   // group telegrams stay
}

TEST_F(RequestQueueTest, PerSegmentModeKeepsATablePerSegmentVisitedInTurn)
{
    queue_.SetPerSegmentMode(true);
    queue_.SetSendPause(40);
    queue_.Append(MakeRequest(kQueueOwnId, 0x45, 9, 20, {0x6E, 0xF8, 0}), 1, 0, 0, 0);
    queue_.Append(Read(21), 1, 0, 0, 0);
    EXPECT_EQ(queue_.TableEntries(9).size(), 1u);
    EXPECT_EQ(queue_.TableEntries(0).size(), 1u);
    {
        auto lock = queue_.Lock();
        EXPECT_EQ(queue_.GetSegmentTable(9).sendPauseMs, 40);
    }
    std::vector<int> targets;
    for (int i = 0; i < 2; ++i) {
        // The visit starts with segment 0 and so with module 21, although the telegram for segment
        // 9 was stored first; AdvanceCurrentTable moves on to the next table.
        targets.push_back(pump_.Pick().telegram.bytes[4]);
        queue_.AdvanceCurrentTable();
    }
    EXPECT_EQ(targets, (std::vector<int>{21, 20}));

    queue_.SetPerSegmentMode(false);
    EXPECT_TRUE(queue_.TableEntries(9).size() == 1u);   // every segment is table 0 again
    // Module 21 belongs to segment 0, and its request is still there because it was not answered.
    // Finding it under segment 9 shows that both numbers now lead to one table.
    EXPECT_EQ(queue_.TableEntries(9)[0].telegram.bytes[4], 21);
}

// On the monotonic clock a send pause ends once its time has passed, not at the next whole
// millisecond: right after a telegram the wait is the pause itself, never more.
TEST(RequestQueuePause, TheSendPauseAsksForNoMoreThanItsOwnTime)
{
    RequestQueue queue;
    queue.SetSendPause(2);
    queue.StartSendPause();
    // The pause is 2000 microseconds and 1 more is allowed; a wait up to the next whole
    // millisecond could exceed that. Time passing on the real clock can merely shorten the rest,
    // so a slow machine does not break the upper bound.
    EXPECT_LE(queue.UsUntilSendingAllowed(), 2001);
}

TEST_F(RequestQueueTest, HoldSendPauseAndSegmentTimersRunOnTheQueueClock)
{
    queue_.HoldSending(300);
    EXPECT_TRUE(queue_.IsSendingHeld());
    clock_.Advance(301);
    EXPECT_FALSE(queue_.IsSendingHeld());
    queue_.SetSendPause(60);
    queue_.StartSendPause();
    EXPECT_TRUE(queue_.IsSendingHeld());
    clock_.Advance(61);
    EXPECT_FALSE(queue_.IsSendingHeld());

    EXPECT_FALSE(queue_.IsSegmentTimerExpired(0));   // not armed
    queue_.StartSegmentTimer(0, 200);
    // Without the stamp the 200 ms would be over after 150 + 150; counted from the stamp, 150 have
    // passed, and 51 more make 201 and expiry.
    clock_.Advance(150);
    queue_.StampSegmentTime(0);   // the segment answered: it is given its time again
    clock_.Advance(150);
    EXPECT_FALSE(queue_.IsSegmentTimerExpired(0));
    clock_.Advance(51);
    EXPECT_TRUE(queue_.IsSegmentTimerExpired(0));
}

TEST_F(RequestQueueTest, AnUnansweredRequestIsReportedWithItsTarget)
{
    UseFixtureLanguageTexts();
    ScopedWorkingFolder folder{"requestqueue"};
    // Messages left over from earlier work would upset the count below, so they are thrown away
    // first.
    DrainErrorMessages([](const std::string&) {});
    queue_.SetRetryCount(0);
    queue_.Append(MakeRequest(kQueueOwnId, 0x45, 5, 20, {0x78, 0xFC, 0x00}), 1, 0, 0, 0);
    queue_.Append(MakeRequest(kQueueOwnId, 0x05, 0, 21, {0x6E, 0xFA, 0x00}), 1, 0, 0, 0);
    for (int i = 0; i < 2; ++i)
        pump_.Echo(pump_.Pick());
    pump_.Tick(20);
    for (int i = 0; i < 2; ++i) {
        Telegram failed;
        int login = 0;
        ASSERT_EQ(queue_.PickNextFromCurrent(failed, login), PickResult::kUnanswered);
        ReportUnansweredRequest(failed);
    }
    std::vector<std::string> texts;
    DrainErrorMessages([&](const std::string& text) { texts.push_back(text); });
    ASSERT_EQ(texts.size(), 1u);   // the status-control request fails silently
    EXPECT_NE(texts[0].find("S5 M20"), std::string::npos) << texts[0];
}

// A status window asks a module for its measured values at every refresh: a module that never
// answers is reported once while the window is open, and once more for the next window.
TEST_F(RequestQueueTest, AWindowsUnansweredRefreshIsReportedOncePerWindow)
{
    UseFixtureLanguageTexts();
    ScopedWorkingFolder folder{"requestqueue"};
    DrainErrorMessages([](const std::string&) {});
    const Telegram refresh = MakeRequest(kQueueOwnId, 0x05, 0, 21, {0x28, 0x03, 0x00});
    const auto reported = [] {
        int n = 0;
        DrainErrorMessages([&](const std::string&) { ++n; });
        return n;
    };
    for (int i = 0; i < 4; ++i)
        ReportUnansweredRequest(refresh);
    EXPECT_EQ(reported(), 1);
    ForgetWindowReports(0, 21);
    ReportUnansweredRequest(refresh);
    ReportUnansweredRequest(refresh);
    EXPECT_EQ(reported(), 1);
    // The reports are remembered outside the queue under test, so the note about module 21 is
    // cleared for whatever runs next.
    ForgetWindowReports(0, 21);
}
