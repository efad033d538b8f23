// componenttests.cpp — unprogrammed and planned components, serial-number answers and double-id records.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "platform/localtime.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegram.h"
#include "tests/support/sendrequests.h"

namespace {

using Answer = std::array<std::uint8_t, 14>;
using Serial = std::array<std::uint8_t, 5>;

// A serial-number answer: serial bytes 1..6, firmware 2020-01-01, hardware type 11.
Answer ComponentItem(std::uint8_t b1, std::uint8_t b6 = 0x10)
{
    // Tests vary only b1 and b6, so two answers can differ in the first five serial bytes or in
    // the sixth alone. The firmware year counts from 1990: 30 is 2020.
    return {0x7F, b1, 2, 3, 4, 5, b6, 30, 1, 1, 0, 11, 0x04, 0x35};
}

Serial SerialOf(const Answer& answer)
{
    // Leaves out answer byte 6, so components that differ only there have the same Serial.
    return {answer[1], answer[2], answer[3], answer[4], answer[5]};
}

Telegram FromModule(int id, const Answer& answer)
{
    Telegram t;
    t.bytes[0] = static_cast<std::uint8_t>(id);
    t.bytes[5] = 0x78;
    // The 14 answer bytes go to telegram bytes 6 to 19, so answer byte n is found at telegram byte
    // n + 6.
    std::ranges::copy(answer, t.bytes.begin() + 6);
    return t;
}

SendRequestItem Investigation(int segment, int module)
{
    // The request the tests expect after a conflict, for comparison with what was posted.
    return {SendRequestKind::InvestigateDoubleId, static_cast<std::uint8_t>(segment),
            static_cast<std::uint8_t>(module), 0, 0};
}

struct Components : ::testing::Test {
    AllModuleData model;

    void SetUp() override
    {
        // The mailbox is shared by the whole process, so requests from an earlier test must not be
        // counted here.
        SendRequestMailbox.Clear();
        DrainRequests();
        ASSERT_TRUE(model.CreateSegment(7, 20));
        // Creating the segment may set flags. They are taken here and the segment's are zeroed, so
        // later checks see only what the call under test sets.
        model.TakeFlags(0xFFFFFFFF);
        auto lock = model.Lock();
        model.GetSegmentUnlocked(7)->flags = 0;
    }
    void TearDown() override
    {
        // The fixed clock is global state; without this reset it would reach into the next test.
        SetFixedLocalTime(std::nullopt);
        DrainRequests();
    }

