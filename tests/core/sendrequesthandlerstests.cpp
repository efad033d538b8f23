// sendrequesthandlerstests.cpp — programming after the stamp check, deleting, completion pollers and segment moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "buscommunication/commandgenerator.h"
#include "buscommunication/programmingbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/scanrequests.h"
#include "buscommunication/sendrequesthandlers.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "database/access/areaaccess.h"
#include "database/access/parameteraccess.h"
#include "database/projectproperties.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/hexbytes.h"
#include "tests/support/languagefixture.h"
#include "tests/support/livebus.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuedframes.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"
#include "tests/support/sessionsupport.h"

namespace {

constexpr int kHandlerSegment = 5;   // the own segment
constexpr int kHandlerModule = 20;
constexpr std::int32_t kHandlerFirmware = 0x200101;

const std::string kHandlerLogin = "01 09 00 00 14 78 11 12 13 14 15 16";
const std::string kHandlerLeaveWithSerial = "01 09 00 00 14 7F 11 12 13 14 15 16";

bool connected = false;
bool HandlersConnected()
{
    return connected;
}

class Handlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        ResetLiveBus(kHandlerSegment, now_);
        SetHandlerSleep([](int) {});
        SetBusConnectedQuery(HandlersConnected);
        connected = false;
        DrainAwakeEvents();
    }
    void TearDown() override
    {
        ForgetUnconfirmedWrites(kHandlerSegment, kHandlerModule);
        SetBusConnectedQuery(nullptr);
        SetHandlerSleep({});
        for (AwakeEvent& event : DrainAwakeEvents())
            if (event.code == AwakeCode::kInformation)
                TakeAwakeText(event);
        ReleaseLiveBus();
    }

    ModuleData& Add(int id, std::uint8_t type = 1, std::int32_t firmware = kHandlerFirmware)
    {
        ModuleData& m = AddKnownModule(model_, kHandlerSegment, id, type, firmware);
        auto lock = model_.Lock();
        m.identity.serial = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
        m.password.fill(0xFF);
        m.flags |= ModuleFlag::kPresent;
        m.items[0].status = ItemStatus::kReceived;
        m.items[0].data[1] = static_cast<std::uint8_t>(id);   // every component its own answer
        return m;
    }
    std::vector<std::string> Frames() { return QueuedFrames(queue_.TableEntries(0)); }
    // The module's programming queues item 59, then the installer switches its configuration word.
    void SwitchConfigWordWhileProgramming()
    {
        {
            ModuleData& m = Add(kHandlerModule);
            auto lock = model_.Lock();
            m.items[Item::kConfigWord].status = ItemStatus::kReceived;
            m.items[59].status |= ItemStatus::kToWrite;
        }
        SendData(kHandlerSegment, kHandlerModule, 0, false);
        DrainRequests();
        SetConfigWord(model_, kHandlerSegment, kHandlerModule, 0x1F7B05);
    }

    RecordingUi ui_;
    AllModuleData& model_ = LiveModel();
    RequestQueue& queue_ = GlobalRequestQueue();
    std::atomic<std::int64_t> now_{1'000'000'000};
};

// The module's answer to the change-stamp request: the stamp as the project has it, or another.
std::array<std::uint8_t, 14> StampAnswer(bool sameAsProject)
{
    std::array<std::uint8_t, 14> answer{};
    answer.fill(0xFF);
    answer[0] = 0x7F;   // the answer's sub-code and block
    answer[1] = 0x06;
    answer[2] = 'A';
    answer[10] = 0x60;
    answer[13] = sameAsProject ? 0x01 : 0x02;
    return answer;
}

}  // namespace

