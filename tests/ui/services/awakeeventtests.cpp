// awakeeventtests.cpp — bus events taken one per tick, one question at a time, and what their answers change.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "buscommunication/couplerrecording.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "telegramtexts/monitor/monitorrecordfile.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/couplerrecordingquestion.h"
#include "ui/dialogs/busquestions.h"
#include "ui/services/awakeevents.h"
#include "ui/viewframe/modulereadevent.h"

namespace {

// Posts events to AwakeMailbox as the bus threads do, lets user-interface ticks take them out, and
// checks what follows: message boxes, questions, refreshed views, module flags and the requests
// left in SendRequestMailbox. A test posts, calls Tick and only then looks, since a tick takes at
// most one event. The mailboxes, the live model and the installed handlers are shared by the whole
// program, so the fixture resets them around each test.
constexpr int kEventSegment = 5;
constexpr int kEventModule = 20;

// Records the views the events reach; a message box "stays open" while the user-interface
// tick keeps firing, as a modal box does.
struct EventUi : RecordingUi {
    std::vector<std::string> refreshed;
    int ticksDuringBox = 0;
    // Records the box first, then ticks three times while the handler that opened it is still
    // running. If one of these ticks took the next event, its box would show up in `shown` too
    // early.
    void ShowMessageBox(MessageKind kind, const std::string& text, const std::string& details) override
    {
        RecordingUi::ShowMessageBox(kind, text, details);
        for (int i = 0; i < 3; ++i) {
            ProcessAwakeEvent();
            Pump(0.01);
            ++ticksDuringBox;
        }
    }
    void RefreshModuleViews(int segment, int module) override
    {
        refreshed.push_back(std::to_string(segment) + "/" + std::to_string(module));
    }
};

// Stands in for the password dialog and the device view: records what reaches them.
struct RecordingTargets {
    bool passwordAnswer = false;
    std::vector<std::string> calls;
    // The lambdas keep a pointer to this object, so it has to stay in place until the handlers are
    // removed.
    void Install()
    {
        InstallBusQuestions([this](int segment, int module, bool forComponent) {
            calls.push_back("password " + std::to_string(segment) + "/" + std::to_string(module) + (forComponent ? " c" : ""));
            return passwordAnswer;
        });
        InstallCouplerRecordingQuestion();
        InstallModuleReadEvent();
        // kForOpenView ties the handler to a view: it runs only when the event's number is among
        // the open views. The number is recorded unsigned, so a key with its top bit set would not
        // print as negative.
        SetAwakeHandler(AwakeCode::kTeachInStep, AwakeRun::kForOpenView, [this](AwakeEvent& event) {
            calls.push_back("teach " + std::to_string(static_cast<std::uint32_t>(EventNumber(event))) + " " + std::to_string(event.value));
        });
    }
};

// Empties the mailbox in the order of posting. The fixture also calls it just to throw leftovers
// away.
std::vector<SendRequestItem> TakeRequests()
{
    std::vector<SendRequestItem> items;
    SendRequestItem item;
    while (SendRequestMailbox.TryPop(item))
        items.push_back(item);
    return items;
}

SendRequestItem Request(SendRequestKind kind, int segment, int module, int p1 = 0, int p2 = 0)
{
    return {kind, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(module),
            static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2)};
}

// One user-interface tick and the event loop that runs the deferred handlers.
void Tick()
{
    // The handler may be put off to the event loop, so the pump has to follow before a test can
    // see any effect.
    ProcessAwakeEvent();
    Pump(0.02);
}

class AwakeEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(1);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        AwakeMailbox.Clear();
        TakeRequests();
        targets.Install();
        AddKnownModule(LiveModel(), kEventSegment, kEventModule, 9, 0x200101);
    }
    void TearDown() override
    {
        // Gives a handler still under way up to 200 rounds of 0.01 seconds to finish, before the
        // model and the recording targets it works on go away.
        for (int i = 0; i < 200 && AwakeEventPending(); ++i)
            Pump(0.01);
        AwakeEvent left;
        while (AwakeMailbox.TryPop(left)) {
        }
        // Must come before `targets` is destroyed, since the installed lambdas point into it.
        RemoveAwakeHandlers();
        LiveModel().Clear();
        TakeRequests();
    }
    std::uint32_t Flags(std::uint32_t mask) { return GetModuleFlags(LiveModel(), kEventSegment, kEventModule, mask); }

    EventUi ui;
    RecordingTargets targets;
};

