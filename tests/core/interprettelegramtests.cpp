// interprettelegramtests.cpp — what received telegrams do to the project: item mapping, areas,
// presence, segment answers, texts, acknowledgement codes and the cross-segment filter.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "buscommunication/interprettelegram.h"
#include "buscommunication/readbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "protocol/sendrequestkind.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/sendrequests.h"

namespace {

// Taken from the rig so that the telegrams, the model records and the rig's own clock and queue
// speak of the same segment and the same own id.
constexpr int kRigSegment = PipelineRig::kSegment;
constexpr std::uint8_t kAnsweringModule = 20;
constexpr std::uint8_t kRigOwnId = PipelineRig::kOwnId;

// Builds an answer from module 20 to the rig's own id. The list starts at byte 5, the command
// byte. The segment byte defaults to 0, and the tests expect such an answer to land in the records
// of kRigSegment.
Telegram InterpretedAnswer(std::uint8_t lengthBits, std::initializer_list<std::uint8_t> fromByte5, std::uint8_t segmentByte = 0)
{
    return MakeTelegram(kAnsweringModule, lengthBits, segmentByte, kRigOwnId, fromByte5);
}

// The tests work on the global model and the global request queue, so a case that needs a known
// start has to set it up itself. Deliver takes the way through the queue for answers that must
// match a request; calling InterpretTelegram directly leaves the matching out.
class InterpretTelegramTest : public ::testing::Test {
protected:
    // A module whose every item waits for its answer.
    ModuleData& AddAwaitingModule(std::int32_t firmware, std::uint8_t type = 20)
    {
        // The lock covers creation and all the fields, so nobody sees a half-filled record. It
        // ends with the function: a caller that goes on using the returned reference has to lock
        // again.
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(kRigSegment, kAnsweringModule);
        m->identity.hardwareType = type;
        m->identity.firmwareDate = firmware;
        m->items[Item::kIdentity].status = ItemStatus::kFromFile;
        m->items[Item::kIdentity].data[1] = 0x21;
        m->flags |= ModuleFlag::kIdentityDecoded | ModuleFlag::kPresent;
        // The status is assigned, not combined, so an item holds kAwaited and nothing else. A
        // received bit found later must therefore come from a telegram of the test.
        for (int i = 1; i < kItemCount; ++i)
            m->items[static_cast<std::size_t>(i)].status = ItemStatus::kAwaited;
        return *m;
    }

    void AskFor(int item)
    {
        // Known bits go off before the request bit goes on, which leaves the item wanted and
        // without valid data. This changes the status only; the telegram itself is queued by
        // RequestItem, which the caller runs next.
        ClearItemStatusBits(LiveModel(), kRigSegment, kAnsweringModule, item, ItemStatus::kKnown);
        SetItemStatusBits(LiveModel(), kRigSegment, kAnsweringModule, item, ItemStatus::kToRequest);
    }

    // The bus side of an answer: what waits in the queue goes out and is echoed, the answer is
    // matched as the session matches it, then interpreted.
    void Deliver(const Telegram& answer)
    {
        // The pump shares the rig's clock, so queue times and test times agree. The loop stops at
        // the first pick that has nothing to send, and the limit of 20 keeps it finite if the
        // queue goes on offering telegrams.
        QueuePump pump(GlobalRequestQueue(), rig.clock);
        for (int i = 0; i < 20; ++i) {
            const PickedTelegram picked = pump.Pick();
            if (picked.result != PickResult::kSend)
                break;
            pump.Echo(picked);
        }
        // Matching comes first, because the queue has to settle its open request before
        // interpretation stores data and possibly asks for more.
        pump.Answer(answer);
        InterpretTelegram(answer);
    }

