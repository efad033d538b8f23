// readpipelinetests.cpp — reading whole modules through the send-request thread, the session and
// the telegram interpretation, against simulated modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "buscommunication/interprettelegram.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/awakeevent.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/sendrequests.h"
#include "tests/support/sessionsupport.h"

namespace {

constexpr int kPipelineSegment = PipelineRig::kSegment;
constexpr int kPipelineModule = 20;

SendRequestItem PipelineRequest(SendRequestKind kind, int segment, int module, int p1 = 0, int p2 = 0)
{
    return {kind, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
            static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2)};
}

class ReadPipelineTest : public ::testing::Test {
protected:
    // A module the project knows from its file and that has answered in this session.
    void AddPresentModule(const SimulatedModule& sim)
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(kPipelineSegment, sim.id);
        m->items[Item::kIdentity].status = ItemStatus::kFromFile;
        m->items[Item::kIdentity].data = sim.IdentityData();
        m->flags = ModuleFlag::kPresent;
    }

    SimulatedModule MakeModule()
    {
        SimulatedModule sim;
        sim.id = kPipelineModule;
        sim.SetText(Item::kNameFirst, 10, 2, "Kitchen");
        sim.SetText(Item::kCommentFirst, 12, 3, "North wall");
        // One key table with keys 1 and 2 in use.
        std::array<std::uint8_t, 14> masks;
        masks.fill(0);
        masks[1] = 0x03;
        sim.items[Item::kKeyMaskFirst] = masks;
        sim.items[Item::kKeyMaskSecond] = masks;
        std::array<std::uint8_t, 14> config;
        config.fill(0x11);
        sim.items[Item::kConfigWord] = config;
        return sim;
    }

    // A read that asks for the module's identity first, as when its change stamp differs from the
    // project's; the session matches the answer, which the caller works off when it likes.
    Telegram StartReadAnsweringItsIdentity()
    {
        AllModuleData& model = LiveModel();
        MarkForRead(model, kPipelineSegment, kPipelineModule, true);
        ClearItemStatusBits(model, kPipelineSegment, kPipelineModule, Item::kIdentity, ItemStatus::kKnown);
        DispatchSendRequest(PipelineRequest(SendRequestKind::RequestAllData, kPipelineSegment, kPipelineModule));
        const std::vector<RequestEntry> queued = GlobalRequestQueue().TableEntries(0);
        EXPECT_EQ(queued.size(), 1u);
        Telegram request = queued.empty() ? Telegram{} : queued[0].telegram;
        request.bytes[0] = ReverseByteBits(request.bytes[0]);
        const std::vector<Telegram> answers = rig.modules.Answer(request);
        EXPECT_EQ(answers.size(), 1u);
        GlobalRequestQueue().RemoveModuleRequests(kPipelineSegment, kPipelineModule, -1);
        return answers.empty() ? Telegram{} : answers[0];
    }

    // The pollers' pause runs out before the answer is worked off.
    // The identity answer worked off at last: the read goes on at once and ends complete, with
    // the module present and nothing failed.
    void WorkOffIdentityAnswerAndExpectTheReadComplete(const Telegram& answer)
    {
        InterpretTelegram(answer);
        ReleasePausedReads(0, kPipelineModule);
        ASSERT_TRUE(rig.RunUntilQuiet());
        EXPECT_EQ(GetModuleFlags(LiveModel(), kPipelineSegment, kPipelineModule,
                                 ModuleFlag::kPresent | ModuleFlag::kReadComplete | ModuleFlag::kFailed),
                  ModuleFlag::kPresent | ModuleFlag::kReadComplete);
    }

    void RunPollersAfterTheirPause()
    {
        rig.clock.Advance(kRepostPauseMs);
        ReleaseDueRequests();
        SendRequestItem item;
        while (SendRequestMailbox.TryPop(item))
            DispatchSendRequest(item);
    }

    PipelineRig rig;
};

}  // namespace

