// itemanswertests.cpp — a module's answers against the request queue: items, stamps, time-outs, completion, I-Port.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "database/iport/iportdevicetypes.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelbusoperations.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/queuepump.h"
#include "tests/support/sendrequests.h"
#include "tests/support/testmodules.h"

namespace {

constexpr int kAnswerSegment = 7;
constexpr std::uint8_t kAnswerModule = 20;
// Stands as sender in the requests and as receiver in the answers these tests build.
constexpr std::uint8_t kAnswerOwnId = 1;

// The module's segment is the own segment, so its telegrams carry segment 0.
struct Answers : ::testing::Test {
    AllModuleData model;
    // The queue is shared by the whole process, so entries left by one test would be seen by the
    // next; that is why both SetUp and TearDown clear it.
    RequestQueue& queue = GlobalRequestQueue();
    FakeClock clock;
    // Must stay below the queue and the clock: members are initialised in the order they are
    // declared, and the pump is built from both.
    QueuePump pump{queue, clock};

    void SetUp() override
    {
        SetOwnSegmentId(kAnswerSegment);
        queue.Clear();
        // The request and error mailboxes are global as well. Tests count what they drain, so
        // leftovers from elsewhere would spoil their numbers.
        DrainRequests();
        DrainErrorMessages([](const std::string&) {});
        ModuleData& m = Add(kAnswerModule, 20, 0x210101);
        module_ = &m;
        // Taken after Add has returned, because Add locks the model itself.
        auto lock = model.Lock();
        m.flags |= 0x1000;
    }
    void TearDown() override
    {
        queue.Clear();
        DrainRequests();
        DrainErrorMessages([](const std::string&) {});
        // Undoes the process-wide setting from SetUp, so later tests do not inherit segment 7 as
        // their own.
        SetOwnSegmentId(0);
    }
    ModuleData& Add(int id, std::uint8_t type, std::int32_t firmware)
    {
        // Called before the lock is taken here. CreateModuleUnlocked below leaves locking to its
        // caller and so has to stay under it.
        model.CreateSegment(kAnswerSegment, 0);
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(kAnswerSegment, id);
        m->identity.hardwareType = type;
        m->identity.firmwareDate = firmware;
        m->items[Item::kIdentity].data[1] = 0x12;
        // An assignment, so no other flag is set at first. Marked as decoded, the module keeps the
        // type and firmware given above; without the flag they would be worked out from the
        // identity item, as ReReadIdentityIsDecodedAgain shows.
        m->flags = ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded;
        return *m;
    }
    // The record stays where it is; callers lock around what they do with it.
    ModuleData& Module() { return *module_; }
    ModuleData* module_ = nullptr;
    // The request for an item goes out and the module answers it, as the session would see it.
    void RequestAndAnswer(int item)
    {
        // The item must lie inside the table, as its number is used as an index unchecked.
        const ItemCode code = ItemTable[static_cast<std::size_t>(item)];
        queue.Append(MakeRequest(kAnswerOwnId, 0x05, 0, kAnswerModule, {code.command, code.subCommand, code.param1}), 1, 0, 0, 0);
        // The status mark and the queue entry belong together. With the mark alone an answer
        // counts as Missing, as the outcome table shows.
        MarkItemRequested(model, kAnswerSegment, kAnswerModule, item);
        // The picked telegram is echoed back from the bus before the module answers, so the queue
        // sees its request as sent.
        pump.Echo(pump.Pick());
        // The answer goes the other way, from the module to the own id, and has the top bit of the
        // sub-command cleared: 0xF9 would come back as 0x79.
        pump.Answer(MakeTelegram(kAnswerModule, 0x0C, 0, kAnswerOwnId,
                                 {code.command, static_cast<std::uint8_t>(code.subCommand & 0x7F), code.param1}));
    }
    std::uint16_t Status(int item) { return GetItemStatus(model, kAnswerSegment, kAnswerModule, item, 0xFFFF); }
    std::uint8_t Byte(int item, int at)
    {
        // Starts as zeros and receives a copy of the item, so callers can check a byte without
        // holding the lock.
        std::array<std::uint8_t, 14> data{};
        GetItemData(model, kAnswerSegment, kAnswerModule, item, data);
        return data[static_cast<std::size_t>(at)];
    }
};

std::array<std::uint8_t, 14> FilledItem(std::uint8_t fill)
{
    std::array<std::uint8_t, 14> data;
    data.fill(fill);
    return data;
}

struct AnswerCase {
    const char* name;
    int item;
    // If false, the queue holds no request for the item, whatever its status says.
    bool requested;            // its request went out and was answered on the bus
    // Set before the request goes out, so a requested item has these bits and those of the request
    // together.
    std::uint16_t before;      // the item's status before the answer
    ItemAnswer outcome;
    // Tells whether the new data replaces the old. It does not follow from the status: an Echo
    // leaves a received item with its earlier data.
    bool stored;
};

// What decides is the item, its status and whether a request was answered. Items 0 and 220 are
// taken without a request, while items 1 and 225 are not. For an item already received, an
// answered request makes the repeat a Double, which is stored, and no request makes it an Echo,
// which is not.
const AnswerCase kAnswerCases[] = {
    {"requested item", 3, true, 0, ItemAnswer::Received, true},
    {"unsolicited identity", 0, false, 0, ItemAnswer::Received, true},
    {"unsolicited name", 220, false, 0, ItemAnswer::Received, true},
    {"unrequested item", 1, false, 0, ItemAnswer::Unwanted, false},
    {"unrequested change stamp", 225, false, 0, ItemAnswer::Unwanted, false},
    {"awaited without a queued request", 4, false, ItemStatus::kAwaited, ItemAnswer::Missing, false},
    {"received again while requested", 3, true, ItemStatus::kReceived, ItemAnswer::Double, true},
    {"received again, nobody asked", 3, false, ItemStatus::kReceived, ItemAnswer::Echo, false},
    {"outside the table", 419, false, 0, ItemAnswer::Dropped, false},
};

TEST_F(Answers, OutcomeTable)
{
    for (const AnswerCase& c : kAnswerCases) {
        SCOPED_TRACE(c.name);
        queue.Clear();
        // Item 419 lies outside the table and has no status to clear.
        if (c.item < kItemCount)
            ClearItemStatusBits(model, kAnswerSegment, kAnswerModule, c.item, 0xFFFF);
        if (c.before)
            SetItemStatusBits(model, kAnswerSegment, kAnswerModule, c.item, c.before);
        // Comes after the clearing above, which would otherwise remove the mark of the request.
        if (c.requested)
            RequestAndAnswer(c.item);
        // All 14 bytes are 0x42, so looking at a single byte later tells whether the answer was
        // stored.
        EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, c.item, FilledItem(0x42)), c.outcome);
        if (c.item >= kItemCount)
            continue;
        EXPECT_EQ(Byte(c.item, 5) == 0x42, c.stored);
        // An item that was received before keeps that status even when the new answer is dropped.
        EXPECT_EQ((Status(c.item) & ItemStatus::kReceived) != 0, c.stored || c.before == ItemStatus::kReceived);
        // Stored data ends the wait. An item whose answer was Missing is not checked here.
        EXPECT_FALSE(Status(c.item) & ItemStatus::kAwaited && c.stored);
        ClearItemStatusBits(model, kAnswerSegment, kAnswerModule, c.item, 0xFFFF);
        // Item 3 appears in three cases. Without new contents, the 0x42 stored by one would look
        // like a store in the next.
        std::array<std::uint8_t, 14> reset{};
        reset.fill(0xFF);
        // Declared last in the loop body, so it is released before the next case calls functions
        // that lock the model themselves.
        auto lock = model.Lock();
        Module().items[static_cast<std::size_t>(c.item)].data = reset;
    }
    // Answered requests must have left the queue too, not only the ones cleared at the start of a
    // case.
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(Answers, SecondIdenticalAnswerIsAnEcho)
{
    RequestAndAnswer(3);
    EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, 3, FilledItem(0x11)), ItemAnswer::Received);
    // Repeats the answer on the bus after its request has been used up. The second set of data is
    // therefore dropped and 0x11 stays.
    pump.Answer(MakeTelegram(kAnswerModule, 0x0C, 0, kAnswerOwnId, {0x78, 0x79}));
    EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, 3, FilledItem(0x22)), ItemAnswer::Echo);
    EXPECT_EQ(Byte(3, 5), 0x11);
}