TEST_F(Handlers, SyncAndSendWithEqualStampsProgramsExactlyTheMarkedItems)
{
    {
        ModuleData& m = Add(kHandlerModule);
        auto lock = model_.Lock();
        m.items[Item::kStampLast].data = StampAnswer(true);
        m.items[Item::kConfigWord].data = {0x7C, 0x01, 0x02, 0x03};
        m.items[Item::kConfigWord].status |= ItemStatus::kToWrite;
    }
    HandleSyncAndSend({SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 0, 0});
    EXPECT_EQ(Frames(), (std::vector<std::string>{"01 04 00 00 14 7E FF 06"}));
    std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (SendRequestItem{SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 1, 0}));

    // No stamp yet: asked again; then the module's stamp arrives.
    HandleSyncAndSend(posted[0]);
    ASSERT_EQ(DrainRequests().size(), 1u);
    queue_.Clear();
    CheckChangeStamp(model_, kHandlerSegment, kHandlerModule, StampAnswer(true), true);
    HandleSyncAndSend(posted[0]);
    posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (SendRequestItem{SendRequestKind::EnterProgMode, kHandlerSegment, kHandlerModule, 2, 0}));

    // What the thread does with EnterProgMode, and with the SendData the accepted login posts.
    SendEnterProgMode(kHandlerSegment, kHandlerModule, 2, false);
    SendData(kHandlerSegment, kHandlerModule, 0, false);
    EXPECT_EQ(Frames(), (std::vector<std::string>{
                            kHandlerLogin,
                            "01 0D 00 00 14 78 FC 00 02 01 00 FF FF FF FF FF FF FF FF FF",
                            "01 0D 00 00 14 78 FC 00 03 02 00 FF FF FF FF FF FF FF FF FF",
                            "01 0D 00 00 14 78 FC 00 04 03 00 FF FF FF FF FF FF FF FF FF",
                            kHandlerLeaveWithSerial,
                        }));
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendComplete, kHandlerSegment, kHandlerModule, 0, 0}}));
    EXPECT_TRUE(DrainAwakeEvents().empty());
}

TEST_F(Handlers, SyncAndSendWithDifferentStampsOnlyLetsTheUserDecide)
{
    {
        ModuleData& m = Add(kHandlerModule);
        auto lock = model_.Lock();
        m.items[Item::kStampLast].data = StampAnswer(true);
    }
    CheckChangeStamp(model_, kHandlerSegment, kHandlerModule, StampAnswer(false), true);
    HandleSyncAndSend({SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 1, 0});
    EXPECT_TRUE(DrainRequests().empty());
    EXPECT_TRUE(Frames().empty());
    const std::vector<AwakeEvent> events = DrainAwakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, AwakeCode::kReadOrSend);
    EXPECT_EQ(events[0].argument[1], kHandlerModule);
}

TEST_F(Handlers, SyncAndSendGivesUpWhenTheStampNeverComes)
{
    Add(kHandlerModule);
    HandleSyncAndSend({SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 1, 40});
    EXPECT_TRUE(DrainRequests().empty());
}

namespace {

const std::string kStampRequest = "01 04 00 00 14 7E FF 06";

bool Holds(const std::vector<std::string>& frames, const std::string& frame)
{
    return std::ranges::find(frames, frame) != frames.end();
}

}  // namespace

