// mailboxtests.cpp — the bounded queue between threads: blocking, overflow order, search, replace, close, clear.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "common/errorpost.h"
#include "tests/support/languagefixture.h"
#include "common/include/mailbox.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"

namespace {

using namespace std::chrono_literals;

// Used where nothing signals that a thread is waiting: a future still not ready after this time is
// taken to mean that its push is blocked.
constexpr auto kBlockedFor = 50ms;  // long enough for a push that should wait to have gone through
// An upper limit and not a delay: wait_for returns as soon as the producer is done, so the five
// seconds pass only when a wakeup fails to come.
constexpr auto kFinishWithin = 5s;

// Empties the box through TryPop, which answers false on an empty box where Pop is the waiting
// call. Items parked in the overflow list come out too, because each pop moves the oldest of them
// into the ring.
std::vector<int> DrainAll(Mailbox<int>& box)
{
    std::vector<int> items;
    int item = 0;
    while (box.TryPop(item))
        items.push_back(item);
    return items;
}

// Push waits on a full ring, so callers pass no more items than there are free slots; one too many
// would stop the test thread itself.
void PushAll(Mailbox<int>& box, std::initializer_list<int> items)
{
    for (int item : items)
        box.Push(item);
}

bool IsEqual(const int& queued, const int& given)
{
    return queued == given;
}

}  // namespace

TEST(Mailbox, PushBlocksOnAFullRingUntilOnePop)
{
    Mailbox<int> box("Test", 4);
    PushAll(box, {1, 2, 3, 4});
    // The future is declared after the box, so its destructor, which joins the thread, runs while
    // the box still exists.
    auto fifth = std::async(std::launch::async, [&] { box.Push(5); });
    EXPECT_EQ(fifth.wait_for(kBlockedFor), std::future_status::timeout);
    // The count covers the ring alone and the fifth item is not in it: it is still held by the
    // waiting call.
    EXPECT_EQ(box.Count(), 4);

    EXPECT_EQ(box.Pop(), 1);
    ASSERT_EQ(fifth.wait_for(kFinishWithin), std::future_status::ready);
    EXPECT_EQ(DrainAll(box), (std::vector<int>{2, 3, 4, 5}));
}

TEST(Mailbox, TryPushOverflowsAndItemsLeaveInArrivalOrder)
{
    Mailbox<int> box("Test", 4);
    PushAll(box, {1, 2, 3, 4});
    // With no free slot TryPush returns at once and parks the item in the overflow list, where
    // Push would have waited.
    box.TryPush(5);
    box.TryPush(6);
    EXPECT_EQ(box.Count(), 4);
    EXPECT_EQ(box.OverflowCount(), 2u);

    int item = 0;
    ASSERT_TRUE(box.TryPop(item));
    EXPECT_EQ(item, 1);
    EXPECT_EQ(box.Count(), 4) << "the oldest overflow item refills the freed slot";
    EXPECT_EQ(box.OverflowCount(), 1u);
    // The ring now holds 2, 3, 4, 5 and the list holds 6, so the next pop has to pull in 6 for the
    // order to stay unbroken.
    EXPECT_EQ(DrainAll(box), (std::vector<int>{2, 3, 4, 5, 6}));
    item = 42;
    EXPECT_FALSE(box.TryPop(item));
    EXPECT_EQ(item, 42) << "a failed pop leaves the output alone";
}