TEST_F(Answers, StaleAnswerRereadsTheModuleOnce)
{
    // Item 5 stands for a request given up on while its answer was still on the way. Item 6 waits
    // for a request that has not been sent yet.
    SetItemStatusBits(model, kAnswerSegment, kAnswerModule, 5, ItemStatus::kAwaited | ItemStatus::kStale);
    SetItemStatusBits(model, kAnswerSegment, kAnswerModule, 6, ItemStatus::kToRequest);
    // A request to the same module that is still queued. The new read replaces it, so it must be
    // gone at the end.
    queue.Append(MakeRequest(kAnswerOwnId, 0x05, 0, kAnswerModule, {0x78, 0xF6, 0x11}), 1, 0, 0, 0);
    EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, 5, FilledItem(0x33)), ItemAnswer::Late);
    // The first answer has turned the item from stale to received, so the second starts no further
    // read. The counts of 1 below depend on that.
    EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, 5, FilledItem(0x34)), ItemAnswer::Echo);
    const std::vector<SendRequestItem> posted = DrainRequests();
    EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::RequestAllData), 1);
    EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::ReadComplete), 1);
    // Of the status bits in 0x51 only kReceived may be left, so the item is no longer awaited or
    // stale.
    EXPECT_EQ(Status(5) & 0x51, ItemStatus::kReceived);
    // A late answer is still stored; the read it starts comes on top.
    EXPECT_EQ(Byte(5, 0), 0x33);
    EXPECT_TRUE(queue.IsEmpty()) << "the module's queued requests went";
    // The re-read must not drop items that are still to be requested.
    EXPECT_EQ(Status(6) & ItemStatus::kToRequest, ItemStatus::kToRequest);
}

