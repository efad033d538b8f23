// sendrequestdispatchtests.cpp — the send-request thread: ignored kinds, the requests it builds
// itself, the read builders' items and match modes, the mailbox dump, the end of the thread and
// the online step switch to a module that misses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "buscommunication/readbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "buscommunication/sessionbase.h"
#include "common/mailboxes.h"
#include "database/access/areaaccess.h"
#include "database/access/stepmodeaccess.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelflags.h"
#include "protocol/commandcodes.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "telegramtexts/moduleidentity.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/sendrequests.h"

namespace {

// Hands send requests to DispatchSendRequest, or through SendRequestMailbox to the thread, and
// looks at what comes out. Results appear in three global places: telegrams in GlobalRequestQueue,
// flags and item states in LiveModel, and follow-up items in the mailbox. A test that dispatches
// several times must therefore clear the queue or drain the mailbox in between. Pauses run on the
// rig's clock, which the tests advance by hand. The device list test needs a second thread because
// its request waits for an answer, and the last test lets the rig run the whole exchange with a
// silent module.
constexpr int kDispatchSegment = PipelineRig::kSegment;
constexpr int kDispatchModule = 20;

SendRequestItem DispatchRequest(SendRequestKind kind, int segment, int module, int p1 = 0, int p2 = 0)
{
    // Each field is cut to one byte, so 255 is the largest segment, module or parameter a request
    // can carry.
    return {kind, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
            static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2)};
}

// The queued telegrams from byte 5 on, with their match mode and value.
struct DispatchedRequest {
    std::vector<std::uint8_t> bytes;
    int matchMode;
    int matchValue;
    // Taken from kNeedsProgMode: the request must wait for programming mode on the module.
    bool needsLogin;
};

std::vector<DispatchedRequest> QueuedRequests()
{
    std::vector<DispatchedRequest> out;
    // Reads table 0 without picking anything, so the queue is unchanged and can be read again.
    for (const RequestEntry& e : GlobalRequestQueue().TableEntries(0)) {
        const int length = GetTelegramLength(e.telegram);
        // Cuts the telegram to its real length; the unused rest of the byte array would spoil the
        // comparison.
        out.push_back({std::vector<std::uint8_t>(e.telegram.bytes.begin() + 5, e.telegram.bytes.begin() + length),
                       e.matchMode, e.matchValue, (e.flags & RequestFlag::kNeedsProgMode) != 0});
    }
    return out;
}

// What was posted, without the ignored items that wake the thread for a paused request.
std::vector<SendRequestItem> PostedRequests()
{
    // Draining empties the mailbox, so each call reports what was posted since the one before.
    std::vector<SendRequestItem> items = DrainRequests();
    std::erase_if(items, [](const SendRequestItem& i) { return i.kind == SendRequestKind::InvalidRequestId; });
    return items;
}

class SendRequestDispatchTest : public ::testing::Test {
protected:
    ModuleData& AddModule(std::int32_t firmware, int id = kDispatchModule, int segment = kDispatchSegment)
    {
        ModuleData& m = AddKnownModule(LiveModel(), segment, id, 20, firmware);
        // The flags are written directly and not through a model function, so the lock has to be
        // taken here.
        auto lock = LiveModel().Lock();
        m.flags |= ModuleFlag::kPresent;
        return m;
    }
    void MarkToRequest(int item)
    {
        AllModuleData& model = LiveModel();
        // An item that is already known counts as read. Clearing that bit and setting the other
        // puts it in the state in which a read asks for it.
        ClearItemStatusBits(model, kDispatchSegment, kDispatchModule, item, ItemStatus::kKnown);
        SetItemStatusBits(model, kDispatchSegment, kDispatchModule, item, ItemStatus::kToRequest);
    }

    PipelineRig rig;
};

}  // namespace