TEST(Mailbox, SearchAndReplaceSeeAWrappedFullRingAndTheOverflowList)
{
    Mailbox<int> box("Test", 4);
    PushAll(box, {1, 2, 3});
    // Only 3 stays behind, so the three pushes that follow fill the four slots exactly and none of
    // them waits.
    EXPECT_EQ(box.Pop(), 1);
    EXPECT_EQ(box.Pop(), 2);
    PushAll(box, {4, 5, 6});  // wraps: the write position now lies before the read position
    box.TryPush(7);
    box.TryPush(8);
    box.TryPush(9);

    // 6 is found in the ring and 8 in the overflow list, while 1 has been popped and must not be
    // found again.
    EXPECT_TRUE(box.ContainsIf(IsEqual, 6));
    EXPECT_TRUE(box.ContainsIf(IsEqual, 8));
    EXPECT_FALSE(box.ContainsIf(IsEqual, 1));

    // A replacement keeps its place in the queue: 50 leaves where 5 stood, and 80 between 7 and 9.
    box.ReplaceMatching(IsEqual, 5, 50);
    box.ReplaceMatching(IsEqual, 8, 80);  // the middle of three overflow items
    EXPECT_EQ(box.OverflowCount(), 3u);
    EXPECT_EQ(DrainAll(box), (std::vector<int>{3, 4, 50, 6, 7, 80, 9}));
}

TEST(Mailbox, ClosedMailboxDropsPutsUntilCleared)
{
    Mailbox<int> box("Test", 4);
    box.Push(1);
    // Closing refuses new items on every kind of put but leaves the ones already held, so 1 still
    // counts.
    box.SetClosed(true);
    box.Push(2);
    box.TryPush(3);
    box.PushFront(4);
    EXPECT_EQ(box.Count(), 1);
    EXPECT_EQ(box.OverflowCount(), 0u);

    // Clear drops the 1 and also opens the box again; without that, the push of 5 would vanish
    // like the earlier ones.
    box.Clear();
    box.Push(5);
    EXPECT_EQ(DrainAll(box), (std::vector<int>{5}));
}

TEST(Mailbox, PushOrCountNeverWaitsNorGrowsAndCountsWhatFindsTheRingFull)
{
    Mailbox<int> box("Test", 2);
    EXPECT_TRUE(box.PushOrCount(1));
    EXPECT_TRUE(box.PushOrCount(2));
    // A refused item goes neither into the ring nor into the overflow list; it is only added to
    // the number that TakeDropped hands out.
    EXPECT_FALSE(box.PushOrCount(3));
    EXPECT_FALSE(box.PushOrCount(4));
    EXPECT_EQ(box.OverflowCount(), 0u);
    EXPECT_EQ(box.TakeDropped(), 2u);
    EXPECT_EQ(box.TakeDropped(), 0u) << "taking the count starts it again";

    EXPECT_EQ(box.Pop(), 1);
    EXPECT_TRUE(box.PushOrCount(5));
    // Closed for a teardown: the item is dropped on purpose, not for want of room.
    box.SetClosed(true);
    // The ring holds 2 and 5 and is full as well as closed, so the closed state has to be looked
    // at before a refusal is counted.
    EXPECT_FALSE(box.PushOrCount(6));
    EXPECT_EQ(box.TakeDropped(), 0u);
    EXPECT_EQ(DrainAll(box), (std::vector<int>{2, 5}));
}

TEST(Mailbox, ClearWakesABlockedProducerAndKeepsTheOverflowList)
{
    Mailbox<int> box("Test", 4);
    PushAll(box, {1, 2, 3, 4});
    box.TryPush(5);
    // Room in the overflow list does not help Push: it waits for a slot in the ring.
    auto blocked = std::async(std::launch::async, [&] { box.Push(6); });
    EXPECT_EQ(blocked.wait_for(kBlockedFor), std::future_status::timeout);

    // Clear empties the ring only. The woken 6 takes a slot there and leaves before 5, although 5
    // arrived first.
    box.Clear();
    ASSERT_EQ(blocked.wait_for(kFinishWithin), std::future_status::ready);
    EXPECT_EQ(box.Count(), 1);
    EXPECT_EQ(box.OverflowCount(), 1u);
    EXPECT_EQ(DrainAll(box), (std::vector<int>{6, 5})) << "overflow items follow once the ring holds items";
}