// A late answer reads its module again, unless the segment is being searched ahead of its read
// (read from its menu once it answers again): the search's end marks the module for that read,
// and a read of its own would start behind the search and take the segment's pending read.
TEST_F(Answers, AStaleAnswerRereadsTheModuleUnlessItsSegmentIsSearchedForARead)
{
    struct Case {
        std::uint32_t segmentFlags;
        int reads;
    };
    // Neither flag alone holds the read back; it takes both together.
    const Case cases[] = {
        {0, 1},
        {SegmentFlag::kSearchRunning, 1},
        {SegmentFlag::kReadPending, 1},
        {SegmentFlag::kSearchRunning | SegmentFlag::kReadPending, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "segment flags " << std::hex << c.segmentFlags);
        // Removes the flags of the previous case and any its read may have set, so the combination
        // under test is exact.
        ClearSegmentFlags(model, kAnswerSegment, SegmentFlag::kSearchRunning | SegmentFlag::kReadPending);
        SetSegmentFlags(model, kAnswerSegment, c.segmentFlags);
        ClearItemStatusBits(model, kAnswerSegment, kAnswerModule, 5, 0xFFFF);
        SetItemStatusBits(model, kAnswerSegment, kAnswerModule, 5, ItemStatus::kAwaited | ItemStatus::kStale);
        // The answer is late and gets stored in all four cases; the segment flags only decide
        // whether requests are posted.
        EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, 5, FilledItem(0x33)), ItemAnswer::Late);
        const std::vector<SendRequestItem> posted = DrainRequests();
        EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::RequestAllData), c.reads);
        EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::ReadComplete), c.reads);
        EXPECT_EQ(Status(5) & 0x51, ItemStatus::kReceived);
    }
}

