// commandgeneratortests.cpp — the bytes, match rules and model effects of the command builders.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "tests/support/hexbytes.h"
#include "tests/support/queuedframes.h"
#include "tests/support/recordingui.h"

namespace {

// Calls the command builders and compares what they leave in the global request queue, its
// deferred list and the send-request mailbox with telegrams written out in hex. DescribeGenerated
// reduces queue entries to comparable values, so one comparison covers bytes, match rules, flags
// and order. The fixture works on the live model and the global queue, which the builders reach
// without being handed them, and therefore clears both around each test. Its clock jumps at every
// read, so builders that wait for an answer finish on the test thread with their telegrams still
// queued.
constexpr int kGeneratorSegment = 5;   // the own segment in these tests
// The same six bytes stand in GeneratorAnswer, where the builders find them; change both together,
// or the expected frames no longer match.
const ModuleSerial kSerial{0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
// Five FF bytes mean that there is no password: the login then goes out as the plain 78 telegram
// instead of the 7F one.
const ModulePassword kNoPassword{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const ModulePassword kModulePassword{0x10, 0x20, 0x30, 0x40, 0x50};

std::string WireText(const Telegram& wire)
{
    return QueuedFrame(wire);
}

// A copy of the parts of a queue entry that the tests compare. The key itself is left out and
// shown as keyed or not, so the expected values need not know which key a builder was given.
struct GeneratedRequest {
    std::string frame;
    int mode;
    int value;
    std::uint16_t flags;   // without kInUse and the key bits
    bool keyed;
    bool last;

    friend bool operator==(const GeneratedRequest&, const GeneratedRequest&) = default;
};

// GoogleTest prints a mismatch through this operator. It must stay in the namespace of the type to
// be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const GeneratedRequest& q)
{
    return out << "{" << q.frame << " mode " << q.mode << " value " << q.value << " flags " << q.flags
               << (q.keyed ? " keyed" : "") << (q.last ? " last" : "") << "}";
}

std::vector<GeneratedRequest> DescribeGenerated(const std::vector<RequestEntry>& entries)
{
    std::vector<GeneratedRequest> out;
    for (const RequestEntry& e : entries) {
        // Removes the in-use bit and the two key bits, which appear as keyed and last instead, so
        // that an ordinary entry compares with flags 0. The cast is needed because ~ yields an
        // int.
        constexpr std::uint16_t kShown = static_cast<std::uint16_t>(
            ~(RequestFlag::kInUse | RequestFlag::kKeyed | RequestFlag::kLastOfKey));
        out.push_back({WireText(e.telegram), e.matchMode, e.matchValue, static_cast<std::uint16_t>(e.flags & kShown),
                       (e.flags & RequestFlag::kKeyed) != 0, (e.flags & RequestFlag::kLastOfKey) != 0});
    }
    return out;
}

// A serial-number answer of hardware type 1 with firmware from 2011 (no I-Port) or 2020.
std::array<std::uint8_t, 14> GeneratorAnswer(bool withIPort)
{
    // The year is counted from 1990: 30 is 2020 and 21 is 2011.
    const std::uint8_t year = withIPort ? 30 : 21;
    return {0x7F, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, year, 1, 1, 0, 1, 0x04, 0x35};
}

// The model, queue, mailbox and settings used here are shared by the whole program, so what one
// test leaves behind would show up in the next.
class CommandBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().vekPlusId = 1;
        model_.Clear();
        model_.SetOwnSegment(kGeneratorSegment);
        model_.CreateSegment(kGeneratorSegment, 255);
        queue_.Clear();
        // With this mode off, requests for any segment land in table 0, the one that Table()
        // reads; the requests to segment 9 below rely on it.
        queue_.SetPerSegmentMode(false);
        // Every read of this clock is 20 s later: a keyed wait gives up at once, so the
        // builders run to their end on the test thread and leave their telegrams queued.
        queue_.SetClock([this] { return now_ += 20000; });
        // The mailbox is global too, and an item left by an earlier test would spoil the counts.
        DrainSendRequests();
    }
    void TearDown() override
    {
        queue_.Clear();
        // The clock function holds a pointer to this fixture, so it has to be taken out before the
        // fixture is destroyed.
        queue_.SetClock({});
        DrainSendRequests();
        model_.Clear();
    }

    // Empties the mailbox and returns what was in it, so it serves both as cleanup and as the way
    // to look at posted actions.
    static std::vector<SendRequestItem> DrainSendRequests()
    {
        std::vector<SendRequestItem> items;
        SendRequestItem item;
        while (SendRequestMailbox.TryPop(item))
            items.push_back(item);
        return items;
    }

    // A module of the own segment with a known identity.
    void AddModule(int id, bool withIPort = false)
    {
        model_.CreateModule(kGeneratorSegment, id);
        // Locked after CreateModule, not before it: the model's lock must not be taken twice by
        // one thread, while GetModuleUnlocked expects the caller to hold it.
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kGeneratorSegment, id);
        const auto answer = GeneratorAnswer(withIPort);
        std::copy(answer.begin(), answer.end(), m->items[Item::kIdentity].data.begin());
        // Data and status belong together: the received status is what makes the identity count as
        // known, so that builders can address the module by serial and the identity search passes
        // over it. CreateModule alone gives a module that has not answered.
        m->items[Item::kIdentity].status = ItemStatus::kReceived;
        m->flags |= ModuleFlag::kPresent;
    }