TEST_F(AwakeEventTest, EventsRunOnePerTickAndTheNextWaitsForTheOpenBox)
{
    AwakeMailbox.TryPush(MakeNumberEvent(AwakeCode::kOwnIdInUse, 1));
    AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kDataChanged, 0, kEventModule));
    // Set after posting but before the tick that handles the second event, in time for its segment
    // 0 to be read as 5.
    LiveModel().SetOwnSegment(kEventSegment);
    Tick();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "T635 1\nT2726 1");   // no session: the one probe that came
    EXPECT_EQ(ui.ticksDuringBox, 3);   // ticks while the box was open took nothing
    EXPECT_FALSE(AwakeEventPending());
    Tick();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "T1532 5 20");   // segment 0 reads as the own segment
}

// A bus thread hands its text over as a std::string the handler takes; the user-interface
// thread hands a text number.
TEST_F(AwakeEventTest, InformationShowsTheHandedOverTextOrTheTextNumber)
{
    AwakeEvent text;
    text.code = AwakeCode::kInformation;
    text.pointer = new std::string("segment deleted");
    AwakeMailbox.TryPush(text);
    // The fixture language shows text number n as "Tn", so 1578 appears as "T1578".
    AwakeMailbox.TryPush(MakeNumberEvent(AwakeCode::kInformation, 1578));
    Tick();
    Tick();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "segment deleted");
    EXPECT_EQ(ui.shown[1].text, "T1578");
}

TEST_F(AwakeEventTest, FullRingKeepsPostingOrderAndUnknownCodesDoNotStopLaterEvents)
{
    // No handler exists for code 40. It uses up the first tick and must not hold back the events
    // behind it.
    AwakeMailbox.TryPush(MakeNumberEvent(40, 0));
    for (int i = 0; i < 101; ++i)
        AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kModuleRead, kEventSegment, i));
    // 102 events were posted and 2 did not fit, so the ring holds 100: code 40 and modules 0 to
    // 98. Modules 99 and 100 overflow, yet they are kept and must come out last and in order.
    EXPECT_EQ(AwakeMailbox.OverflowCount(), 2u);
    for (int i = 0; i < 102; ++i)
        Tick();
    ASSERT_EQ(ui.refreshed.size(), 101u);
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(ui.refreshed[static_cast<std::size_t>(i)], "5/" + std::to_string(i));
}

TEST_F(AwakeEventTest, PasswordQueryUsesTheAccessCodeOrAsksTheUser)
{
    struct Case {
        const char* name;
        bool accessCode;
        bool answer;
        bool forComponent;
        std::uint32_t flagsBefore;
        std::vector<std::string> calls;
        std::vector<SendRequestItem> posted;
        std::uint32_t set;      // flags expected set afterwards
        std::uint32_t cleared;  // flags expected clear afterwards
    };
    // The common access code is used without asking only if it exists and the module has
    // kUseCommonPassword: "declined" has the code but not the flag, so the dialog still comes. A
    // password entered by the user clears the flag. A refusal sets 0x4000010, and it posts
    // ReadComplete only if a read was running. A lost link counts as a refusal without asking,
    // although the dialog would have answered yes.
    const std::vector<Case> cases{
        {"access code", true, false, false, ModuleFlag::kUseCommonPassword, {},
         {Request(SendRequestKind::EnterProgMode, kEventSegment, kEventModule, 7)}, ModuleFlag::kUseCommonPassword, 0},
        {"entered", false, true, false, ModuleFlag::kUseCommonPassword, {"password 5/20"},
         {Request(SendRequestKind::EnterProgMode, kEventSegment, kEventModule, 7)}, 0, ModuleFlag::kUseCommonPassword},
        {"declined while reading", false, false, false, ModuleFlag::kReadRunning, {"password 5/20"},
         {Request(SendRequestKind::ReadComplete, kEventSegment, kEventModule)}, 0x4000010, 0},
        {"declined", true, false, false, 0, {"password 5/20"}, {}, 0x4000010, 0},
        {"link lost meanwhile", false, true, false, ModuleFlag::kReadRunning, {},
         {Request(SendRequestKind::ReadComplete, kEventSegment, kEventModule)}, 0x4000010, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one module, so the flags of the case before are cleared; the mask leaves
        // the lowest four bits alone.
        ClearModuleFlags(LiveModel(), kEventSegment, kEventModule, 0xFFFFFFF0u);
        SetModuleFlags(LiveModel(), kEventSegment, kEventModule, c.flagsBefore);
        if (c.accessCode)
            SetPasswordForAll(LiveModel(), {'A', 'B', ' ', ' ', ' '});
        else
            ClearPasswordForAll(LiveModel());
        targets.calls.clear();
        targets.passwordAnswer = c.answer;
        // The case name decides this, so renaming that case would turn it into an online one.
        const bool online = std::string(c.name) != "link lost meanwhile";
        // The plus signs turn both lambdas into function pointers. Without them the two branches
        // have unrelated types and the expression does not compile.
        SetModelQueries({online ? +[] { return true; } : +[] { return false; }, nullptr});
        AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kPasswordQuery, kEventSegment, kEventModule, 7, c.forComponent));
        Tick();
        // Takes the connection probe out again, so that it does not reach into other tests.
        SetModelQueries({});
        EXPECT_EQ(targets.calls, c.calls);
        EXPECT_EQ(TakeRequests(), c.posted);
        // A mask of 0 in `set` or `cleared` checks nothing for that case.
        EXPECT_EQ(Flags(c.set), c.set);
        EXPECT_EQ(Flags(c.cleared), 0u);
    }
}