// An identity that is already received is taken again without a request, where an item such as 3
// would give an Echo. The old decoded values must then not survive.
TEST_F(Answers, ReReadIdentityIsDecodedAgain)
{
    SetItemStatusBits(model, kAnswerSegment, kAnswerModule, 0, ItemStatus::kReceived);
    // Bytes 7 to 9 are the firmware date and give 0x160901. Byte 11 is the hardware type, 0x0B =
    // 11, in place of the 20 from SetUp.
    std::array<std::uint8_t, 14> answer{0x7F, 0x12, 0x03, 0x04, 0x00, 0x01, 0x02, 0x16, 0x09, 0x01, 0x00, 0x0B, 0x00, 0x00};
    EXPECT_EQ(ReceiveItem(model, kAnswerSegment, kAnswerModule, 0, answer), ItemAnswer::Received);
    auto lock = model.Lock();
    // Checked first, because GetIdentity on the next line is what decodes the new bytes; the
    // firmware date is right only after that call.
    EXPECT_FALSE(Module().flags & ModuleFlag::kIdentityDecoded);
    EXPECT_EQ(Module().GetIdentity()->hardwareType, 11);
    EXPECT_EQ(Module().identity.firmwareDate, 0x160901);
}

// If the module reports the stamp the project already has, its contents are unchanged, and the
// items marked for reading can be taken as read without asking for them.
TEST_F(Answers, EqualChangeStampsCountTheRequestedItemsAsRead)
{
    MarkForRead(model, kAnswerSegment, kAnswerModule, true);
    std::array<std::uint8_t, 14> stamp = FilledItem(0x00);
    stamp[13] = 0x55;   // time
    {
        auto lock = model.Lock();
        ModuleData& m = Module();
        m.items[Item::kStampLast].data = stamp;
        m.items[Item::kStampLast].status = ItemStatus::kFromFile;
        // An item whose request is already out. It has to end up as received too, just like those
        // not yet requested.
        m.items[300].status |= ItemStatus::kAwaited;
    }
    // Called with the lock released, hence the block above. 0 stands for equal stamps.
    EXPECT_EQ(CheckChangeStamp(model, kAnswerSegment, kAnswerModule, stamp, false), 0);
    auto lock = model.Lock();
    const ModuleData& m = Module();
    for (int i = 0; i < kItemCount; ++i)
        ASSERT_FALSE(m.items[static_cast<std::size_t>(i)].status & ItemStatus::kToRequest) << i;
    // Compares the whole status, so no mark of the request may be left beside kReceived.
    EXPECT_EQ(m.items[3].status, ItemStatus::kReceived);
    EXPECT_EQ(m.items[300].status, ItemStatus::kReceived);
    EXPECT_EQ(m.items[Item::kStampLast].status & 0x41, ItemStatus::kReceived);
    EXPECT_EQ(m.flags & 0xC02E000u, 0xC020000u);
}