    std::vector<GeneratedRequest> Table() { return DescribeGenerated(queue_.TableEntries(0)); }

    AllModuleData& model_ = LiveModel();
    RequestQueue& queue_ = GlobalRequestQueue();
    std::atomic<std::int64_t> now_{1'000'000'000};
};

}  // namespace

TEST_F(CommandBuilders, FillersWriteHeaderSegmentAndBytes)
{
    const std::array<std::uint8_t, 5> five{1, 2, 3, 4, 5};
    const std::array<std::uint8_t, 12> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const char* name;
        Telegram t;
        const char* frame;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto fill, const char* frame) {
        Telegram t;
        fill(t);
        cases.push_back({name, t, frame});
    };
    // The second byte adds up 04, 08 or 0C for 8, 12 or 20 bytes, 01 for an acknowledgement, 02
    // for a group and 40 for a foreign segment. So 4B further down is 40 + 08 + 02 + 01. The own
    // segment goes out as 00, whether it is given as 5 or as 0.
    add("8, own segment by id", [](Telegram& t) { FillTelegram8(t, kGeneratorSegment, 20, 1, 0x10, 2, 3, 0); },
        "01 04 00 00 14 10 02 03");
    // An acknowledgement argument of 7 sets the same single bit as 1; the value must not spill
    // into the rest of the header.
    add("8, own segment as 0, acknowledged", [](Telegram& t) { FillTelegram8(t, 0, 20, 1, 0x10, 2, 3, 7); },
        "01 05 00 00 14 10 02 03");
    add("8, foreign segment, other source", [](Telegram& t) { FillTelegram8(t, 9, 20, 4, 0x10, 2, 3, 1); },
        "04 45 00 09 14 10 02 03");
    add("8 to a group", [](Telegram& t) { FillGroupTelegram8(t, 0, 7, 1, 0x10, 2, 3, 1); },
        "01 07 00 00 07 10 02 03");
    add("12", [&](Telegram& t) { FillTelegram12(t, 0, 20, 1, 0x10, 9, five, 0); },
        "01 08 00 00 14 10 09 01 02 03 04 05");
    add("12 to a group", [&](Telegram& t) { FillGroupTelegram12(t, 9, 7, 1, 0x10, 9, five, 1); },
        "01 4B 00 09 07 10 09 01 02 03 04 05");
    add("20", [&](Telegram& t) { FillTelegram20(t, 0, 20, 1, 0x10, 8, 9, twelve, 1); },
        "01 0D 00 00 14 10 08 09 01 02 03 04 05 06 07 08 09 0A 0B 0C");
    add("20 to a group", [&](Telegram& t) { FillGroupTelegram20(t, 0, 7, 1, 0x10, 8, 9, twelve, 0); },
        "01 0E 00 00 07 10 08 09 01 02 03 04 05 06 07 08 09 0A 0B 0C");
    add("programming mode", [](Telegram& t) { FillProgModeTelegram(t, kGeneratorSegment, 20, 1, kSerial); },
        "01 09 00 00 14 78 11 12 13 14 15 16");
    // Id 255 can reach several components at once, and this telegram asks for no acknowledgement:
    // 08 where a single module gets 09.
    add("programming mode of every component without id",
        [](Telegram& t) { FillProgModeTelegram(t, 0, 255, 1, kSerial); }, "01 08 00 00 FF 78 11 12 13 14 15 16");
    // The last argument chooses the byte after 7F, 01 to log in and 02 to set the password. The
    // password is followed by its check byte, here F1.
    add("programming mode with password",
        [](Telegram& t) { FillProgModePasswordTelegram(t, 9, 20, 1, kSerial, kModulePassword, 0); },
        "01 4D 00 09 14 7F 01 11 12 13 14 15 16 10 20 30 40 50 F1 00");
    add("setting the password",
        [](Telegram& t) { FillProgModePasswordTelegram(t, 0, 20, 1, kSerial, kModulePassword, 1); },
        "01 0D 00 00 14 7F 02 11 12 13 14 15 16 10 20 30 40 50 F1 00");
    // This is 7F again, but in a 12-byte frame with the serial directly behind it.
    add("leaving programming mode", [](Telegram& t) { FillLeaveProgModeTelegram(t, 0, 20, kSerial); },
        "01 09 00 00 14 7F 11 12 13 14 15 16");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WireText(c.t), c.frame);
    }
}