TEST_F(ReadPipelineTest, RequestAllDataReadsTextsAndEverySelectedItemThenPostsReadComplete)
{
    const SimulatedModule sim = rig.modules.Add(MakeModule());
    AddPresentModule(sim);
    AllModuleData& model = LiveModel();
    MarkForRead(model, kPipelineSegment, kPipelineModule, true);
    model.ClearFlags(ModelFlag::kChanged);
    std::vector<int> selected;
    for (int i = 0; i < kItemCount; ++i)
        if (GetItemStatus(model, kPipelineSegment, kPipelineModule, i, ItemStatus::kToRequest))
            selected.push_back(i);
    ASSERT_FALSE(selected.empty());

    SendRequestMailbox.Push(PipelineRequest(SendRequestKind::RequestAllData, kPipelineSegment, kPipelineModule));
    ASSERT_TRUE(rig.RunUntilQuiet());

    // Every item asked for was answered, or an answer showed that it holds nothing.
    constexpr std::uint16_t kSettled = ItemStatus::kReceived | ItemStatus::kNotNeeded | ItemStatus::kNotPresent;
    for (int i = 0; i < kItemCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetItemStatus(model, kPipelineSegment, kPipelineModule, i, ItemStatus::kAwaited), 0);
    }
    for (int i : selected) {
        SCOPED_TRACE(i);
        EXPECT_NE(GetItemStatus(model, kPipelineSegment, kPipelineModule, i, kSettled), 0);
    }
    std::string name;
    std::string comment;
    GetModuleName(model, kPipelineSegment, kPipelineModule, name);
    GetModuleComment(model, kPipelineSegment, kPipelineModule, comment);
    EXPECT_EQ(name, "Kitchen");
    EXPECT_EQ(comment, "North wall");
    // The keys the masks name were read, the others need no request.
    EXPECT_NE(GetItemStatus(model, kPipelineSegment, kPipelineModule, Item::kKeyFirst, ItemStatus::kReceived), 0);
    EXPECT_NE(GetItemStatus(model, kPipelineSegment, kPipelineModule, Item::kKeyFirst + 1, ItemStatus::kReceived), 0);
    EXPECT_NE(GetItemStatus(model, kPipelineSegment, kPipelineModule, Item::kKeyFirst + 2, ItemStatus::kNotNeeded), 0);
    std::array<std::uint8_t, 14> config{};
    GetItemData(model, kPipelineSegment, kPipelineModule, Item::kConfigWord, config);
    EXPECT_EQ(config[5], 0x11);

    EXPECT_GE(CountRequestsOfKind(rig.dispatched, SendRequestKind::ReadComplete), 1);
    EXPECT_NE(model.GetFlags(ModelFlag::kChanged), 0u);
}

TEST_F(ReadPipelineTest, AnUnknownIdentityIsAskedForWithPausesUntilTheModuleAnswers)
{
    SimulatedModule sim = MakeModule();
    sim.silent = true;
    SimulatedModule& live = rig.modules.Add(sim);
    LiveModel().CreateModule(kPipelineSegment, kPipelineModule);

    SendRequestMailbox.Push(PipelineRequest(SendRequestKind::RequestAllData, kPipelineSegment, kPipelineModule));
    for (int i = 0; i < 100; ++i)   // one second of silence
        rig.Step();
    // The re-posts wait for their pause, so one second holds a handful of rounds, not hundreds.
    const int rounds = CountRequestsOfKind(rig.dispatched, SendRequestKind::RequestAllData);
    EXPECT_GE(rounds, 2);
    EXPECT_LE(rounds, 1000 / static_cast<int>(kRepostPauseMs) + 1);

    live.silent = false;
    ASSERT_TRUE(rig.RunUntilQuiet());
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), kPipelineSegment, kPipelineModule);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->hardwareType, sim.hardwareType);
    EXPECT_EQ(identity->GetFirmwareDate(), sim.firmware);
}

TEST_F(ReadPipelineTest, AModuleThatNeverAnswersIsTakenOutAtItsThirdMissedIdentityRequest)
{
    SimulatedModule sim = MakeModule();
    sim.silent = true;
    rig.modules.Add(sim);
    LiveModel().CreateModule(kPipelineSegment, kPipelineModule);

    SendRequestMailbox.Push(PipelineRequest(SendRequestKind::RequestAllData, kPipelineSegment, kPipelineModule));
    // Bounded: every unanswered identity request is given up by the queue after its repeats.
    ASSERT_TRUE(rig.RunUntilQuiet(60000));
    EXPECT_FALSE(LiveModel().ModuleExists(kPipelineSegment, kPipelineModule));
    const int identityRequests = static_cast<int>(std::ranges::count_if(rig.sent, [](const Telegram& t) {
        return t.bytes[4] == kPipelineModule && t.bytes[5] == 0x78 && t.bytes[6] == 0xFF;
    }));
    EXPECT_GE(identityRequests, 3);
}