// The two stamps differ in the last byte alone, 0x55 against 0x56, which must be enough to mark
// the module as different.
TEST_F(Answers, DifferingChangeStamp)
{
    std::array<std::uint8_t, 14> project = FilledItem(0x00);
    project[13] = 0x55;
    std::array<std::uint8_t, 14> bus = project;
    bus[13] = 0x56;
    struct Case { const char* name; std::uint32_t modelFlags; int result; };
    // The same difference gives -1 while the module is being read and 1 once the model's reads are
    // finished.
    const Case cases[] = {{"a read of the module", 0, -1}, {"reads finished", ModelFlag::kReadFinished, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.ClearFlags(0xFFFFFFFF);
        model.SetFlags(c.modelFlags);
        {
            auto lock = model.Lock();
            ModuleData& m = Module();
            // An assignment, so the kDiffers set by the previous case is gone and the check below
            // shows that this call set it.
            m.flags = ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded | ModuleFlag::kReadRunning;
            m.items[Item::kStampLast].data = project;
            m.items[Item::kStampLast].status = ItemStatus::kFromFile;
        }
        EXPECT_EQ(CheckChangeStamp(model, kAnswerSegment, kAnswerModule, bus, false), c.result);
        EXPECT_EQ(GetModuleFlags(model, kAnswerSegment, kAnswerModule, ModuleFlag::kDiffers), ModuleFlag::kDiffers);
    }
    // Module 99 does not exist, and the check answers 1 for it.
    EXPECT_EQ(CheckChangeStamp(model, kAnswerSegment, 99, bus, false), 1);
}

TEST_F(Answers, TimeOutMakesTheWholeGroupStale)
{
    {
        auto lock = model.Lock();
        ModuleData& m = Module();
        // An item the module does not have. The time-out of its group must leave it alone, as
        // nothing was expected for it.
        m.items[100].status = ItemStatus::kNotPresent;
        // Belongs to a different group than the failed request. It turns stale because its own
        // queued request, appended below, is dropped with the module's others.
        m.items[3].status = ItemStatus::kAwaited;
    }
    SendRequestMailbox.TryPush({SendRequestKind::RequestAllData, kAnswerSegment, kAnswerModule, 0, 0});
    // Module 21 is on the same segment, so this entry shows that only requests of the failed
    // module are cancelled.
    SendRequestMailbox.TryPush({SendRequestKind::RequestAllData, kAnswerSegment, 21, 0, 0});
    queue.Append(MakeRequest(kAnswerOwnId, 0x05, 0, kAnswerModule, {0x78, 0xF9}), 1, 0, 0, 0);
    const Telegram failed = MakeTelegram(kAnswerOwnId, 0x05, 0, kAnswerModule, {0x7A, 0xFF, 0x83});
    EXPECT_TRUE(HandleRequestTimeout(model, kAnswerSegment, kAnswerModule, 0x7A, 0xFF, failed));
    // The range starts ten items before the group, so a group reaching too far down would show up.
    // Item 69 is the first that must be stale.
    for (int i = 59; i <= 218; ++i) {
        const bool stale = i >= 69 && i != 100;
        ASSERT_EQ((Status(i) & ItemStatus::kStale) != 0, stale) << i;
    }
    EXPECT_EQ(Status(3), ItemStatus::kStale);
    EXPECT_EQ(GetModuleFlags(model, kAnswerSegment, kAnswerModule, 0x140F040u), 0x40u);
    EXPECT_TRUE(queue.IsEmpty());
    const std::vector<SendRequestItem> posted = DrainRequests();
    // A cancelled request keeps its place in the mailbox and only changes its kind, so the count
    // stays at 2.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].kind, kWithdrawnRequest) << "the module's own requests are cancelled";
    EXPECT_EQ(posted[1].module, 21);
}

// When the answer to a device deletion fails to come, the project drops the device in any case.
// Whether the module is asked for its list depends on its type and firmware.
TEST_F(Answers, TimedOutDeviceDeletionAsksForTheDeviceListAgain)
{
    struct Case { const char* name; std::uint8_t type; std::int32_t firmware; bool asks; };
    // The firmware limit lies at 0x160101: that version asks, 0x160100 does not. The coupler does
    // not ask although its firmware is newer.
    const Case cases[] = {
        {"module with device transfers", 20, 0x160101, true},
        {"older firmware", 20, 0x160100, false},
        {"segment coupler", 12, 0x210101, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue.Clear();
        {
            auto lock = model.Lock();
            ModuleData& m = Module();
            m.identity.hardwareType = c.type;
            m.identity.firmwareDate = c.firmware;
            // Set again for each case, as the time-out removes the device.
            m.SetIPortDevice(2, 76);
        }
        const Telegram failed =
            MakeTelegram(kAnswerOwnId, 0x0D, 0, kAnswerModule, {0x7C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 76});
        EXPECT_FALSE(HandleRequestTimeout(model, kAnswerSegment, kAnswerModule, 0x7C, 0x03, failed));
        {
            auto lock = model.Lock();
            EXPECT_EQ(Module().devices[2], nullptr);
        }
        // Two requests are expected here, to be sent one after the other.
        const std::vector<RequestEntry> entries = queue.TableEntries(0);
        if (!c.asks) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 2u);
        const auto& first = entries[0].telegram.bytes;
        const auto& second = entries[1].telegram.bytes;
        EXPECT_EQ(first[1], 0x05);
        EXPECT_EQ(first[3], 0);
        EXPECT_EQ(first[4], kAnswerModule);
        // The payload starts at byte 5. Bytes 3 and 4 before it are segment and module, with 0 for
        // the own segment.
        EXPECT_EQ((std::array{first[5], first[6], first[7]}), (std::array<std::uint8_t, 3>{0x6E, 0xF8, 0xF5}));
        EXPECT_EQ(entries[0].matchMode, 0x80);
        EXPECT_EQ(entries[0].matchValue, 0x14);
        EXPECT_EQ(second[1], 0x04);
        EXPECT_EQ((std::array{second[5], second[6], second[7]}), (std::array<std::uint8_t, 3>{0x6E, 0xF8, 0x00}));
        EXPECT_EQ(entries[1].matchMode, 1);
        EXPECT_NE(entries[0].key, 0);
        // The shared key ties both telegrams to one request, and only the second is marked as its
        // end.
        EXPECT_EQ(entries[0].key, entries[1].key) << "one request key for both";
        EXPECT_FALSE(entries[0].flags & RequestFlag::kLastOfKey);
        EXPECT_TRUE(entries[1].flags & RequestFlag::kLastOfKey);
    }
}

// Goes through the results in order: 0 while an item is outstanding, 1 while only a device still
// reads and 2 once both are through.
TEST_F(Answers, ReadCompletionWaitsForItemsAndDevices)
{
    {
        auto lock = model.Lock();
        ModuleData& m = Module();
        for (ModuleItem& item : m.items)
            item.status = ItemStatus::kReceived;
        // The one item that holds the read up; the rest are set to received above.
        m.items[3].status = ItemStatus::kToRequest;
        m.SetIPortDevice(0, 76);
        m.devices[0]->state = DeviceState::kPresent | DeviceState::kReadRunning;
    }
    EXPECT_EQ(CheckModuleReadComplete(model, kAnswerSegment, kAnswerModule), 0) << "an item is outstanding";
    SetItemStatusBits(model, kAnswerSegment, kAnswerModule, 3, ItemStatus::kReceived);
    ClearItemStatusBits(model, kAnswerSegment, kAnswerModule, 3, ItemStatus::kToRequest);
    EXPECT_EQ(CheckModuleReadComplete(model, kAnswerSegment, kAnswerModule), 1) << "the device still reads";
    {
        auto lock = model.Lock();
        Module().devices[0]->state = DeviceState::kPresent | DeviceState::kReadComplete;
        // A recognisable stamp value. Completion has to copy the module's own stamp into the
        // last-stamp item, where it is checked below.
        Module().ownStamp[0] = 0x01;
    }
    EXPECT_EQ(CheckModuleReadComplete(model, kAnswerSegment, kAnswerModule), 2);
    EXPECT_EQ(GetModuleFlags(model, kAnswerSegment, kAnswerModule, 0x802F000u), 0x8020000u);
    EXPECT_EQ(Byte(Item::kStampLast, 0), 0x01);

    // Opens a new read by hand, with item 4 awaited although the queue holds no request for it.
    SetModuleFlags(model, kAnswerSegment, kAnswerModule, 0x1000);
    SetItemStatusBits(model, kAnswerSegment, kAnswerModule, 4, ItemStatus::kAwaited);
    ClearItemStatusBits(model, kAnswerSegment, kAnswerModule, 4, ItemStatus::kReceived);
    ClearModuleFlags(model, kAnswerSegment, kAnswerModule, 0x20000);
    // The item cannot be answered any more, so it turns stale and the read does not count as
    // complete.
    EXPECT_EQ(CheckModuleReadComplete(model, kAnswerSegment, kAnswerModule), 0);
    EXPECT_EQ(Status(4), ItemStatus::kStale) << "its request is gone";
    EXPECT_EQ(GetModuleFlags(model, kAnswerSegment, kAnswerModule, 0x40), 0x40u);
}

TEST_F(Answers, DeviceListAddsDevicesAndReportsAnUnknownTypeOnce)
{
    constexpr std::uint8_t kUnknownType = 250;
    // The test needs a type the device table does not know. If a row for 250 is ever added, this
    // stops the test and another number is needed.
    ASSERT_EQ(FindDeviceTypeRow(kUnknownType), nullptr);
    // The list of types starts after the third payload byte, and the next 0x00 ends it, so 31 must
    // not become a device.
    const Telegram list = MakeTelegram(kAnswerModule, 0x0C, 0, kAnswerOwnId, {0x6E, 120, 0x00, 76, 96, kUnknownType, 0x00, 31});
    // The second pass sends the same list again: it must neither add devices nor report the
    // unknown type a second time.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_FALSE(HandleIPortAnswer(model, kAnswerSegment, kAnswerModule, list));
        EXPECT_EQ(DrainErrorMessages([](const std::string&) {}), pass == 0 ? 1 : 0);
        auto lock = model.Lock();
        const ModuleData& m = Module();
        EXPECT_TRUE(m.flags & ModuleFlag::kIPortListReceived);
        int devices = 0;
        // Counts the occupied places, since a null pointer stands for a place without a device.
        for (const auto& device : m.devices)
            devices += device != nullptr;
        EXPECT_EQ(devices, 2) << "76 and the unknown one; 96 is none, 31 follows the end";
        ASSERT_NE(m.devices[0], nullptr);
        EXPECT_EQ(m.devices[0]->type, 76);
        EXPECT_TRUE(m.devices[0]->state & DeviceState::kPresent);
    }
}