TEST_F(CommandBuilders, PasswordCheckByteFoldsTheCarriesBackIn)
{
    struct Case {
        ModulePassword password;
        std::uint8_t check;
    };
    // The sum starts with a carry of one: 10 + 20 + 30 + 40 + 50 is F0, and the extra one makes
    // F1. In the second row the running value is 81, then 01 with a carry, 82, 02 with a carry,
    // and finally 02 + 01 + 1 = 04.
    const Case cases[] = {
        {{0x10, 0x20, 0x30, 0x40, 0x50}, 0xF1},
        {{0x80, 0x80, 0x80, 0x80, 0x01}, 0x04},   // two carries go into the next sums
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x00},
        {{0x00, 0x00, 0x00, 0x00, 0xFF}, 0x00},   // the carry of the last sum is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HexText(c.password));
        EXPECT_EQ(PasswordChecksum(c.password), c.check);
    }
}

TEST_F(CommandBuilders, ProgrammingModeTelegramFollowsThePassword)
{
    SendProgModeTelegram(kGeneratorSegment, 20, kSerial, kNoPassword, 1, false);
    SendProgModeTelegram(kGeneratorSegment, 21, kSerial, kModulePassword, 0, false);
    // The last argument sends the telegram to the deferred list, so the table below holds the
    // first two and this one is looked up separately.
    SendProgModeTelegram(kGeneratorSegment, 22, kSerial, kModulePassword, 1, true);
    const std::vector<GeneratedRequest> expected{
        {"01 09 00 00 14 78 11 12 13 14 15 16", 0, 0, 0, false, false},
        {"01 0D 00 00 15 7F 01 11 12 13 14 15 16 10 20 30 40 50 F1 00", 0, 0, 0, false, false},
    };
    EXPECT_EQ(Table(), expected);
    const auto deferred = DescribeGenerated(queue_.DeferredEntries(0));
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].flags, RequestFlag::kNoAnswer | RequestFlag::kNoEcho | RequestFlag::kFromDeferred);
}

TEST_F(CommandBuilders, EnteringProgrammingModeLogsInOnceThenRunsTheActionAtOnce)
{
    AddModule(20);
    // Without a current password the login would be the plain 78 telegram.
    SetModulePassword(model_, kGeneratorSegment, 20, kModulePassword, ModuleData::PasswordKind::Current);
    SendEnterProgMode(kGeneratorSegment, 20, 10, false);
    const std::vector<GeneratedRequest> login{
        {"01 0D 00 00 14 7F 01 11 12 13 14 15 16 10 20 30 40 50 F1 00", 0, 0, 0, false, false}};
    EXPECT_EQ(Table(), login);

    AcceptModuleLogin(model_, kGeneratorSegment, 20);   // posts the action that waited for the login
    // The drain also empties the mailbox, so that the count further down belongs to the second
    // call alone.
    ASSERT_EQ(DrainSendRequests().size(), 1u);
    queue_.Clear();
    SendEnterProgMode(kGeneratorSegment, 20, 11, false);
    // The module is now logged in, so no further login is queued and the action goes straight to
    // the mailbox.
    EXPECT_TRUE(queue_.IsEmpty());
    const auto items = DrainSendRequests();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, SendRequestKind::RequestProperty);

    // Without a known identity nothing can be addressed by serial.
    model_.CreateModule(kGeneratorSegment, 21);
    SendEnterProgMode(kGeneratorSegment, 21, 1, false);
    EXPECT_TRUE(queue_.IsEmpty());
}