// Two stores of a module in quick succession. The second store's check takes no stamp the
// module reported before it answered the first programming's stamp as a change made elsewhere:
// it asks the module again. And a third store's check asks as soon as the module has answered
// the second programming's stamp, though the third edit keeps the module marked as writing.
TEST_F(Handlers, SyncAndSendWaitsOnlyForTheAnswerToTheOwnStampAndComparesNothingOlder)
{
    connected = true;
    {
        ModuleData& m = Add(kHandlerModule);
        auto lock = model_.Lock();
        m.items[Item::kStampLast].data = StampAnswer(true);
        m.items[Item::kStampLast].status |= ItemStatus::kReceived;
        m.MarkItemEdited(Item::kConfigWord);
    }
    const SendRequestItem ask{SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 0, 0};
    const SendRequestItem compare{SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 1, 0};
    const SendRequestItem program{SendRequestKind::EnterProgMode, kHandlerSegment, kHandlerModule, 2, 0};
    const auto programAndAnswer = [&](bool answered) {
        SendEnterProgMode(kHandlerSegment, kHandlerModule, 2, false);
        SendData(kHandlerSegment, kHandlerModule, 0, false);
        DrainRequests();
        if (answered)
            queue_.Clear();
    };
    const auto reportProjectStamp = [&] {
        std::array<std::uint8_t, 14> stamp{};
        GetItemData(model_, kHandlerSegment, kHandlerModule, Item::kStampLast, stamp);
        CheckChangeStamp(model_, kHandlerSegment, kHandlerModule, stamp, true);
    };

    // Both checks ask before the first programming, and the module reports the old stamp.
    HandleSyncAndSend(ask);
    HandleSyncAndSend(ask);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{compare, compare}));
    queue_.Clear();
    CheckChangeStamp(model_, kHandlerSegment, kHandlerModule, StampAnswer(true), true);
    HandleSyncAndSend(compare);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{program}));
    // The module has answered every telegram of the programming; its completion is not seen yet.
    programAndAnswer(true);
    HandleSyncAndSend(compare);
    EXPECT_TRUE(DrainAwakeEvents().empty()) << "nobody is asked";
    std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].param1, ask.param1) << "the module is asked again";
    HandleSyncAndSend(posted[0]);
    EXPECT_TRUE(Holds(Frames(), kStampRequest));
    queue_.Clear();
    reportProjectStamp();
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{compare}));
    HandleSyncAndSend(compare);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{program}));

    // The third store comes while the second programming's stamp waits for its answer.
    programAndAnswer(false);
    {
        auto lock = model_.Lock();
        model_.GetModuleUnlocked(kHandlerSegment, kHandlerModule)->MarkItemEdited(Item::kConfigWord);
    }
    HandleSyncAndSend(ask);
    EXPECT_FALSE(Holds(Frames(), kStampRequest)) << "the module still reports the stamp before";
    posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].param1, ask.param1);
    queue_.Clear();
    ASSERT_NE(GetModuleFlags(model_, kHandlerSegment, kHandlerModule, ModuleFlag::kWriting), 0u);
    HandleSyncAndSend(posted[0]);
    EXPECT_TRUE(Holds(Frames(), kStampRequest)) << "asked once the module answered the stamp";
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{compare}));
    EXPECT_TRUE(DrainAwakeEvents().empty());
}

// The stamps agree while the previous programming's leaving telegram still waits in the queue:
// the login asked now would lose its action to it, so the programming starts once it has gone.
TEST_F(Handlers, SyncAndSendStartsTheProgrammingOnceThePreviousOneHasLeftTheWire)
{
    {
        ModuleData& m = Add(kHandlerModule);
        auto lock = model_.Lock();
        m.items[Item::kStampLast].data = StampAnswer(true);
    }
    CheckChangeStamp(model_, kHandlerSegment, kHandlerModule, StampAnswer(true), true);
    SendLeaveProgMode(kHandlerSegment, kHandlerModule, false);
    const SendRequestItem compare{SendRequestKind::SyncAndSend, kHandlerSegment, kHandlerModule, 1, 0};
    HandleSyncAndSend(compare);
    std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, SendRequestKind::SyncAndSend);
    queue_.Clear();
    HandleSyncAndSend(posted[0]);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, kHandlerSegment, kHandlerModule, 2, 0}}));
}

TEST_F(Handlers, DeleteModuleSendsThreeDeletesAndKeepsAComponent)
{
    connected = true;
    Add(kHandlerModule);
    HandleDeleteModule(kHandlerSegment, kHandlerModule, false);
    const std::vector<std::string> frames = Frames();
    ASSERT_EQ(frames.size(), 4u);
    const std::string erase = "01 0D 00 00 14 78 FB AA 11 12 13 14 15 16 FF FF FF FF FF FF";
    EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 3), (std::vector<std::string>{erase, erase, erase}));
    EXPECT_FALSE(model_.ModuleExists(kHandlerSegment, kHandlerModule));
    UnprogComponent component;
    ASSERT_TRUE(GetUnprogComponent(model_, kHandlerSegment, 0, component));
    EXPECT_EQ(component.ModuleId(), 255);
    EXPECT_NE(std::ranges::find(ui_.calls, "RebuildTree"), ui_.calls.end());

    // Offline the module keeps its id as a component; a bus interface is not kept at all.
    connected = false;
    queue_.Clear();
    Add(30);
    Add(31, 16);
    HandleDeleteModule(kHandlerSegment, 30, false);
    HandleDeleteModule(kHandlerSegment, 31, false);
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(CountUnprogComponents(model_, kHandlerSegment), 2);
    ASSERT_TRUE(GetUnprogComponent(model_, kHandlerSegment, 1, component));
    EXPECT_EQ(component.ModuleId(), 30);
}