// On a loaded machine the read's poller may look again after the session matched the identity's
// answer and before that answer is worked off, and ask for the identity a second time. Identity
// requests the module answered are no misses: through a read and a read again (a segment given
// up and read from its menu) the module stays in the project and is read to its end each time.
TEST_F(ReadPipelineTest, IdentityRequestsTheModuleAnsweredCountNoMissesAcrossReads)
{
    AddPresentModule(rig.modules.Add(MakeModule()));
    AllModuleData& model = LiveModel();
    for (int read = 1; read <= 2; ++read) {
        SCOPED_TRACE(::testing::Message() << "read " << read);
        const Telegram answer = StartReadAnsweringItsIdentity();
        RunPollersAfterTheirPause();
        ASSERT_EQ(GlobalRequestQueue().TableEntries(0).size(), 1u) << "the identity is asked for again";
        ASSERT_TRUE(model.ModuleExists(kPipelineSegment, kPipelineModule));

        ASSERT_NO_FATAL_FAILURE(WorkOffIdentityAnswerAndExpectTheReadComplete(answer));
    }
}

// On a busy machine the identity answer waits to be worked off after the session matched it:
// the read's wait for the identity neither asks again nor counts a miss, which would take the
// module's presence and let its segment's read end without it.
TEST_F(ReadPipelineTest, AnIdentityAnswerWaitingToBeWorkedOffCountsNoMiss)
{
    AddPresentModule(rig.modules.Add(MakeModule()));
    AllModuleData& model = LiveModel();
    const Telegram answer = StartReadAnsweringItsIdentity();
    SessionReceiveMailbox.Push(answer);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        RunPollersAfterTheirPause();
        EXPECT_TRUE(GlobalRequestQueue().TableEntries(0).empty()) << "the identity is not asked for again";
        EXPECT_NE(GetModuleFlags(model, kPipelineSegment, kPipelineModule, ModuleFlag::kPresent), 0u);
    }

    DrainAll(SessionReceiveMailbox);
    ASSERT_NO_FATAL_FAILURE(WorkOffIdentityAnswerAndExpectTheReadComplete(answer));
}

TEST_F(ReadPipelineTest, TheModulesAnswersMoveItsReadOnWithoutWaitingForAPollersPause)
{
    AddPresentModule(rig.modules.Add(MakeModule()));
    AllModuleData& model = LiveModel();
    MarkForRead(model, kPipelineSegment, kPipelineModule, true);
    // As when its change stamp differs from the project's: the read asks for the identity first.
    ClearItemStatusBits(model, kPipelineSegment, kPipelineModule, Item::kIdentity, ItemStatus::kKnown);
    SendRequestMailbox.Push(PipelineRequest(SendRequestKind::RequestAllData, kPipelineSegment, kPipelineModule));
    for (int i = 0; i < 10 && rig.sent.empty(); ++i)
        rig.Step();
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].bytes[5], 0x78);
    EXPECT_EQ(rig.sent[0].bytes[6], 0xFF);
    // The identity's answer lets the read go on in the next round, a pause sooner than its poller.
    rig.Step();
    rig.Step();
    EXPECT_GT(rig.sent.size(), 1u);

    // The last answer ends the read in the round after it, not once the completion check's pause
    // has run out: the views hear of it at once.
    int step = 0;
    int lastRequest = 0;
    bool read = false;
    for (; step < 2000 && !read; ++step) {
        const std::size_t before = rig.sent.size();
        rig.Step();
        AwakeEvent event;
        while (AwakeMailbox.TryPop(event))
            read = read || event.code == AwakeCode::kModuleRead;
        // The telegram that leaves programming mode goes with the end of the read.
        if (!read && rig.sent.size() > before)
            lastRequest = step;
    }
    ASSERT_TRUE(read);
    EXPECT_LE(step - lastRequest, 3);
}