    SegmentData& Segment(int id)
    {
        // The lock ends with the return, so the reference may be used only while no other thread
        // changes the model. The segment must exist, as the pointer is not checked.
        auto lock = model.Lock();
        return *model.GetSegmentUnlocked(id);
    }
    ModuleData& AddModule(int id, const Answer& answer, std::uint16_t status)
    {
        auto lock = model.Lock();
        ModuleData* module = model.CreateModuleUnlocked(7, id);
        std::ranges::copy(answer, module->items[Item::kIdentity].data.begin());
        // A status of kFromFile stands for an identity known from a file, kReceived for one the
        // module has answered; the conflict rules depend on the difference.
        module->items[Item::kIdentity].status = status;
        return *module;
    }
};

TEST_F(Components, AddingTheSameComponentTwiceKeepsOneRecord)
{
    const Answer first = ComponentItem(0x21);
    ASSERT_TRUE(AddUnprogComponent(model, 7, 255, 0, first));
    EXPECT_EQ(Segment(7).flags, SegmentFlag::kChanged);
    EXPECT_TRUE(model.GetFlags(ModelFlag::kChanged));

    // The same six serial bytes are the same component, whatever the rest of the answer says.
    Answer again = first;
    // Bytes 0 and 11 lie outside the serial bytes 1 to 6, so this is still the same component.
    again[0] = 0xFD;
    again[11] = 30;
    // The second call updates only the state, here from 0 to 9; the id 40 and the changed answer
    // are not taken over.
    ASSERT_TRUE(AddUnprogComponent(model, 7, 40, 9, again));
    ASSERT_EQ(CountUnprogComponents(model, 7), 1);
    UnprogComponent record;
    ASSERT_TRUE(GetUnprogComponent(model, 7, 0, record));
    EXPECT_EQ(record.ModuleId(), 255) << "the id stays the one of the first answer";
    EXPECT_EQ(record.State(), 9);
    EXPECT_TRUE(std::ranges::equal(record.Answer(), first));
    // In the 22-byte record the answer fills bytes 2 to 15, and the rest starts as 0xFF except
    // byte 21, which is 0.
    EXPECT_TRUE(std::all_of(record.bytes.begin() + 16, record.bytes.begin() + 21, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(record.bytes[21], 0);

    int id = 0;
    // The search by answer compares six serial bytes, so the changed bytes 0 and 11 do not prevent
    // a hit.
    EXPECT_TRUE(FindUnprogComponentId(model, again, 7, id));
    EXPECT_EQ(id, 255);
    EXPECT_FALSE(FindUnprogComponentId(model, ComponentItem(0x21, 0x11), 7, id)) << "byte 6 tells components apart";
    EXPECT_FALSE(AddUnprogComponent(model, 8, 255, 0, first));

    // Another byte 6 makes another component, so this adds a second record.
    ASSERT_TRUE(AddUnprogComponent(model, 7, 41, 0, ComponentItem(0x21, 0x11)));
    EXPECT_EQ(CountUnprogComponents(model, 7), 2);
    // Removing a component that is not listed succeeds and changes nothing; only a missing segment
    // fails.
    EXPECT_TRUE(RemoveUnprogComponent(model, 7, ComponentItem(0x99)));
    EXPECT_EQ(CountUnprogComponents(model, 7), 2);
    EXPECT_TRUE(RemoveUnprogComponent(model, 7, first));
    ASSERT_EQ(CountUnprogComponents(model, 7), 1);
    ASSERT_TRUE(GetUnprogComponent(model, 7, 0, record));
    EXPECT_EQ(record.ModuleId(), 41);
    EXPECT_FALSE(RemoveUnprogComponent(model, 8, first));
    EXPECT_EQ(CountUnprogComponents(model, 8), 0);
}

TEST_F(Components, SerialLookupsTakeTheLastMatch)
{
    // Two components share the five serial bytes and differ in the sixth.
    ASSERT_TRUE(AddUnprogComponent(model, 7, 30, 0, ComponentItem(0x21, 0x10)));
    ASSERT_TRUE(AddUnprogComponent(model, 7, 31, 0, ComponentItem(0x21, 0x11)));
    ASSERT_TRUE(AddUnprogComponent(model, 7, 32, 0, ComponentItem(0x22)));
    // This Serial fits records 0 and 1, as it lacks the byte in which they differ.
    const Serial serial = SerialOf(ComponentItem(0x21));

    UnprogComponent found;
    // Both records 0 and 1 match, and the later one wins: index 1 with id 31.
    ASSERT_TRUE(FindUnprogComponent(model, 7, serial, found));
    EXPECT_EQ(found.ModuleId(), 31);
    EXPECT_EQ(IndexOfUnprogComponent(model, 7, serial), 1);
    // Despite its name the function returns an optional that holds a copy, so the result stays
    // valid without the model lock.
    const std::optional<UnprogComponent> copy = GetUnprogComponentPtr(model, 7, serial);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ModuleId(), 31);

    const Serial unknown = {9, 9, 9, 9, 9};
    // The output still holds the record found above, so the next check shows that a miss clears
    // it.
    EXPECT_FALSE(FindUnprogComponent(model, 7, unknown, found));
    EXPECT_EQ(found.bytes, UnprogComponent{}.bytes) << "the output is zeroed";
    EXPECT_EQ(IndexOfUnprogComponent(model, 7, unknown), -1);
    EXPECT_FALSE(GetUnprogComponentPtr(model, 7, unknown));
    // With three records the valid indexes are 0 to 2, so 3 and -1 are the nearest wrong ones on
    // either side.
    EXPECT_FALSE(GetUnprogComponent(model, 7, 3, found));
    EXPECT_FALSE(GetUnprogComponent(model, 7, -1, found));
    EXPECT_EQ(found.bytes, UnprogComponent{}.bytes);
}

TEST_F(Components, PlannedComponentsCountDownFromFFFE)
{
    // The fields begin with year, month and weekday, followed by the day: this is 2 March 2024, a
    // Saturday.
    SetFixedLocalTime(LocalTime{2024, 3, 6, 2, 10, 0, 0, 0});
    UnprogComponent planned;
    ASSERT_TRUE(CreatePlannedComponent(model, 7, planned, 14));
    // The serial is made of the date and a counter: 34 for 2024 - 1990, month 3, day 2, then
    // 0xFFFE. The same date is repeated as the firmware date, and 14 is the requested hardware
    // type.
    const std::array<std::uint8_t, 22> expected = {255, 0xFF, 127, 34, 3, 2, 0xFF, 0xFE, 1, 34, 3,
                                                   2, 0, 14, 0x04, 0x35, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(planned.bytes, expected);
    EXPECT_EQ(Segment(7).flags, SegmentFlag::kChanged);
    EXPECT_EQ(model.GetFlags(0xFFFFFFFF), 0u) << "planning leaves the model flags alone";
    ASSERT_EQ(CountUnprogComponents(model, 7), 1);
    UnprogComponent stored;
    ASSERT_TRUE(GetUnprogComponent(model, 7, 0, stored));
    EXPECT_EQ(stored.bytes, expected);

    // 0xFFFE is taken by the first component, so the counter goes down to 0xFFFD.
    ASSERT_TRUE(CreatePlannedComponent(model, 7, planned, 14));
    EXPECT_EQ(planned.bytes[6], 0xFF);
    EXPECT_EQ(planned.bytes[7], 0xFD);

    // A module in another segment holds the next serial of the day: it is skipped.
    ASSERT_TRUE(model.CreateSegment(9, 0));
    {
        auto lock = model.Lock();
        ModuleData* module = model.CreateModuleUnlocked(9, 50);
        // The serial starts at data[1]: the same day with the counter 0xFFFC.
        module->items[Item::kIdentity].data = {127, 34, 3, 2, 0xFF, 0xFC, 1, 34, 3, 2, 0, 11, 4, 0x35};
        module->items[Item::kIdentity].status = ItemStatus::kFromFile;
    }
    // 0xFFFE and 0xFFFD belong to the components of segment 7 and 0xFFFC to the module above, so
    // 0xFFFB is the first free one. The search thus covers all segments and both modules and
    // components.
    ASSERT_TRUE(CreatePlannedComponent(model, 9, planned, 14));
    EXPECT_EQ(planned.bytes[7], 0xFB);

    // Another day starts again at the top; a given date wins over the clock.
    ASSERT_TRUE(CreatePlannedComponent(model, 7, planned, 20, LocalTime{2023, 12, 0, 31, 0, 0, 0, 0}));
    // 2023 - 1990 = 33, month 12, day 31. No serial of that date exists yet, so the counter is
    // 0xFFFE again; byte 13 carries the hardware type 20.
    EXPECT_EQ((std::array<std::uint8_t, 6>{planned.bytes[3], planned.bytes[4], planned.bytes[5], planned.bytes[6],
                                           planned.bytes[7], planned.bytes[13]}),
              (std::array<std::uint8_t, 6>{33, 12, 31, 0xFF, 0xFE, 20}));
}

TEST_F(Components, PlannedComponentsGiveUpWhenTheDaysSerialsAreTaken)
{
    SetFixedLocalTime(LocalTime{2024, 3, 6, 2, 10, 0, 0, 0});
    {
        auto lock = model.Lock();
        SegmentData* segment = model.GetSegmentUnlocked(7);
        // Takes all 22015 counters from 0xAA00 to 0xFFFE for this day. Only the five serial bytes
        // are filled in, which is enough to make them count as taken.
        for (int counter = 0xAA00; counter <= 0xFFFE; ++counter) {
            UnprogComponent& c = segment->components.emplace_back();
            c.bytes[3] = 34;
            c.bytes[4] = 3;
            c.bytes[5] = 2;
            c.bytes[6] = static_cast<std::uint8_t>(counter >> 8);
            c.bytes[7] = static_cast<std::uint8_t>(counter);
        }
    }
    const int before = CountUnprogComponents(model, 7);
    UnprogComponent planned;
    EXPECT_FALSE(CreatePlannedComponent(model, 7, planned, 14));
    // On failure the output is filled with 0xFF, and no record is added to the segment.
    EXPECT_TRUE(std::ranges::all_of(planned.bytes, [](auto b) { return b == 0xFF; }));
    EXPECT_EQ(CountUnprogComponents(model, 7), before);
    EXPECT_FALSE(CreatePlannedComponent(model, 8, planned, 14)) << "no such segment";
}

// ---- Serial-number answers

struct SerialAnswerCase {
    const char* name;
    // The status decides how a different serial is treated: one known only from a file is
    // replaced, one already received is a conflict.
    std::uint16_t storedStatus;   // item 0 of module 30 before the answer; 0 = no module 30
    Answer stored;
    Answer answer;
    bool otherHolder;             // module 31 holds the answered serial
    // Expected return value: true when the answer is accepted for module 30, even if another
    // module holds the same serial.
    bool result;
    bool answerStored;
    // Expected number of double-id records: 0 without a conflict, otherwise 2, one for each side.
    int records;
};

// Three cases take the answer without a conflict: the identity came from a file, the first five
// serial bytes agree, or the stored serial is still all 0xFF. The fourth refuses a stranger. The
// fifth accepts the answer but records the clash with module 31. Without module 30 nothing is
// stored or recorded.
const SerialAnswerCase kSerialAnswerCases[] = {
    {"never received, other serial", ItemStatus::kFromFile, ComponentItem(0x21), ComponentItem(0x22), false, true, true, 0},
    {"received, same answer bytes 0..5", ItemStatus::kReceived, ComponentItem(0x21), ComponentItem(0x21, 0x11), false,
     true, true, 0},
    {"received, no serial yet", ItemStatus::kReceived,
     {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0}, ComponentItem(0x22), false, true, true, 0},
    {"received, other component", ItemStatus::kReceived, ComponentItem(0x21), ComponentItem(0x22), false, false, false, 2},
    {"serial held by another id", ItemStatus::kFromFile, ComponentItem(0x22), ComponentItem(0x22), true, true, true, 2},
    {"no module", 0, ComponentItem(0x21), ComponentItem(0x22), false, false, false, 0},
};

TEST_F(Components, SerialNumberAnswers)
{
    for (const SerialAnswerCase& c : kSerialAnswerCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new segment, so modules and records of the case before cannot
        // affect it.
        model.DeleteSegment(7);
        ASSERT_TRUE(model.CreateSegment(7, 20));
        // Starts with the bits 0x3000 and 0x1 set, so the check at the end of the loop can see
        // bits being cleared, set and kept.
        if (c.storedStatus)
            AddModule(30, c.stored, c.storedStatus).flags = 0x3001;
        if (c.otherHolder)
            AddModule(31, c.answer, ItemStatus::kFromFile);

        EXPECT_EQ(StoreSerialNumberAnswer(model, 7, 30, FromModule(30, c.answer)), c.result);

        // The requests are collected before the lock is taken, as are all calls that lock the
        // model themselves.
        const std::vector<SendRequestItem> posted = DrainRequests();
        auto lock = model.Lock();
        const SegmentData& segment = *model.GetSegmentUnlocked(7);
        // A fatal check, because records 0 and 1 are indexed below.
        ASSERT_EQ(segment.idChecks.size(), static_cast<std::size_t>(c.records));
        // Two records still lead to a single request, for the id that answered.
        EXPECT_EQ(posted, c.records ? std::vector{Investigation(7, 30)} : std::vector<SendRequestItem>{});
        const ModuleData* module = segment.Module(30);
        if (!module)
            continue;
        const ModuleItem& item = module->items[Item::kIdentity];
        EXPECT_EQ(item.data, c.answerStored ? c.answer : c.stored);
        // A refused answer leaves the old status, so the bit is also expected where the stored
        // identity had been received before.
        EXPECT_EQ((item.status & ItemStatus::kReceived) != 0, c.answerStored || c.storedStatus == ItemStatus::kReceived);
        if (c.records == 0)
            continue;
        // The answering component and the one the model knows each get a record.
        const IdCheckRecord& answered = segment.idChecks[0];
        EXPECT_EQ(answered.moduleId, 30);
        // Records keep answers in telegram layout: the serial begins at answer byte 1, which is
        // byte 1 + 6 = 7 in the record.
        EXPECT_TRUE(std::equal(c.answer.begin() + 1, c.answer.begin() + 7, answered.answer.begin() + 7));
        const IdCheckRecord& known = segment.idChecks[1];
        const Answer& knownAnswer = c.otherHolder ? c.answer : c.stored;
        EXPECT_EQ(known.moduleId, c.otherHolder ? 31 : 30);
        EXPECT_TRUE(std::equal(knownAnswer.begin() + 1, knownAnswer.begin() + 7, known.answer.begin() + 7));
        // Byte 0 would hold the module id of a telegram; 0 shows that none has been copied into
        // this record yet.
        EXPECT_EQ(known.answer[0], 0);
        // Only the id answered by a stranger is marked and taken out of reading.
        EXPECT_EQ(module->flags & 0x3005u, c.otherHolder ? 0x3001u : 0x5u);
    }
}

TEST_F(Components, KnownConflictIsNotInvestigatedAgain)
{
    AddModule(30, ComponentItem(0x21), ItemStatus::kReceived);
    EXPECT_FALSE(StoreSerialNumberAnswer(model, 7, 30, FromModule(30, ComponentItem(0x22))));
    EXPECT_EQ(DrainRequests().size(), 1u);
    // The same stranger answers again: the result is still false, but no second request is posted.
    EXPECT_FALSE(StoreSerialNumberAnswer(model, 7, 30, FromModule(30, ComponentItem(0x22))));
    EXPECT_TRUE(DrainRequests().empty());
    IdCheckRecord record;
    // Index 1 exists and index 2 does not, so the repeated answer added no records to the first
    // two.
    EXPECT_TRUE(GetDoubleIdRecord(model, 7, 1, record));
    EXPECT_FALSE(GetDoubleIdRecord(model, 7, 2, record));
    EXPECT_FALSE(GetDoubleIdRecord(model, 8, 0, record));
}

TEST_F(Components, AwaitedInvestigationRecordsTakeTheAnswer)
{
    // The module has the same serial as the answer, so no conflict arises and only the waiting
    // records matter.
    AddModule(30, ComponentItem(0x22), ItemStatus::kFromFile);
    const Answer answer = ComponentItem(0x22);
    const std::array<std::uint8_t, 6> six = {answer[1], answer[2], answer[3], answer[4], answer[5], answer[6]};
    {
        auto lock = model.Lock();
        SegmentData* segment = model.GetSegmentUnlocked(7);
        IdCheckRecord waiting;
        waiting.InitFromId(30, six);
        waiting.attempt = 1;
        // The attempt number indexes the states: attempt 1 looks at attemptStates[1], where 1
        // means asked and not answered yet.
        waiting.attemptStates = {2, 1, 0, 0, 0};
        IdCheckRecord notAsked = waiting;
        // The three variants each break one condition for taking the answer: the request was not
        // sent, the record is no longer in its waiting state, or it belongs to another id.
        notAsked.attemptStates[1] = 0;
        IdCheckRecord evaluating = waiting;
        evaluating.state = 1;
        IdCheckRecord otherId = waiting;
        otherId.moduleId = 31;
        segment->idChecks = {waiting, notAsked, evaluating, otherId};
    }
    Telegram telegram = FromModule(30, answer);
    // Telegram byte 19 is the last one of the answer. A value of its own lets the test find it
    // again in the record's tail.
    telegram.bytes[19] = 0x5A;
    EXPECT_TRUE(StoreSerialNumberAnswer(model, 7, 30, telegram));

    auto lock = model.Lock();
    const std::vector<IdCheckRecord>& records = model.GetSegmentUnlocked(7)->idChecks;
    // Only the state of the current attempt moves from 1 to 2; the other attempts keep their
    // values.
    EXPECT_EQ(records[0].attemptStates, (std::array<std::int32_t, 5>{2, 2, 0, 0, 0}));
    EXPECT_TRUE(std::equal(records[0].answer.begin(), records[0].answer.end(), telegram.bytes.begin()));
    // The end of the telegram goes into tail, with byte 19 in the highest eight bits.
    EXPECT_EQ(records[0].tail >> 24, 0x5Au);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(records[i].attemptStates[1], 2);
        EXPECT_EQ(records[i].answer[0], 0);
    }
}

TEST_F(Components, UnansweredSerialRequestsAreNotedInTheWaitingRecords)
{
    {
        auto lock = model.Lock();
        IdCheckRecord waiting;
        waiting.InitFromId(30, std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6});
        waiting.attempt = 2;
        // With attempt 2 the current state is the third one, still at 1; the earlier 2 and 3 must
        // not matter.
        waiting.attemptStates = {2, 3, 1, 0, 0};
        IdCheckRecord otherId = waiting;
        otherId.moduleId = 31;
        IdCheckRecord done = waiting;
        // A record with a state other than 0 is no longer waiting for an answer.
        done.state = 2;
        model.GetSegmentUnlocked(7)->idChecks = {waiting, otherId, done};
    }
    MarkSerialRequestUnanswered(model, 7, 30);
    // A missing segment is simply ignored.
    MarkSerialRequestUnanswered(model, 8, 30);
    IdCheckRecord record;
    // Only the waiting record of module 30 goes from 1 to 3; the one of module 31 and the finished
    // one keep their 1.
    const std::array<std::int32_t, 3> expected = {3, 1, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(GetDoubleIdRecord(model, 7, i, record));
        EXPECT_EQ(record.attemptStates[2], expected[i]);
    }
}

// The investigation is posted with the blocking push; while it waits for room in the mailbox the
// model must be free, or every other thread would stop with it.
TEST_F(Components, ConflictIsPostedAfterTheModelLockIsReleased)
{
    using namespace std::chrono_literals;
    // A received identity with another serial makes the answer below a conflict, which is what
    // leads to a post.
    AddModule(30, ComponentItem(0x21), ItemStatus::kReceived);
    const SendRequestItem filler{SendRequestKind::PrintMailboxContent, 0, 0, 0, 0};
    // Fills the mailbox to its capacity, so the post from the store call has to wait.
    for (int i = 0; i < SendRequestMailbox.Capacity(); ++i)
        SendRequestMailbox.Push(filler);

    // Runs in its own thread, because the call cannot return before this test makes room.
    auto store = std::async(std::launch::async,
                            [&] { return StoreSerialNumberAnswer(model, 7, 30, FromModule(30, ComponentItem(0x22))); });
    bool marked = false;
    bool lockTaken = true;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls until the conflict mark is visible in the model, which shows that the store call has
    // done its work there. A lock that cannot be taken or the ten seconds end the loop.
    while (!marked && lockTaken && std::chrono::steady_clock::now() < deadline) {
        // The lock is tried in a further thread, so a lock that stays held blocks the probe and
        // not the test itself.
        auto probe = std::async(std::launch::async, [&] {
            auto lock = model.Lock();
            return (model.GetModuleUnlocked(7, 30)->flags & ModuleFlag::kOtherComponentAnswered) != 0;
        });
        // Five seconds without a result count as a model that is still locked.
        lockTaken = probe.wait_for(5s) == std::future_status::ready;
        if (!lockTaken) {
            // Leaving the loop destroys the probe's future, which waits for its thread. Without
            // this slot the thread would wait for the lock, the lock for the post, and the test
            // would hang.
            SendRequestItem room;
            SendRequestMailbox.TryPop(room);   // lets a post made under the lock finish
            break;
        }
        marked = probe.get();
    }
    // The mark is set but the call has not returned, so it is waiting in the push. This must be
    // read before room is made below.
    const bool waitingToPost = store.wait_for(0s) == std::future_status::timeout;
    SendRequestItem item;
    ASSERT_TRUE(SendRequestMailbox.TryPop(item));   // makes room, so the post goes through
    EXPECT_TRUE(lockTaken) << "the model stayed locked while the post waited";
    EXPECT_TRUE(marked);
    EXPECT_TRUE(waitingToPost) << "the post did not wait for room";
    // get may come only after the pop above, since the call needs the free slot to finish. It
    // returns false because the stranger's answer is refused.
    EXPECT_FALSE(store.get());
    const std::vector<SendRequestItem> queued = DrainRequests();
    ASSERT_FALSE(queued.empty());
    // The fillers went in first, so the investigation is the last request in the queue.
    EXPECT_EQ(queued.back(), Investigation(7, 30));
}

}  // namespace