TEST_F(CommandBuilders, DeleteGoesOutThreeTimesThenAsksComponentsWithoutId)
{
    AddModule(20);
    SendDeleteModuleTelegrams(kGeneratorSegment, 20, false, true);
    const char* erase = "01 0D 00 00 14 78 FB AA 11 12 13 14 15 16 FF FF FF FF FF FF";
    // The three erase telegrams carry the same bytes; the third differs in its match value, 30
    // instead of 1. They share a keyed chain with the question to id FF, which as its last entry
    // closes the chain.
    const std::vector<GeneratedRequest> withFollowUp{
        {erase, 128, 1, 0, true, false},
        {erase, 128, 1, 0, true, false},
        {erase, 128, 30, 0, true, false},
        {"01 04 00 00 FF 78 FE 00", 1, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), withFollowUp);

    queue_.Clear();
    SendDeleteModuleTelegrams(kGeneratorSegment, 20, true, false);
    // In this form the entries belong to no key, so none of them is marked as last, and each
    // carries kNoEcho.
    const std::vector<GeneratedRequest> bare{
        {erase, 128, 1, RequestFlag::kNoEcho, false, false},
        {erase, 128, 1, RequestFlag::kNoEcho, false, false},
        {erase, 128, 30, RequestFlag::kNoEcho, false, false},
    };
    EXPECT_EQ(Table(), bare);
}

TEST_F(CommandBuilders, RebootWaitsForTheModuleAndItsIPort)
{
    AddModule(20, true);
    AddModule(21, false);
    SendRebootModule(kGeneratorSegment, 20);
    // The order is the restart of the module, the telegram to its I-Port, a wait on an empty
    // telegram, and then the questions. Without an I-Port the three entries in the middle that
    // concern it drop out, as the second list shows.
    const std::vector<GeneratedRequest> withIPort{
        {"01 04 00 00 14 79 AA 55", 128, 20, 0, true, false},
        {"01 05 00 00 14 6E F8 F5", 0, 0, 0, true, false},
        {"01 01 00 00 14 00", 128, 60, 0, true, false},
        {"01 04 00 00 14 6E F8 00", 1, 0, 0, true, false},
        {"01 04 00 00 14 6E FF 00", 1, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), withIPort);
    queue_.Clear();
    SendRebootModule(kGeneratorSegment, 21);
    const std::vector<GeneratedRequest> plain{
        {"01 04 00 00 15 79 AA 55", 128, 20, 0, true, false},
        {"01 04 00 00 15 6E FF 00", 1, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), plain);
    auto lock = model_.Lock();
    // Queuing the last question is not enough: the builder must also mark the item as awaited in
    // the model.
    EXPECT_NE(model_.GetModuleUnlocked(kGeneratorSegment, 21)->items[417].status & ItemStatus::kAwaited, 0);
}