TEST_F(SendRequestDispatchTest, InvalidAndUnknownKindsAreConsumedWithoutEffect)
{
    AddModule(0x160701);
    // These numbers include one below and several between the valid kinds. The dispatcher must
    // report them as consumed, or the caller would keep hold of an item that nobody can handle.
    for (const std::int32_t kind : {0, 5, 43, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(DispatchSendRequest({static_cast<SendRequestKind>(kind), kDispatchSegment, kDispatchModule, 1, 1}));
    }
    EXPECT_TRUE(GlobalRequestQueue().IsEmpty());
    EXPECT_TRUE(DrainRequests().empty());
}

TEST_F(SendRequestDispatchTest, AChangeIdToAnIdInUseIsDropped)
{
    AddModule(0x160701);
    // Occupies id 30, the target of the change below.
    AddModule(0x160701, 30);
    DispatchSendRequest(DispatchRequest(SendRequestKind::ChangeId, kDispatchSegment, kDispatchModule, 30, 2));
    EXPECT_TRUE(GlobalRequestQueue().IsEmpty());
    EXPECT_TRUE(LiveModel().ModuleExists(kDispatchSegment, kDispatchModule));
    // The refused change must not start a read of the module that owns the id either.
    EXPECT_EQ(GetModuleFlags(LiveModel(), kDispatchSegment, 30, ModuleFlag::kReadRunning), 0u);
}

TEST_F(SendRequestDispatchTest, InlineRequestsQueueTheirTelegrams)
{
    struct Case {
        const char* what;
        SendRequestItem item;
        std::vector<DispatchedRequest> expected;
    };
    // Each case lists the telegrams in queue order, from the command byte on. The 0x78 and 0x10
    // requests wait for programming mode, the OEM text and the main status do not. The port
    // mapping takes six telegrams: selectors 1 to 5, then 0x11, which has a match mode of its own
    // and 17, the same number, as match value. The transponder request passes its parameter 6 on
    // unchanged.
    const Case cases[] = {
        {"OEM text block 2", DispatchRequest(SendRequestKind::OEM, kDispatchSegment, kDispatchModule, 2),
         {{{0x7E, 0xF1, 0x02}, 0x101, 0, false}}},
        {"main status", DispatchRequest(SendRequestKind::RequestMainStatus, kDispatchSegment, kDispatchModule), {{{0x6E, 0xFF, 0x00}, 1, 0, false}}},
        {"configuration word", DispatchRequest(SendRequestKind::RequestProperty, kDispatchSegment, kDispatchModule),
         {{{0x78, 0xFC, 0x00}, 1, 0, true}}},
        {"T-port mapping", DispatchRequest(SendRequestKind::TPortMapping, kDispatchSegment, kDispatchModule),
         {{{0x78, 0xF4, 1}, 0x101, 0, true},
          {{0x78, 0xF4, 2}, 0x101, 0, true},
          {{0x78, 0xF4, 3}, 0x101, 0, true},
          {{0x78, 0xF4, 4}, 0x101, 0, true},
          {{0x78, 0xF4, 5}, 0x101, 0, true},
          {{0x78, 0xF4, 0x11}, 1, 17, true}}},
        {"transponder pair 3", DispatchRequest(SendRequestKind::TransponderCode, kDispatchSegment, kDispatchModule, 6),
         {{{0x78, 0xE9, 6}, 0x101, 0, true}}},
        {"light scene 2/5", DispatchRequest(SendRequestKind::LightScene, kDispatchSegment, kDispatchModule, 2, 5),
         {{{0x10, 2, 5, 0xFF, 0xFF, 0xFF, 0xFF}, 0x208, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the telegrams of earlier cases would count towards the size check.
        GlobalRequestQueue().Clear();
        DispatchSendRequest(c.item);
        const std::vector<DispatchedRequest> queued = QueuedRequests();
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(queued.size(), c.expected.size());
        for (std::size_t i = 0; i < queued.size(); ++i) {
            EXPECT_EQ(queued[i].bytes, c.expected[i].bytes);
            EXPECT_EQ(queued[i].matchMode, c.expected[i].matchMode);
            EXPECT_EQ(queued[i].matchValue, c.expected[i].matchValue);
            EXPECT_EQ(queued[i].needsLogin, c.expected[i].needsLogin);
        }
    }
}

TEST_F(SendRequestDispatchTest, KeyRequestsMarkTheirItem)
{
    AddModule(0x160701);
    AllModuleData& model = LiveModel();
    // Table, key and the model item that the pair belongs to.
    for (const auto& [table, key, item] : {std::tuple{0xF6, 0x88, 218}, {0xFF, 0x01, 59}, {0xFE, 0x83, 85}}) {
        SCOPED_TRACE(item);
        MarkToRequest(item);
        SendKey(kDispatchSegment, kDispatchModule, table, key);
        // One comparison covers both bits: the result equals kAwaited only if that bit is set and
        // kToRequest is gone. An item left with both would be asked for again.
        EXPECT_EQ(GetItemStatus(model, kDispatchSegment, kDispatchModule, item, ItemStatus::kAwaited | ItemStatus::kToRequest),
                  ItemStatus::kAwaited);
    }
}

TEST_F(SendRequestDispatchTest, ThresholdRequestsFollowTheFirmware)
{
    // The two versions are neighbours, so this pins the exact switch: 0x160701 is the first to get
    // byte 7 = 1 and match mode 0x101.
    for (const auto& [firmware, byte7, mode] : {std::tuple{0x160700, 0x00, 1}, {0x160701, 0x01, 0x101}}) {
        SCOPED_TRACE(firmware);
        // Removes the module of the previous round, so that the new one starts with the other
        // firmware and fresh item states.
        LiveModel().DeleteModule(kDispatchSegment, kDispatchModule);
        GlobalRequestQueue().Clear();
        AddModule(firmware);
        MarkToRequest(23);
        // The return value tells whether the item was asked for; the call on item 24 below, which
        // nobody marked, must return false.
        EXPECT_TRUE(RequestItem(kDispatchSegment, kDispatchModule, 23, firmware));
        const std::vector<DispatchedRequest> queued = QueuedRequests();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].bytes, (std::vector<std::uint8_t>{0x78, 0xF0, static_cast<std::uint8_t>(byte7)}));
        EXPECT_EQ(queued[0].matchMode, mode);
        // An item that is not to be requested asks for nothing.
        EXPECT_FALSE(RequestItem(kDispatchSegment, kDispatchModule, 24, firmware));
    }
}

TEST_F(SendRequestDispatchTest, TheSecondPassAsksForTheFirstLightSceneOnly)
{
    AddModule(0x160701);
    // Two scene items are open, so a pass that asked for all of them would queue two scene
    // telegrams.
    MarkToRequest(320);
    MarkToRequest(330);
    SendRequestAllData(kDispatchSegment, kDispatchModule, 1);
    int scenes = 0;
    for (const DispatchedRequest& q : QueuedRequests())
        if (q.bytes[0] == 0x10) {
            ++scenes;
            EXPECT_EQ(q.bytes[1], 0);
            EXPECT_EQ(q.bytes[2], 4);
        }
    EXPECT_EQ(scenes, 1);
    // The pass ends by posting ReadComplete for the module, which is how the read is followed up.
    // It must be the last item posted.
    EXPECT_EQ(DrainRequests().back(), DispatchRequest(SendRequestKind::ReadComplete, kDispatchSegment, kDispatchModule));
}

// The device list answer marks the module and the read then leaves the list request out; asking
// for the list anew forgets the answer while its request waits, and marks the views' new data.
TEST_F(SendRequestDispatchTest, TheDeviceListAnswerStopsTheListRequestUntilTheListIsAskedAnew)
{
    AddModule(0x200101);
    AllModuleData& model = LiveModel();
    // Runs one read pass on an empty queue and reports whether it asked for the list. The mailbox
    // is drained because the pass posts follow-up items there.
    const auto readAsksForTheList = [] {
        GlobalRequestQueue().Clear();
        SendRequestAllData(kDispatchSegment, kDispatchModule, 1);
        DrainRequests();
        return std::ranges::any_of(QueuedRequests(), [](const DispatchedRequest& q) {
            // The size check comes first because byte 1 is read after it.
            return q.bytes.size() >= 2 && q.bytes[0] == Command::kStatusControl && q.bytes[1] == 0xF8;
        });
    };
    EXPECT_TRUE(readAsksForTheList());

    // A list without entries. The same telegram is used twice: first handed to the model directly,
    // later given to the queue alone.
    const Telegram emptyList =
        MakeTelegram(kDispatchModule, 0x0C, 0, PipelineRig::kOwnId, {Command::kStatusControl, StatusCode::kDeviceList, 0, 0});
    HandleIPortAnswer(model, kDispatchSegment, kDispatchModule, emptyList);
    EXPECT_FALSE(readAsksForTheList());

    // The request for the list waits for its answer; this thread plays the session and the module.
    GlobalRequestQueue().Clear();
    // Cleared so that the flag found at the end must come from the new request.
    ClearModuleFlags(model, kDispatchSegment, kDispatchModule, ModuleFlag::kNewData);
    // The dispatch blocks until the answer arrives, so it needs its own thread while this one
    // picks, echoes and answers.
    std::thread asker([] { DispatchSendRequest(DispatchRequest(SendRequestKind::RequestIPortList, kDispatchSegment, kDispatchModule)); });
    QueuePump pump(GlobalRequestQueue(), rig.clock);
    bool answered = false;
    // At most 5000 rounds with a pause of 1 ms, so a request that never shows up ends in a failure
    // and not in a hang.
    for (int i = 0; i < 5000 && !answered; ++i) {
        const PickedTelegram picked = pump.Pick();
        if (picked.result <= 0 || picked.telegram.bytes[5] != Command::kStatusControl) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Checked while the request is still unanswered: the old mark has to be gone by the time
        // the telegram goes out.
        EXPECT_EQ(GetModuleFlags(model, kDispatchSegment, kDispatchModule, ModuleFlag::kIPortListReceived), 0u);
        // The echo comes before the answer, as on the bus, where a sender sees its own telegram
        // first.
        pump.Echo(picked);
        pump.Answer(emptyList);
        answered = true;
    }
    if (!answered)
        GlobalRequestQueue().Close();   // releases the waiting thread
    // The join must come before the assertion. A failing ASSERT returns at once, and destroying a
    // thread that is still joinable ends the whole program.
    asker.join();
    ASSERT_TRUE(answered);
    EXPECT_NE(GetModuleFlags(model, kDispatchSegment, kDispatchModule, ModuleFlag::kNewData), 0u);
    EXPECT_TRUE(readAsksForTheList()) << "the answer reached the queue only, not the model";
}

TEST_F(SendRequestDispatchTest, RequestAllDataForAllReadsEveryModuleOfEverySegment)
{
    AddModule(0x160701);
    AddModule(0x160701, 21);
    // In a second segment, so a walk over just one segment would miss it.
    AddModule(0x160701, 22, 9);
    // 255 in both places addresses all segments and all modules.
    DispatchSendRequest(DispatchRequest(SendRequestKind::RequestAllData, 255, 255));
    AllModuleData& model = LiveModel();
    for (const auto& [segment, id] : {std::pair{kDispatchSegment, kDispatchModule}, {kDispatchSegment, 21}, {9, 22}}) {
        SCOPED_TRACE(id);
        EXPECT_NE(GetModuleFlags(model, segment, id, ModuleFlag::kReadRunning), 0u);
    }
}

TEST_F(SendRequestDispatchTest, TheMailboxDumpListsTheRingAfterItWrapped)
{
    // Move the ring's read position close to its end, so the listed items straddle it.
    const int capacity = SendRequestMailbox.Capacity();
    // Each push is followed by a pop, so the mailbox stays empty while its position moves on.
    for (int i = 0; i < capacity - 2; ++i) {
        SendRequestMailbox.Push({});
        SendRequestMailbox.Pop();
    }
    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::Key, kDispatchSegment, 5));
    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::OEM, kDispatchSegment, 6));
    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::StopSendRequestThread, 0, 7));
    testing::internal::CaptureStdout();
    // Dispatched directly and not through the mailbox, so the dump request does not list itself.
    DispatchSendRequest(DispatchRequest(SendRequestKind::PrintMailboxContent, 0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SendRequestMailbox Seg 007 Mod 005 Cmd Key\n"
              "SendRequestMailbox Seg 007 Mod 006 Cmd OEM\n"
              "SendRequestMailbox Seg 000 Mod 007 Cmd StopSendRequestThread\n");
    // The dump lists the items without taking them out. The stop request in particular must not
    // stay behind for a later thread.
    DrainRequests();
}