TEST_F(Answers, StatusAnswers)
{
    EXPECT_FALSE(HandleIPortAnswer(model, kAnswerSegment, kAnswerModule,
                                         MakeTelegram(kAnswerModule, 0x0C, 0, kAnswerOwnId, {0x6E, 125, 0x01, 0x02, 0x03, 0xA, 0xB, 0xC, 0xD})));
    EXPECT_FALSE(HandleIPortAnswer(model, kAnswerSegment, kAnswerModule,
                                         MakeTelegram(kAnswerModule, 0x0C, 0, kAnswerOwnId, {0x6E, 126, 0x00, 0x01, 0x08, 0x01})));
    // Unlike the two status answers before it, this one returns true.
    EXPECT_TRUE(HandleIPortAnswer(model, kAnswerSegment, kAnswerModule, MakeTelegram(kAnswerModule, 0x0C, 0, kAnswerOwnId, {0x6E, 127})));
    auto lock = model.Lock();
    const ModuleData::IPortStatus& s = Module().iportStatus;
    // The first two bytes are minutes, high byte first: 0x0102 = 258, so 258 * 60 + 3 = 15483
    // seconds, or 15483000 ms.
    EXPECT_EQ(s.clockMs, ((0x0102 * 60) + 3) * 1000);
    EXPECT_EQ(s.clockExtra, (std::array<std::uint8_t, 4>{0xA, 0xB, 0xC, 0xD}));
    // A state is put together from two bits that come from different bytes. Entry 3 has its bit
    // set in byte 9 but not in byte 10 and so becomes 2, not 1 or 3.
    EXPECT_EQ(s.states[0], 1);   // low bit from byte 10
    EXPECT_EQ(s.states[3], 2);   // bit 3 of byte 9
    EXPECT_EQ(s.states[8], 1);   // bit 0 of byte 8, as bit 8 of the low word
}