TEST_F(AwakeEventTest, ComponentQuestionMarksTheModuleWhenDeclinedAndMovesTheComponentWhenAccepted)
{
    std::array<std::uint8_t, 14> answer{0, 0x1E, 0x08, 0x01, 0x12, 0x34, 0xEA, 0x20, 0x01, 0x01, 0, 9, 0, 0};
    ASSERT_TRUE(AddUnprogComponent(LiveModel(), kEventSegment, kEventModule, 0, answer));
    const auto post = [&answer] {
        auto serial = std::make_unique<std::array<std::uint8_t, 6>>();
        // Bytes 1 to 6 of the answer are the serial number, so the event names the same component
        // that was added to the model above.
        std::memcpy(serial->data(), answer.data() + 1, 6);
        AwakeEvent event = MakeModuleEvent(AwakeCode::kComponentQuestion, kEventSegment, kEventModule);
        // From here the event owns the array, which is why each posting makes a new one.
        event.pointer = serial.release();
        AwakeMailbox.TryPush(event);
    };
    // Set beforehand so that the check for cleared flags after the refusal proves something.
    SetModuleFlags(LiveModel(), kEventSegment, kEventModule, 0x8402000);
    // Answer 1 declines and answer 0 accepts.
    ui.answer = 1;
    post();
    Tick();
    EXPECT_EQ(ui.questions, std::vector<std::string>{"T76  20"});
    EXPECT_EQ(Flags(0x4), 0x4u);
    EXPECT_EQ(Flags(0x8402000), 0u);
    EXPECT_TRUE(TakeRequests().empty());

    ui.answer = 0;
    post();
    Tick();
    // The order counts: the module enters programming mode before the component is moved.
    EXPECT_EQ(TakeRequests(), (std::vector<SendRequestItem>{Request(SendRequestKind::EnterProgMode, kEventSegment, kEventModule),
                                                            Request(SendRequestKind::MoveDoubleId, kEventSegment, kEventModule, 0, 1)}));
}

TEST_F(AwakeEventTest, ReadOrSendQuestionSendsTheProjectOrDoesNothing)
{
    // Used up one per question: 2 does nothing, 1 sends the project.
    ui.answers = {2, 1};
    AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kReadOrSend, kEventSegment, kEventModule));
    Tick();
    EXPECT_TRUE(TakeRequests().empty());
    AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kReadOrSend, kEventSegment, kEventModule));
    Tick();
    EXPECT_EQ(TakeRequests(), std::vector<SendRequestItem>{Request(SendRequestKind::SendAllData, kEventSegment, kEventModule)});
    EXPECT_EQ(ui.questionTitles, (std::vector<std::string>{"T1526", "T1526"}));
}