TEST_F(CommandBuilders, ChangeIdMovesTheRecordOntoTheNewId)
{
    AddModule(20);
    model_.CreateModule(kGeneratorSegment, 30);   // replaced by the moved record
    {
        auto lock = model_.Lock();
        // A recognisable pattern: the 44 bytes must turn up in the 7E FC 06 telegram and in the
        // record after its move.
        model_.GetModuleUnlocked(kGeneratorSegment, 20)->items[Item::kStampLast].data.fill(0x44);
    }
    // Must exist before the builder runs, or the removal of the tree item is not recorded.
    RecordingUi ui;

    SendChangeId(kGeneratorSegment, 20, 0, 30, 1);
    // The first telegram still goes to id 20, hex 14, and carries the new id 1E behind the serial.
    // The following ones are addressed to 1E, because the module has changed its id by then.
    const std::vector<GeneratedRequest> expected{
        {"01 0D 00 00 14 78 FB 01 11 12 13 14 15 16 1E FF FF FF FF FF", 0x8000, 30, 0, true, false},
        {"01 0D 00 00 1E 7E FC 06 44 44 44 44 44 44 44 44 44 44 44 44", 0, 0, 0, true, false},
        {"01 0D 00 00 1E 7E FC 07 FF FF FF FF FF FF FF FF FF FF FF FF", 0, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), expected);
    {
        // The record has moved by the time the builder returns, although no module has answered
        // and the telegrams are still queued.
        auto lock = model_.Lock();
        EXPECT_EQ(model_.GetModuleUnlocked(kGeneratorSegment, 20), nullptr);
        const ModuleData* moved = model_.GetModuleUnlocked(kGeneratorSegment, 30);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->moduleId, 30u);
        EXPECT_EQ(moved->items[Item::kStampLast].data[2], 0x44);
    }
    EXPECT_EQ(ui.ThreadCalls(), (std::vector<std::string>{"RemoveTreeItem " + std::to_string(kGeneratorSegment) + " 20"}));
}

TEST_F(CommandBuilders, ChangeIdTakesAComponentOnlyByAValidNumber)
{
    const auto answer = GeneratorAnswer(false);
    ASSERT_TRUE(AddUnprogComponent(model_, kGeneratorSegment, 255, 0, answer));
    SendChangeId(kGeneratorSegment, 255, 1001, 40, 0);   // past the end
    SendChangeId(kGeneratorSegment, 255, 300, 40, 0);    // names neither a module nor a component
    EXPECT_TRUE(queue_.IsEmpty());

    // Components without an id are numbered from 1000, so the single one added above is 1000, and
    // 1001 was already past the end.
    SendChangeId(kGeneratorSegment, 255, 1000, 40, 0);
    const auto queued = Table();
    // ASSERT, since the entries are then read by index.
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0].frame, "01 0C 00 00 FF 78 FB 01 11 12 13 14 15 16 28 FF FF FF FF FF");
    // Leaving programming mode is addressed to 28, which is 40, the id just assigned, and no
    // longer to FF.
    EXPECT_EQ(queued[3].frame, "01 09 00 00 28 7F 11 12 13 14 15 16");
    EXPECT_EQ(queued[3].flags, RequestFlag::kEndsLogin);
    EXPECT_TRUE(queued[3].last);
}

TEST_F(CommandBuilders, NewIdForAComponentWithoutId)
{
    SendNewId(kGeneratorSegment, 255, 40, GeneratorAnswer(false), kNoPassword);
    const char* login = "01 08 00 00 FF 78 11 12 13 14 15 16";
    // The serial comes from the answer handed in, so no module record is needed. Login and
    // assignment go to FF; the closing telegram goes to the new id 28.
    const std::vector<GeneratedRequest> expected{
        {login, 128, 5, 0, true, false},
        {login, 0, 0, RequestFlag::kNoAnswer, false, false},
        {"01 0C 00 00 FF 78 FB 01 11 12 13 14 15 16 28 FF FF FF FF FF", 128, 5, 0, true, false},
        {"01 09 00 00 28 7F 11 12 13 14 15 16", 0, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), expected);
}