TEST_F(Answers, TransferErrorReleasesTheSlotForTheNextModule)
{
    // With these limits the first module takes the only slot and the second has to wait, which the
    // test depends on.
    const TransferLimits limits(15, 1);
    ModuleData& other = Add(21, 20, 0x210101);
    for (ModuleData* m : {&Module(), &other}) {
        // Taken anew for each module and released at the end of the pass, so the calls after the
        // loop can lock the model themselves.
        auto lock = model.Lock();
        m->flags |= 0x1000;
        for (ModuleItem& item : m->items)
            item.status = ItemStatus::kReceived;
        m->SetIPortDevice(0, 76);
        m->devices[0]->state = DeviceState::kPresent | DeviceState::kToRead;
    }
    SetSegmentFlags(model, kAnswerSegment, 0x100);
    // Called with module 0 and no answer data, so the function picks a waiting module itself
    // instead of following up on one.
    ASSERT_TRUE(ContinueTransfers(model, kAnswerSegment, 0, {}, 0));
    {
        auto lock = model.Lock();
        ASSERT_NE(Module().transferSlot, nullptr);
        // Confirms that the other module is waiting, as otherwise the slot it gets later would
        // prove nothing.
        EXPECT_EQ(other.transferSlot, nullptr);
        Module().flags &= ~0x1000u;   // its read is through once the device fails
    }
    const std::array<std::uint8_t, 14> error{4};
    // Reports the error for the module that holds the slot. The same call has to free the slot and
    // hand it on, since nothing else runs before the checks.
    ContinueTransfers(model, kAnswerSegment, kAnswerModule, error, 2);
    EXPECT_EQ(DrainErrorMessages([](const std::string&) {}), 1);
    auto lock = model.Lock();
    EXPECT_EQ(Module().transferSlot, nullptr);
    EXPECT_TRUE(Module().flags & 0x80u);
    ASSERT_NE(other.transferSlot, nullptr) << "the waiting module got the slot";
    // The slot names the module it now serves, so this shows that it was really taken over.
    EXPECT_EQ(other.transferSlot->module, 21);
}