    // Lists the received items in ascending order, from item 1 up. Comparing the whole list shows
    // not only that the expected item arrived but also that no other item was touched.
    std::vector<int> ReceivedItems()
    {
        std::vector<int> items;
        for (int i = 1; i < kItemCount; ++i)
            if (GetItemStatus(LiveModel(), kRigSegment, kAnsweringModule, i, ItemStatus::kReceived))
                items.push_back(i);
        return items;
    }

    PipelineRig rig;
};

// One answer and the item it must land in. The same bytes can mean different items: 0x78 0x70 10
// belongs to item 28 with firmware 0x161001 and to item 23 with 0x160700, so each row carries its
// firmware.
struct MappingCase {
    const char* what;
    std::int32_t firmware;
    int requested;   // the item whose request is on the bus; -1: none
    std::uint8_t lengthBits;
    std::vector<std::uint8_t> fromByte5;
    int item;   // -1: nothing stored
};

Telegram FromCase(const MappingCase& c)
{
    // MakeTelegram takes an initializer list, which a vector cannot become, so the bytes are
    // copied in afterwards. They must fit behind byte 5: the longest row has 15 bytes and fills
    // bytes 5 to 19.
    Telegram t = MakeTelegram(kAnsweringModule, c.lengthBits, 0, kRigOwnId, {});
    std::copy(c.fromByte5.begin(), c.fromByte5.end(), t.bytes.begin() + 5);
    return t;
}

}  // namespace