TEST_F(SendRequestDispatchTest, AStopBehindOtherItemsEndsTheThreadAfterThem)
{
    AddModule(0x160701);
    // All three items are in place before the thread starts, so their order does not depend on
    // timing.
    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::RequestMainStatus, kDispatchSegment, kDispatchModule));
    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::StopSendRequestThread, 0, 0));
    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::RequestProperty, kDispatchSegment, kDispatchModule));
    std::thread thread(SendRequestThread);
    // Returns once the thread has worked through to the stop request; without it the join would
    // wait forever.
    thread.join();
    // The thread installed the interpretation for the session's receive thread; other tests run without.
    SetReceivedTelegramHandler({});
    const std::vector<DispatchedRequest> queued = QueuedRequests();
    // One telegram, the main status: the item before the stop was still handled.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].bytes[0], 0x6E);
    // The item behind the stop was not touched and is still in the mailbox.
    EXPECT_EQ(DrainRequests(), std::vector<SendRequestItem>{DispatchRequest(SendRequestKind::RequestProperty, kDispatchSegment, kDispatchModule)});
}

TEST_F(SendRequestDispatchTest, NewModuleSearchRepeatsWithAPauseWhileAutomaticProgrammingIsOn)
{
    AllModuleData& model = LiveModel();
    {
        // The lock lives in its own block because the dispatch below works on the same model.
        auto lock = model.Lock();
        model.automaticProgramming = 1;
    }
    DispatchSendRequest(DispatchRequest(SendRequestKind::CheckNewModules, 0, 0));
    const std::vector<DispatchedRequest> queued = QueuedRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].bytes, (std::vector<std::uint8_t>{0x78, 0xFE, 0x00}));
    EXPECT_EQ(queued[0].matchMode, MatchMode::kHoldAfterEcho);
    // Not at once: the next round waits for its pause.
    EXPECT_TRUE(PostedRequests().empty());
    // One millisecond short of the pause nothing may be posted; the single step after it must
    // release the item. This pins the pause to exactly kRepostPauseMs.
    rig.clock.Advance(kRepostPauseMs - 1);
    ReleaseDueRequests();
    EXPECT_TRUE(PostedRequests().empty());
    rig.clock.Advance(1);
    ReleaseDueRequests();
    EXPECT_EQ(PostedRequests(), std::vector<SendRequestItem>{DispatchRequest(SendRequestKind::CheckNewModules, 0, 0)});

    {
        auto lock = model.Lock();
        model.automaticProgramming = 0;
    }
    // This round starts with automatic programming off, so it must leave no repeat behind.
    DispatchSendRequest(DispatchRequest(SendRequestKind::CheckNewModules, 0, 0));
    rig.clock.Advance(kRepostPauseMs);
    // -1 means that no paused request is waiting.
    EXPECT_EQ(ReleaseDueRequests(), -1);
    EXPECT_TRUE(PostedRequests().empty());
}