TEST_F(Answers, PollRereadsAFailedModuleOncePerDueTime)
{
    SetModuleFlags(model, kAnswerSegment, kAnswerModule, 0x40);
    SetSegmentFlags(model, kAnswerSegment, 0x20000);
    // A failed module without a due time only gets one here, so a module that has just failed is
    // not read again at once.
    PollDueModules(model);
    EXPECT_TRUE(DrainRequests().empty()) << "the first pass only schedules";
    {
        auto lock = model.Lock();
        // Moving the due time back makes the module due without waiting for real time to pass.
        Module().pollDueTime = 1;   // long past
    }
    PollDueModules(model);
    const std::vector<SendRequestItem> posted = DrainRequests();
    EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::RequestAllData), 1);
    EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::ReadComplete), 1);
    EXPECT_EQ(GetSegmentFlags(model, kAnswerSegment, 0x500), 0x500u);
    // The poll that started the read has to have moved the due time on, or this new failure would
    // be read again immediately.
    SetModuleFlags(model, kAnswerSegment, kAnswerModule, 0x40);   // its requests failed again at once
    PollDueModules(model);
    EXPECT_TRUE(DrainRequests().empty()) << "due again only after the longer interval";
    auto lock = model.Lock();
    // The interval has grown with the first re-read, so a module that keeps failing is asked less
    // often.
    EXPECT_EQ(Module().pollInterval, 2);
}

// A segment searched ahead of its read (read from its menu once it answers again) marks its
// modules for that read at the search's end: the poller starts no read of its own meanwhile.
TEST_F(Answers, PollLeavesAFailedModuleToTheReadItsSegmentIsSearchedFor)
{
    SetModuleFlags(model, kAnswerSegment, kAnswerModule, ModuleFlag::kRequestFailed);
    SetSegmentFlags(model, kAnswerSegment, SegmentFlag::kSearchRunning | SegmentFlag::kReadPending);
    {
        auto lock = model.Lock();
        // Makes the module due, so that nothing but the two segment flags can hold the read back.
        // Without this the first pass would only schedule, and the test would pass for the wrong
        // reason.
        Module().pollDueTime = 1;   // long past
    }
    PollDueModules(model);
    EXPECT_TRUE(DrainRequests().empty());
    // The pending read must still be there for the end of the search to carry out.
    EXPECT_EQ(GetSegmentFlags(model, kAnswerSegment, SegmentFlag::kReadPending), SegmentFlag::kReadPending);
}

}  // namespace