TEST_F(CommandBuilders, SegmentBroadcastAndGroupIdentityRequests)
{
    SendSegmentBroadcast();
    // A segment with a known coupler id gets two requests, a deferred one to group 3 and a direct
    // one to module 12. With 0 as the id in the next call the group request is all that is sent.
    SendGroupIdentityRequest(9, 12);
    SendGroupIdentityRequest(9, 0);
    const std::vector<GeneratedRequest> deferred{
        {"01 4A 00 03 03 70 00 01 00 00 00 00", 0, 0, RequestFlag::kNoAnswer | RequestFlag::kFromDeferred, false,
         false},
        {"01 47 00 09 03 78 FF 00", 0, 0, RequestFlag::kNoAnswer | RequestFlag::kFromDeferred, false, false},
        {"01 47 00 09 03 78 FF 00", 0, 0, RequestFlag::kNoAnswer | RequestFlag::kFromDeferred, false, false},
    };
    EXPECT_EQ(DescribeGenerated(queue_.DeferredEntries(0)), deferred);
    const std::vector<GeneratedRequest> coupler{{"01 45 00 09 0C 78 FF 00", 0, 0, RequestFlag::kNoAnswer, false, false}};
    EXPECT_EQ(Table(), coupler);

    // A program whose own segment is 3 broadcasts in its own segment.
    queue_.Clear();
    SetOwnSegmentId(3);
    SendSegmentBroadcast();
    // Put back before the ASSERT, which would leave the test early and keep the changed segment
    // id.
    SetOwnSegmentId(kGeneratorSegment);
    ASSERT_EQ(queue_.DeferredEntries(0).size(), 1u);
    // Segment 3 is now the own one, so the header loses the 40 and the segment goes out as 00: 4A
    // 00 03 becomes 0A 00 00.
    EXPECT_EQ(WireText(queue_.DeferredEntries(0)[0].telegram), "01 0A 00 00 03 70 00 01 00 00 00 00");
}

TEST_F(CommandBuilders, IdentityRequestsAskOnlyWhatIsNotKnown)
{
    AddModule(20);
    model_.CreateModule(kGeneratorSegment, 21);   // never answered
    SendIdentityRequestsToSegment(kGeneratorSegment, false);
    // Module 21, hex 15, is asked because it has a record but no identity; module 20 is passed
    // over.
    const std::vector<GeneratedRequest> one{{"01 04 00 00 15 78 FF 00", 2, 0,
                                   RequestFlag::kSilentTimeout | RequestFlag::kCompleteOnTimeout, false, false}};
    EXPECT_EQ(Table(), one);

    queue_.Clear();
    SendIdentityRequestsToSegment(kGeneratorSegment, true);
    // With the one left out that makes 250 ids. Module 21 is among the 249 like the ids that have
    // no record at all.
    EXPECT_EQ(queue_.TableEntries(0).size(), 249u);   // every id but the one with an identity
    queue_.Clear();
    // The flag on the model has the same effect as passing true.
    model_.SetFlags(ModelFlag::kAllIds);
    SendIdentityRequestsToSegment(kGeneratorSegment, false);
    model_.ClearFlags(ModelFlag::kAllIds);
    EXPECT_EQ(queue_.TableEntries(0).size(), 249u);
}

TEST_F(CommandBuilders, FinishedSearchDropsSilentModulesAndAsksForMissingTexts)
{
    AddModule(20);
    model_.CreateModule(kGeneratorSegment, 22);
    {
        auto lock = model_.Lock();
        model_.GetModuleUnlocked(kGeneratorSegment, 22)->flags |= 0x100000;   // missed its identity request
    }
    FinishSegmentSearch(kGeneratorSegment, 1);
    EXPECT_FALSE(model_.ModuleExists(kGeneratorSegment, 22));
    // Both go to module 20; the silent module 22 has been removed and is not asked for anything.
    const std::vector<GeneratedRequest> expected{
        {"01 04 00 00 14 7E FF 06", 0x102, 0, 0, false, false},
        {"01 04 00 00 14 7E FF 01", 0x102, 0, 0, false, false},
    };
    EXPECT_EQ(Table(), expected);
    auto lock = model_.Lock();
    const ModuleData* m = model_.GetModuleUnlocked(kGeneratorSegment, 20);
    // Comparing both bits shows that the first part of the name is awaited and its request mark is
    // gone. The second part keeps the mark and has no telegram in the table yet, so its turn comes
    // later.
    EXPECT_EQ(m->items[Item::kNameFirst].status & (ItemStatus::kToRequest | ItemStatus::kAwaited), ItemStatus::kAwaited);
    EXPECT_EQ(m->items[Item::kNameFirst + 1].status & ItemStatus::kToRequest, ItemStatus::kToRequest);
}