TEST_F(SendRequestDispatchTest, AModulesAnswerReleasesOnlyThePausedPollersOfItsRead)
{
    // Four paused pollers: two belong to the read of the module that will answer, one to the read
    // of its neighbour and one to the programming of the answering module.
    const SendRequestItem identityWait = DispatchRequest(SendRequestKind::RequestAllData, kDispatchSegment, kDispatchModule);
    const SendRequestItem readCheck = DispatchRequest(SendRequestKind::ReadComplete, kDispatchSegment, kDispatchModule, 3);
    const SendRequestItem otherModule = DispatchRequest(SendRequestKind::ReadComplete, kDispatchSegment, kDispatchModule + 1, 3);
    const SendRequestItem programming = DispatchRequest(SendRequestKind::SendComplete, kDispatchSegment, kDispatchModule, 2);
    for (const SendRequestItem& item : {identityWait, readCheck, otherModule, programming})
        PostRequestAfterPause(item);

    // The own segment's telegrams carry segment byte 0.
    ReleasePausedReads(0, kDispatchModule);
    // Both reads of the module come back, in the order in which they were paused. The other two
    // stay paused.
    EXPECT_EQ(PostedRequests(), (std::vector<SendRequestItem>{identityWait, readCheck}));

    // A poller that was queued again meanwhile is not doubled.
    SendRequestMailbox.Push(otherModule);
    // The neighbour's poller is now both paused and in the mailbox. The release must drop the
    // paused copy, so that the mailbox holds one item and not two.
    ReleasePausedReads(0, kDispatchModule + 1);
    EXPECT_EQ(PostedRequests(), std::vector<SendRequestItem>{otherModule});

    // The programming poller keeps its pause.
    rig.clock.Advance(kRepostPauseMs);
    ReleaseDueRequests();
    // The neighbour's poller does not turn up again once the pause is over, which shows that its
    // paused copy is really gone.
    EXPECT_EQ(PostedRequests(), std::vector<SendRequestItem>{programming});
}