TEST(Mailbox, PushFrontLeavesNextAndWaitsWhileFull)
{
    Mailbox<int> box("Test", 3);
    PushAll(box, {1, 2});
    box.PushFront(0);  // the read position wraps backwards past the start of the array
    auto blocked = std::async(std::launch::async, [&] { box.PushFront(-1); });
    EXPECT_EQ(blocked.wait_for(kBlockedFor), std::future_status::timeout);

    // The pop frees the slot the second PushFront waits for, and -1 then goes ahead of 1, not
    // behind 2.
    EXPECT_EQ(box.Pop(), 0);
    ASSERT_EQ(blocked.wait_for(kFinishWithin), std::future_status::ready);
    EXPECT_EQ(DrainAll(box), (std::vector<int>{-1, 1, 2}));
}

TEST(Mailbox, ARingThatCannotBeHadIsReportedAndStoresNothing)
{
    UseFixtureLanguageTexts();
    // Messages left by earlier tests are thrown away here, so the count of one below belongs to
    // this box.
    DrainErrorMessages([](const std::string&) {});
    Mailbox<int> box("Test", 0);
    // With capacity 0 there is no ring, and Push returns without storing instead of waiting for a
    // slot that can never come free.
    box.Push(1);
    box.TryPush(2);
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.OverflowCount(), 1u);

    std::vector<std::string> texts;
    DrainErrorMessages([&](const std::string& text) { texts.push_back(text); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("T80: T368. T96 <"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("mailbox.h> Line: "), std::string::npos) << texts[0];
}

// These boxes are shared by the whole program, so the test reads names and capacities and puts
// nothing in.
TEST(Mailboxes, TheGlobalInstancesHaveTheirNamesAndCapacities)
{
    EXPECT_EQ(SendRequestMailbox.Name(), "SendRequest");
    EXPECT_EQ(SendRequestMailbox.Capacity(), 25000);
    EXPECT_EQ(SessionReceiveMailbox.Name(), "SessionReceive");
    EXPECT_EQ(SessionReceiveMailbox.Capacity(), 100);
    EXPECT_EQ(BusMoniMailbox.Name(), "BusMoni");
    EXPECT_EQ(BusMoniMailbox.Capacity(), 1000);
    EXPECT_EQ(ErrorMailbox.Name(), "Error");
    EXPECT_EQ(ErrorMailbox.Capacity(), 20);
    EXPECT_EQ(AwakeMailbox.Name(), "Awake");
    EXPECT_EQ(AwakeMailbox.Capacity(), 100);
}

TEST(Mailboxes, RequestMatchers)
{
    using enum SendRequestKind;
    // With 7 as the own segment, segment numbers 0 and 7 mean the same target to IsSameTargetItem.
    SetOwnSegmentId(7);
    struct Case {
        const char* name;
        SendRequestItem queued;
        SendRequestItem given;
        bool sameKind, sameKindAndTarget, sameTarget;
    };
    // The last two numbers of the identical pair differ, so no matcher may compare them. In the
    // own-segment rows IsSameKindAndTarget compares segments as written, so 7 against 0 fails,
    // while IsSameTargetItem accepts the pair.
    const Case cases[] = {
        {"identical", {RequestAllData, 9, 20, 1, 2}, {RequestAllData, 9, 20, 3, 4}, true, true, true},
        {"other kind", {RequestAllData, 9, 20}, {RestartKaskades, 9, 20}, false, false, true},
        {"other module", {RequestAllData, 9, 20}, {RequestAllData, 9, 21}, true, false, false},
        {"own segment as 0", {RequestAllData, 7, 20}, {RequestAllData, 0, 20}, true, false, true},
        {"own segment as 0, other way", {RequestAllData, 0, 20}, {InvalidRequestId, 7, 20}, false, false, true},
        {"other segment", {RequestAllData, 8, 20}, {RequestAllData, 0, 20}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSameKind(c.queued, c.given), c.sameKind);
        EXPECT_EQ(IsSameKindAndTarget(c.queued, c.given), c.sameKindAndTarget);
        EXPECT_EQ(IsSameTargetItem(c.queued, c.given), c.sameTarget);
    }
    // The own segment is global state, so it is put back for the tests that run later.
    SetOwnSegmentId(0);
}