TEST_F(AwakeEventTest, ViewEventsReachOnlyOpenViews)
{
    const std::uint32_t key = 0x000D1405;
    AwakeEvent closed = MakeNumberEvent(AwakeCode::kTeachInStep, static_cast<std::int32_t>(key));
    closed.value = 2;
    AwakeMailbox.TryPush(closed);
    Tick();
    EXPECT_TRUE(targets.calls.empty());
    ui.openViews.push_back(key);
    AwakeMailbox.TryPush(closed);
    Tick();
    // Exactly one call: the event posted while the view was closed was dropped, not kept until the
    // view opened.
    EXPECT_EQ(targets.calls, std::vector<std::string>{"teach " + std::to_string(key) + " 2"});
}

TEST_F(AwakeEventTest, CouplerRecordingIsMergedSavedOrReportedWhenItCannotBeWritten)
{
    {
        // The block ends the lock before the first tick; a handler that takes the same mutex on
        // this thread would otherwise block.
        CouplerRecordingState& state = CouplerRecording();
        std::lock_guard lock(state.mutex);
        state.records.assign(2, MonitorRecord{});
        // Makes the two records differ, so that a swapped or repeated record shows in the saved
        // file.
        state.records[1].telegram.bytes[0] = 0x42;
    }
    // No records: a notice only.
    AwakeMailbox.TryPush(MakeNumberEvent(AwakeCode::kCouplerRecording, 0));
    Tick();
    EXPECT_EQ(ui.shown.back().text, "T65\n0 T67");
    EXPECT_TRUE(ui.chooserStarts.empty());

    // A cut read-out asks with the warning title; button 0 merges.
    ui.answers = {0};
    // The sign marks the cut read-out and the amount is the record count: -2 is shown as "2 T67".
    AwakeMailbox.TryPush(MakeNumberEvent(AwakeCode::kCouplerRecording, -2));
    Tick();
    EXPECT_EQ(ui.questionTitles.back(), "T236");
    EXPECT_EQ(ui.questions.back(), "T66\n2 T67\nT68");
    EXPECT_TRUE(ui.chooserStarts.empty()) << "merging saves nothing";

    // Button 1 saves every record scrambled under the chosen name with ".bmo".
    const std::filesystem::path folder = MakeTestFolder("recording");
    ui.answers = {1};
    // The extension is replaced, not added to: "saved.txt" is written as "saved.bmo".
    ui.chosenFiles = {(folder / "saved.txt").string()};
    AwakeMailbox.TryPush(MakeNumberEvent(AwakeCode::kCouplerRecording, 2));
    Tick();
    EXPECT_EQ(std::filesystem::path(ui.chooserStarts.back()).extension(), ".bmo") << "a recording's name is proposed";
    std::ifstream file(folder / "saved.bmo", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    // Two records of 36 bytes each, starting at offset 0 with no header before them.
    ASSERT_EQ(bytes.size(), 72u);
    std::vector<MonitorRecord> expected;
    {
        std::lock_guard lock(CouplerRecording().mutex);
        // Copied under the lock and scrambled only in the copy. The recording in memory must still
        // be unscrambled after saving, or this copy would be scrambled twice and not match the
        // file.
        expected = CouplerRecording().records;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ScrambleMonitorRecord(expected[i]);
        EXPECT_EQ(std::memcmp(bytes.data() + i * kMonitorRecordBytes, &expected[i], kMonitorRecordBytes), 0) << "record " << i << " scrambled";
    }

    // A file that cannot be written says so.
    const std::size_t boxes = ui.shown.size();
    ui.answers = {1};
    // The folder "missing" is not created, so the file cannot be opened for writing.
    ui.chosenFiles = {(folder / "missing" / "saved.bmo").string()};
    AwakeMailbox.TryPush(MakeNumberEvent(AwakeCode::kCouplerRecording, 2));
    Tick();
    ASSERT_EQ(ui.shown.size(), boxes + 1);
    EXPECT_NE(ui.shown.back().text.find("saved.bmo"), std::string::npos);
    std::lock_guard lock(CouplerRecording().mutex);
    // The recording outlives the test, so its records are removed for the tests that follow.
    CouplerRecording().records.clear();
}

}  // namespace