TEST_F(CommandBuilders, TestKeySendsTheActionOfEveryEntryThatHasOne)
{
    AddModule(20);
    KeyEntry own;
    own.valid = 1;
    own.targetSegment = 0;
    own.target = 0;   // the module itself
    // The position in this list is the action number passed to SendTestKey; an empty KeyCommand
    // means that the entry does nothing for that action.
    own.commands = {KeyCommand{0x10, 1, 2}, KeyCommand{}, KeyCommand{0x11, 3, 4}};
    // Starts as a copy, so it stays valid; flag, target and commands are then replaced to make it
    // go to group 7 in segment 9.
    KeyEntry group = own;
    group.groupFlag = 1;
    group.targetSegment = 9;
    group.target = 7;
    group.commands = {KeyCommand{0x12, 5, 6}, KeyCommand{0x13, 7, 8}, KeyCommand{}};
    {
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kGeneratorSegment, 20);
        ASSERT_TRUE(m->SetKeyCommand(0, 0, 0, own));
        ASSERT_TRUE(m->SetKeyCommand(0, 0, 1, group));
    }
    struct Case {
        int action;
        std::vector<std::string> frames;
    };
    // Action 0 finds a command in both entries: 10 01 02 goes to the module itself, hex 14, and 12
    // 05 06 to the group, with header 47 = 40 + 04 + 02 + 01. Action 2 is empty in the group
    // entry, so one frame is left.
    const Case cases[] = {
        {0, {"01 05 00 00 14 10 01 02", "01 47 00 09 07 12 05 06"}},
        {1, {"01 47 00 09 07 13 07 08"}},   // the first entry has no long-press command
        {2, {"01 05 00 00 14 11 03 04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        queue_.Clear();
        SendTestKey(kGeneratorSegment, 20, 0, 0, c.action);
        std::vector<std::string> frames;
        for (const GeneratedRequest& q : Table())
            frames.push_back(q.frame);
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(CommandBuilders, ClearingAndPasswordChangeKeepThePasswordOnTheModule)
{
    AddModule(20);
    SetModulePassword(model_, kGeneratorSegment, 20, kModulePassword, ModuleData::PasswordKind::Current);
    SendClearModule(kGeneratorSegment, 20);
    const char* erase = "01 0D 00 00 14 78 FB AA 11 12 13 14 15 16 FF FF FF FF FF FF";
    // Erasing takes away the id as well, so the rest rebuilds the module: a plain login at FF, the
    // old id 14 assigned again, the stored password set with 7F 02 and programming mode left. The
    // password must follow the id, since its telegram is addressed to 14.
    const std::vector<GeneratedRequest> cleared{
        {erase, 128, 1, 0, true, false},
        {erase, 128, 1, 0, true, false},
        {erase, 128, 30, 0, true, false},
        {"01 08 00 00 FF 78 11 12 13 14 15 16", 0, 0, 0, true, false},
        {"01 0C 00 00 FF 78 FB 01 11 12 13 14 15 16 14 FF FF FF FF FF", 128, 5, 0, true, false},
        {"01 0D 00 00 14 7F 02 11 12 13 14 15 16 10 20 30 40 50 F1 00", 0, 0, 0, true, false},
        {"01 09 00 00 14 7F 11 12 13 14 15 16", 0, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), cleared);

    queue_.Clear();
    const ModulePassword next{0x80, 0x80, 0x80, 0x80, 0x01};
    // The builder takes the password to send from the New slot, while the Current slot still holds
    // the old one.
    SetModulePassword(model_, kGeneratorSegment, 20, next, ModuleData::PasswordKind::New);
    // Created after the clearing, so the calls checked at the end come from the password change
    // alone.
    RecordingUi ui;
    SendChangePassword(kGeneratorSegment, 20);
    // 04 is the check byte of the new password, the same example as in the checksum test.
    const std::vector<GeneratedRequest> changed{
        {"01 0D 00 00 14 7F 02 11 12 13 14 15 16 80 80 80 80 01 04 00", 0, 0, 0, true, false},
        {"01 09 00 00 14 78 00 00 00 00 00 00", 0, 0, 0, true, true},
    };
    EXPECT_EQ(Table(), changed);
    ModulePassword current{};
    ASSERT_TRUE(GetModulePassword(model_, kGeneratorSegment, 20, current, ModuleData::PasswordKind::Current));
    // The new password has become the current one as soon as the builder returns, while its
    // telegrams are still in the queue.
    EXPECT_EQ(current, next);
    EXPECT_EQ(ui.ThreadCalls(), (std::vector<std::string>{"RefreshViews " + std::to_string(kGeneratorSegment) + " 20"}));
}