TEST_F(Handlers, SendCompletePollsWhileWritesWaitAndGivesUpWithMarksKept)
{
    {
        ModuleData& m = Add(kHandlerModule);
        auto lock = model_.Lock();
        m.items[59].status |= ItemStatus::kToWrite;
    }
    SendData(kHandlerSegment, kHandlerModule, 0, false);
    DrainRequests();
    // Writes are queued: the poll asks again with its idle count at 0.
    HandleSendComplete(kHandlerSegment, kHandlerModule, 7);
    const SendRequestItem poll{SendRequestKind::SendComplete, kHandlerSegment, kHandlerModule, 0, 0};
    EXPECT_FALSE(SendRequestMailbox.ContainsIf(IsSameKind, poll)) << "the poll waits before it asks again";
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::SendComplete, kHandlerSegment, kHandlerModule, 0, 0}}));

    // The queue lost the module's requests and the module never confirmed: after the idle
    // limit the programming ends with its writes marked again.
    queue_.Clear();
    {
        auto lock = model_.Lock();
        model_.GetModuleUnlocked(kHandlerSegment, kHandlerModule)->items[60].status |= ItemStatus::kToWrite;
    }
    HandleSendComplete(kHandlerSegment, kHandlerModule, 240);
    EXPECT_TRUE(DrainRequests().empty());
    EXPECT_NE(GetItemStatus(model_, kHandlerSegment, kHandlerModule, 59, ItemStatus::kToWrite), 0);
}

TEST_F(Handlers, SendCompleteLeavesProgrammingModeOnceEverythingIsConfirmed)
{
    Add(kHandlerModule);
    SetModuleFlags(model_, kHandlerSegment, kHandlerModule, 0x400000);
    HandleSendComplete(kHandlerSegment, kHandlerModule, 0);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"01 09 00 00 14 78 00 00 00 00 00 00"}));
    EXPECT_TRUE(DrainRequests().empty());
}

// The installer switches the configuration word while the module is programmed, and before the
// programming completes the module's stamp is found to differ, or its password was declined: the
// completion takes nothing as confirmed, yet the switched word keeps its mark to write.
TEST_F(Handlers, AWordSwitchedDuringAProgrammingThatCompletesUncheckedKeepsItsMark)
{
    for (const std::uint32_t state : {ModuleFlag::kDiffers, ModuleFlag::kFirmwareChecked}) {
        SCOPED_TRACE(state);
        SwitchConfigWordWhileProgramming();
        SetModuleFlags(model_, kHandlerSegment, kHandlerModule, state);
        HandleSendComplete(kHandlerSegment, kHandlerModule, 0);
        EXPECT_NE(GetItemStatus(model_, kHandlerSegment, kHandlerModule, Item::kConfigWord, ItemStatus::kToWrite), 0);
        EXPECT_NE(GetModuleFlags(model_, kHandlerSegment, kHandlerModule, ModuleFlag::kHasItemsToWrite), 0u)
            << "the module still has a value to program";
        EXPECT_EQ(GetModuleFlags(model_, kHandlerSegment, kHandlerModule, ModuleFlag::kInStep), 0u);
        EXPECT_EQ(GetItemStatus(model_, kHandlerSegment, kHandlerModule, 59, ItemStatus::kToWrite), 0);
        ForgetUnconfirmedWrites(kHandlerSegment, kHandlerModule);
        ResetLiveBus(kHandlerSegment, now_);
    }
}

// The step switch adapts the word of a module while it is programmed, and no programming of its
// own follows: once the module has taken the queued writes, the same programming writes the word
// instead of waiting out its idle limit and reporting no answer.
TEST_F(Handlers, AValueSwitchedDuringTheProgrammingGoesOutOnceTheQueuedWritesAreDone)
{
    SwitchConfigWordWhileProgramming();
    HandleSendComplete(kHandlerSegment, kHandlerModule, 0);
    const std::vector<SendRequestItem> poll{{SendRequestKind::SendComplete, kHandlerSegment, kHandlerModule, 0, 0}};
    EXPECT_EQ(DrainRequests(), poll) << "while the first writes wait, the programming only polls";

    queue_.Clear();
    HandleSendComplete(kHandlerSegment, kHandlerModule, 0);
    const std::vector<std::string> frames = Frames();
    EXPECT_NE(std::ranges::find(frames, "01 0D 00 00 14 78 FC 00 03 7B 00 FF FF FF FF FF FF FF FF FF"), frames.end())
        << ::testing::PrintToString(frames);
    EXPECT_EQ(GetItemStatus(model_, kHandlerSegment, kHandlerModule, Item::kConfigWord, ItemStatus::kToWrite), 0);
    EXPECT_EQ(DrainRequests(), poll) << "the programming polls for its completion again";
}