// The online step switch writes the configuration word straight away. A module that never takes
// the write keeps the switched word marked for programming, so its next programming writes it.
TEST_F(SendRequestDispatchTest, AModuleMissingTheStepSwitchKeepsTheSwitchedWordToBeProgrammed)
{
    AddModule(0x1E0B18);
    // Starts with the step bit off, so the switch has something to change.
    SetConfigBit14(LiveModel(), kDispatchSegment, kDispatchModule, 0);
    // Setting the bit above may count as an edit. Forgetting it makes sure that the write marks
    // checked at the end come from the switch.
    ForgetModuleEdits(LiveModel(), kDispatchSegment, kDispatchModule);
    SetSegmentFlags(LiveModel(), kDispatchSegment, SegmentFlag::kAnswered);
    SimulatedModule sim;
    sim.id = kDispatchModule;
    // The module is on the simulated bus but gives no answer, so the write can never be confirmed.
    sim.silent = true;
    rig.modules.Add(sim);

    SendRequestMailbox.Push(DispatchRequest(SendRequestKind::ChangeAllProperties, 0, 0));
    // Lets the attempts run out before the model is checked; the limit makes a rig that never
    // settles fail the test.
    ASSERT_TRUE(rig.RunUntilQuiet(60000));
    // Shows that the configuration word was really sent. The number of attempts is left open.
    EXPECT_GT(std::ranges::count_if(rig.sent, [](const Telegram& t) { return t.bytes[5] == 0x78 && t.bytes[6] == 0xFC; }), 0);
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), kDispatchSegment, kDispatchModule, word));
    // The model keeps the switched word although the module never confirmed it.
    EXPECT_NE(word & kStepModeBit, 0u);
    // Both marks are needed: the item's bit says what is to be written, the module's flag says
    // that there is something to write at all.
    EXPECT_NE(GetItemStatus(LiveModel(), kDispatchSegment, kDispatchModule, Item::kConfigWord, ItemStatus::kToWrite), 0);
    EXPECT_NE(GetModuleFlags(LiveModel(), kDispatchSegment, kDispatchModule, ModuleFlag::kHasItemsToWrite), 0u);
}