TEST_F(InterpretTelegramTest, AnswersGoToTheirItemsAndIndexesOutsideTheAreaAreDropped)
{
    // Text blocks show how an index becomes an item: block 9 goes to 219 + 9 = 228. Block 200
    // would give 419 by the same sum, which lies past the text area, so the telegram has to be
    // dropped instead of written to a foreign item.
    const MappingCase cases[] = {
        {"threshold x=10, new firmware", 0x161001, 28, kLengthBits20, {0x78, 0x70, 10}, 28},
        {"threshold x=10, old firmware", 0x160700, 23, kLengthBits20, {0x78, 0x70, 10}, 23},
        {"key table 1, key 0x83", 0x160701, 85, kLengthBits20, {0x7A, 0x7E, 0x83}, 85},
        {"key mask 1", 0x160701, 58, kLengthBits20, {0x7A, 0x01, 0x01}, 58},
        {"transponder pair 3", 0x160701, 43, kLengthBits20, {0x78, 0x69, 6}, 43},
        {"light scene 2/5", 0x160701, 341, kLengthBits20, {0x10, 0x02, 0x05}, 341},
        {"scene mask", 0x160701, 416, kLengthBits20, {0x10, 0x10, 0x00}, 416},
        {"settings record", 0x160701, 219, kLengthBits20, {0x7B, 0x00}, 219},
        {"comment store block 9", 0x160701, 228, kLengthBits20, {0x7E, 0x7F, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 228},
        {"config word, 8 bytes", 0x160701, 1, kLengthBits8, {0x78, 0x7C, 0x00}, 1},
        {"T-port switch, 12 bytes", 0x160701, 2, kLengthBits12, {0x78, 0x7A, 0x00}, 2},
        {"output status 0x68 x=6", 0x160701, 51, kLengthBits20, {0x78, 0x68, 0x06}, 51},
        {"T-port index 20 lies outside", 0x160701, -1, kLengthBits20, {0x78, 0x74, 20}, -1},
        {"transponder index 40 lies outside", 0x160701, -1, kLengthBits20, {0x78, 0x69, 40}, -1},
        {"threshold x=200 lies outside", 0x160701, -1, kLengthBits20, {0x78, 0x70, 200}, -1},
        {"light scene 15/15 lies outside", 0x160701, -1, kLengthBits20, {0x10, 0x0F, 0x0F}, -1},
        {"text block 200 lies outside", 0x160701, -1, kLengthBits20, {0x7E, 0x7F, 200}, -1},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with a new module record and an empty queue. Otherwise items received in
        // an earlier row would show up in ReceivedItems, and the module would keep the earlier
        // firmware.
        LiveModel().DeleteModule(kRigSegment, kAnsweringModule);
        GlobalRequestQueue().Clear();
        AddKnownModule(LiveModel(), kRigSegment, kAnsweringModule, 20, c.firmware);
        // Rows with -1 put no request on the bus, so their answer arrives unasked. For the others
        // a refused request ends the test here, since the checks below would say nothing about the
        // mapping.
        if (c.requested >= 0) {
            AskFor(c.requested);
            ASSERT_TRUE(RequestItem(kRigSegment, kAnsweringModule, c.requested, c.firmware));
        }
        // The counter runs on across the rows, so only its difference counts: an index outside the
        // area must raise it by exactly one.
        const std::uint64_t droppedBefore = DroppedTelegramCount();
        Deliver(FromCase(c));
        if (c.item < 0) {
            EXPECT_TRUE(ReceivedItems().empty());
            EXPECT_EQ(DroppedTelegramCount(), droppedBefore + 1);
        } else {
            EXPECT_EQ(ReceivedItems(), std::vector<int>{c.item});
            std::array<std::uint8_t, 14> data{};
            GetItemData(LiveModel(), kRigSegment, kAnsweringModule, c.item, data);
            // Stored data starts behind the command byte: for light scene 2/5 the bytes are 0x10
            // 0x02 0x05, and data[0] is 0x02.
            EXPECT_EQ(data[0], c.fromByte5[1]);
        }
        // Interpreting may post follow-up requests; they are taken out so that they do not reach
        // the next row.
        DrainRequests();
    }
}

TEST_F(InterpretTelegramTest, TheStopItemAndCrossSegmentTelegramsChangeNothing)
{
    // With every item awaited, a telegram that slips through the filter would leave a received
    // item or a posted request behind.
    AddAwaitingModule(0x160701);
    InterpretTelegram(Telegram{});
    // Addressed across segments: not for this program, even though it looks like an answer.
    InterpretTelegram(MakeTelegram(kAnsweringModule, kLengthBits20 | kHeaderTargetSegment, 0, kRigOwnId, {0x7E, 0x7F, 1, 'A'}));
    EXPECT_TRUE(ReceivedItems().empty());
    EXPECT_TRUE(DrainRequests().empty());
}

TEST_F(InterpretTelegramTest, APlainAcknowledgementLogsInOrMarksPresent)
{
    AllModuleData& model = LiveModel();
    AddAwaitingModule(0x160701);
    // AddAwaitingModule has already set kPresent, so without this step the check would pass even
    // if the acknowledgement did nothing.
    ClearModuleFlags(model, kRigSegment, kAnsweringModule, ModuleFlag::kPresent);
    InterpretTelegram(MakeAck(kAnsweringModule));
    EXPECT_NE(GetModuleFlags(model, kRigSegment, kAnsweringModule, ModuleFlag::kPresent), 0u);

    // The same acknowledgement now counts as the reply to a login, because the module's flags say
    // that one was asked for.
    SetModuleFlags(model, kRigSegment, kAnsweringModule, ModuleFlag::kLoginAsked);
    InterpretTelegram(MakeAck(kAnsweringModule));
    EXPECT_NE(GetModuleFlags(model, kRigSegment, kAnsweringModule, ModuleFlag::kLoggedIn), 0u);
}

TEST_F(InterpretTelegramTest, ASegmentAnswerSetsTheOwnSegmentAndRecordsItsCoupler)
{
    AllModuleData& model = LiveModel();
    // The segment number is in byte 6, here 9. The test creates no module 30 beforehand, so the
    // answer itself has to bring the record into being, and in segment 9, not under the former own
    // segment.
    InterpretTelegram(MakeTelegram(30, kLengthBits12, 0, kRigOwnId, {0x70, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(model.OwnSegment(), 9);
    EXPECT_TRUE(model.ModuleExists(9, 30));
    EXPECT_NE(GetModuleFlags(model, 9, 30, ModuleFlag::kPresent), 0u);
    EXPECT_NE(GetSegmentFlags(model, 9, SegmentFlag::kAnswered), 0u);
}

TEST_F(InterpretTelegramTest, TextBlocksEndAtTheirEndMarkOrAskForTheNextBlock)
{
    AllModuleData& model = LiveModel();
    AddAwaitingModule(0x160701);
    // The first 0xFF ends the text inside block 3. Item 222 (219 + 3) is received, the blocks
    // behind it, 223 and 224, are no longer needed, and no further request is posted.
    InterpretTelegram(InterpretedAnswer(kLengthBits20, {0x7E, 0x7F, 3, 'N', 'o', 'r', 't', 'h', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_NE(GetItemStatus(model, kRigSegment, kAnsweringModule, 222, ItemStatus::kReceived), 0);
    EXPECT_NE(GetItemStatus(model, kRigSegment, kAnsweringModule, 223, ItemStatus::kNotNeeded), 0);
    EXPECT_NE(GetItemStatus(model, kRigSegment, kAnsweringModule, 224, ItemStatus::kNotNeeded), 0);
    EXPECT_TRUE(DrainRequests().empty());

    // All twelve characters are used and no 0xFF follows, so the text may go on and block 2 is
    // asked for. The posted request carries segment 0, as the answer's segment byte does.
    InterpretTelegram(InterpretedAnswer(kLengthBits20, {0x7E, 0x7F, 1, 'K', 'i', 't', 'c', 'h', 'e', 'n', '-', 'N', 'o', 'r', 't'}));
    EXPECT_EQ(DrainRequests(),
              (std::vector<SendRequestItem>{{SendRequestKind::ModuleText, 0, kAnsweringModule, 2, 0}}));
    // The OEM text goes on block by block until a block holds its end.
    DispatchSendRequest({SendRequestKind::OEM, kRigSegment, kAnsweringModule, 1, 0});
    // Unlike the module text above, these answers go through Deliver: the dispatched request has
    // to be in the queue before its answer can be matched. Twelve letters without an end mark ask
    // for block 2.
    Deliver(InterpretedAnswer(kLengthBits20, {0x7E, 0x71, 1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'}));
    EXPECT_EQ(DrainRequests(),
              (std::vector<SendRequestItem>{{SendRequestKind::OEM, 0, kAnsweringModule, 2, 0}}));
    DispatchSendRequest({SendRequestKind::OEM, kRigSegment, kAnsweringModule, 2, 0});
    // The mark right after 'M' ends the text in block 2, so items 314 and 315 are released and the
    // chain of requests stops.
    Deliver(InterpretedAnswer(kLengthBits20, {0x7E, 0x71, 2, 'M', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(DrainRequests().empty());
    EXPECT_NE(GetItemStatus(model, kRigSegment, kAnsweringModule, 314, ItemStatus::kNotNeeded), 0);
    EXPECT_NE(GetItemStatus(model, kRigSegment, kAnsweringModule, 315, ItemStatus::kNotNeeded), 0);
}

TEST_F(InterpretTelegramTest, ARepeatedPasswordQueryPostsOneEventWhileTheFirstWaits)
{
    AddAwaitingModule(0x160701);
    const Telegram query = InterpretedAnswer(kLengthBits8, {0x00, 12, 0x00});
    InterpretTelegram(query);
    InterpretTelegram(query);
    AwakeEvent event;
    int passwordEvents = 0;
    // Other events may be waiting as well, so the mailbox is emptied and only those with code 0
    // are counted. The second query arrived while the first event was still unread and must not
    // add another.
    while (AwakeMailbox.TryPop(event)) {
        if (event.code == 0) {
            ++passwordEvents;
            EXPECT_EQ(event.argument[0], 0);   // the segment byte as the telegram has it
            EXPECT_EQ(event.argument[1], kAnsweringModule);
        }
    }
    EXPECT_EQ(passwordEvents, 1);
}

TEST_F(InterpretTelegramTest, AKeyAnswerAsksForTheNextKeyTheMasksName)
{
    AllModuleData& model = LiveModel();
    AddAwaitingModule(0x160701);
    // Both mask requests are queued first so that each Deliver below finds the request its answer
    // belongs to.
    for (int item : {Item::kKeyMaskFirst, Item::kKeyMaskSecond}) {
        SetItemStatusBits(model, kRigSegment, kAnsweringModule, item, ItemStatus::kToRequest);
        RequestItem(kRigSegment, kAnsweringModule, item, 0x160701);
    }
    // All 160 key items are wanted at first; the masks then decide which of them are really read.
    for (int k = 0; k < 160; ++k)
        SetItemStatusBits(model, kRigSegment, kAnsweringModule, Item::kKeyFirst + k, ItemStatus::kToRequest);
    // Masks: table 0 keys 1 and 2.
    Deliver(InterpretedAnswer(kLengthBits20, {0x7A, 0x00, 0x01, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // This mask names no key of table 1. In the one before, 0x03 has its two lowest bits set and
    // names keys 1 and 2, so the third key, kKeyFirst + 2, must end as not needed.
    Deliver(InterpretedAnswer(kLengthBits20, {0x7A, 0x01, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_FALSE(posted.empty());
    // Only the last request is compared, since others may have been posted before it.
    EXPECT_EQ(posted.back(), (SendRequestItem{SendRequestKind::Key, 0, kAnsweringModule, 0xFF, 0x01}));
    EXPECT_NE(GetItemStatus(model, kRigSegment, kAnsweringModule, Item::kKeyFirst + 2, ItemStatus::kNotNeeded), 0);
}

TEST_F(InterpretTelegramTest, ArbitraryTelegramsNeitherCrashNorReachOutsideTheRecords)
{
    AddAwaitingModule(0x160701);
    AddKnownModule(LiveModel(), kRigSegment, 30, 34, 0x160701);
    AddKnownModule(LiveModel(), 9, 40, 12, 0x150901);
    // A fixed seed gives the same telegrams in every run, so a failure can be repeated. Unsigned
    // arithmetic wraps as the generator needs, and the top byte is used because the low bits of
    // such a generator have short periods. The first call returns 5.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    };
    // Senders and commands from a small set, so most telegrams reach a branch; the rest is noise.
    const std::uint8_t senders[] = {kAnsweringModule, 30, 40, 255, kRigOwnId, 0, 3};
    const std::uint8_t commands[] = {0x00, 0x10, 0x20, 0x28, 0x64, 0x67, 0x68, 0x69, 0x6E, 0x70, 0x78, 0x7A, 0x7B, 0x7C, 0x7E, 0xFE};
    for (int round = 0; round < 20000; ++round) {
        Telegram t;
        for (std::uint8_t& b : t.bytes)
            b = next();
        t.bytes[0] = senders[next() % std::size(senders)];
        t.bytes[5] = commands[next() % std::size(commands)];
        // About half of the telegrams get segment byte 0 or 9, where the modules added above are
        // found; the others keep a random one.
        if (next() % 2)
            t.bytes[3] = next() % 2 ? 0 : 9;
        InterpretTelegram(t);
        // Everything a telegram may have set off is emptied after each round, so nothing piles up
        // over 20000 rounds and each telegram meets empty queues.
        DrainRequests();
        AwakeEvent event;
        while (AwakeMailbox.TryPop(event)) {
        }
        DrainErrorMessages([](const std::string&) {});
        GlobalRequestQueue().Clear();
    }
    // Module 30 is among the senders, so its record was written to many times; noise may change it
    // but must not remove it.
    EXPECT_TRUE(LiveModel().ModuleExists(kRigSegment, 30));
}