TEST_F(Handlers, MoveDoubleIdWithEveryIdTakenMovesNothing)
{
    for (int id = 5; id <= 254; ++id)
        Add(id);
    HandleMoveDoubleId(kHandlerSegment, kHandlerModule, kHandlerModule, false);
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(model_.ModuleExists(kHandlerSegment, kHandlerModule));
}

TEST_F(Handlers, CheckKillCountWaitsForRealWorkOnlyAndFinishesWhenAllAreGone)
{
    // Pollers in the mailbox are not work that the delete waits for.
    SendRequestMailbox.TryPush({SendRequestKind::ReadComplete, kHandlerSegment, 9, 0, 0});
    Add(kHandlerModule);
    SetModuleFlags(model_, kHandlerSegment, kHandlerModule, 0x10);
    HandleCheckKillCount({SendRequestKind::CheckKillCount, kHandlerSegment, 0, 0, 0});
    EXPECT_EQ(Frames(), (std::vector<std::string>{"01 07 00 00 03 78 FF 00"}));
    std::vector<AwakeEvent> events = DrainAwakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, AwakeCode::kInformation);
    EXPECT_EQ(*TakeAwakeText(events[0]), "T2021");

    // With queued work it waits and counts; past its bound it gives up.
    DrainRequests();
    SendRequestMailbox.TryPush({SendRequestKind::RequestAllData, kHandlerSegment, 9, 0, 0});
    HandleCheckKillCount({SendRequestKind::CheckKillCount, kHandlerSegment, 0, 4, 0});
    std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], (SendRequestItem{SendRequestKind::CheckKillCount, kHandlerSegment, 0, 5, 0}));
    HandleCheckKillCount({SendRequestKind::CheckKillCount, kHandlerSegment, 0, 0x21, 0x1C});
    EXPECT_TRUE(DrainRequests().empty());
}

TEST_F(Handlers, CheckKillCountAsksSurvivorsAgain)
{
    Add(kHandlerModule);
    HandleCheckKillCount({SendRequestKind::CheckKillCount, kHandlerSegment, 0, 0, 0});
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, kHandlerSegment, kHandlerModule, 7, 0},
                                                             {SendRequestKind::CheckKillCount, kHandlerSegment, 0, 10, 0}}));
}

TEST_F(Handlers, SegmentChangeMovesTheSegmentOnlyWhenTheUserAgrees)
{
    constexpr int kOld = 9;
    model_.CreateSegment(kOld, 30);
    AddKnownModule(model_, kOld, 30, 12, kHandlerFirmware);
    HandleChangeSegID(kOld, 30, 0);
    EXPECT_EQ(GetSegmentCouplerId(model_, 11), 0) << "new segment 0: the model is left alone";

    ui_.answers = {1};
    HandleChangeSegID(kOld, 30, 11);
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_TRUE(model_.ModuleExists(kOld, 30)) << "kept: the user said no";
    EXPECT_NE(GetSegmentFlags(model_, 11, SegmentFlag::kAnswered), 0u);

    ui_.answers = {0};
    HandleChangeSegID(kOld, 30, 12);
    EXPECT_FALSE(model_.ModuleExists(kOld, 30));

    // A coupler whose module id is its segment id stays where it is.
    model_.CreateSegment(20, 20);
    AddKnownModule(model_, 20, 20, 12, kHandlerFirmware);
    HandleChangeSegID(20, 20, 255);
    EXPECT_TRUE(model_.ModuleExists(20, 20));
}

TEST_F(Handlers, SetGZ4CWritesOnlyAValueCapturedWithTheRequest)
{
    Add(kHandlerModule);
    HandleSetGZ4C({SendRequestKind::SetGZ4C, kHandlerSegment, kHandlerModule, 3, 0});
    EXPECT_TRUE(Frames().empty());

    PostSetGZ4C(kHandlerSegment, kHandlerModule, 3, 0x01020304);
    const std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_EQ(posted.size(), 1u);
    HandleSetGZ4C(posted[0]);
    const std::vector<std::string> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].substr(0, 41), "01 0C 00 00 14 7C 03 01 00 00 00 00 00 8C");
    EXPECT_EQ(frames[2], "01 0C 00 00 14 7C 00 FF 8C 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(Handlers, DimmingStepSurveyDecidesFromTheConfigurationWords)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;   // one module each
        bool globalStep;
        std::int32_t stepMode;              // as the project keeps it: 0 = 200 steps, 1 = 50 steps
    };
    const std::vector<Case> cases = {
        {"both kinds: the user chooses", {0x4000, 0x0000}, true, -1},
        {"only 200 steps", {0x4000, 0x4000}, false, 0},
        {"only 50 steps", {0x0000, 0x0000}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_.Clear();
        model_.SetOwnSegment(kHandlerSegment);
        model_.CreateSegment(kHandlerSegment, 255);
        SetSegmentFlags(model_, kHandlerSegment, SegmentFlag::kAnswered);
        projectProperties.stepMode = -1;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            const int id = kHandlerModule + static_cast<int>(i);
            Add(id);
            SetConfigWord(model_, kHandlerSegment, id, c.words[i]);
        }
        HandleRequestAllProperties();
        EXPECT_EQ(model_.GetFlags(ModelFlag::kGlobalStep) != 0, c.globalStep);
        EXPECT_NE(model_.GetFlags(ModelFlag::kStepKnown), 0u);
        EXPECT_EQ(projectProperties.stepMode, c.stepMode);
        model_.ClearFlags(ModelFlag::kGlobalStep | ModelFlag::kStepKnown);
    }
    projectProperties.stepMode = 0;

    // One module alone decides nothing.
    model_.DeleteModule(kHandlerSegment, kHandlerModule + 1);
    model_.SetFlags(ModelFlag::kStepQuery);
    HandleRequestAllProperties();
    EXPECT_EQ(model_.GetFlags(ModelFlag::kStepQuery), 0u);
}

TEST_F(Handlers, ReadCompletePollsWhileRequestsOrAnswersWaitAndGivesUpOnceIdle)
{
    {
        ModuleData& m = Add(kHandlerModule);
        auto lock = model_.Lock();
        m.flags |= ModuleFlag::kReadRunning;
        m.items[59].status = ItemStatus::kAwaited;
    }
    SendModuleTextRequest(kHandlerSegment, kHandlerModule, 1);
    HandleReadComplete(kHandlerSegment, kHandlerModule, 30);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::ReadComplete, kHandlerSegment, kHandlerModule, 0, 0}}));

    queue_.Clear();
    HandleReadComplete(kHandlerSegment, kHandlerModule, 50);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::ReadComplete, kHandlerSegment, kHandlerModule, 51, 0}}));

    // Its answer was matched and left the queue, but waits to be worked off on a busy machine.
    Telegram answer{};
    answer.bytes[0] = kHandlerModule;
    SessionReceiveMailbox.Push(answer);
    HandleReadComplete(kHandlerSegment, kHandlerModule, 51);
    DrainAll(SessionReceiveMailbox);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::ReadComplete, kHandlerSegment, kHandlerModule, 0, 0}}));

    // An answer of another module keeps this read going no longer.
    answer.bytes[0] = kHandlerModule + 1;
    SessionReceiveMailbox.Push(answer);
    HandleReadComplete(kHandlerSegment, kHandlerModule, 51);
    EXPECT_TRUE(DrainRequests().empty());
    DrainAll(SessionReceiveMailbox);
    EXPECT_NE(GetModuleFlags(model_, kHandlerSegment, kHandlerModule, 0x40), 0u) << "the read is given up";
    EXPECT_EQ(GetModuleFlags(model_, kHandlerSegment, kHandlerModule, ModuleFlag::kReadRunning), 0u);
}
