// toolwindowreachtests.cpp — the status, analog status, diagnosis and dimming-step windows reached from the main window as a user reaches them: F6, F7, F9 and the end of the step survey.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <fmt/format.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>

#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/access/parameteraccess.h"
#include "database/queries/steplisting.h"
#include "kivelements/colortheme.h"
#include "kivelements/dialogframe.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestkind.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/status/bustools.h"
#include "ui/dialogs/globalstepconfig.h"
#include "ui/mainwindow.h"
#include "ui/menuentries.h"
#include "ui/sendrequeststart.h"
#include "ui/status/statusanalogwindow.h"
#include "ui/status/statuswindow.h"
#include "ui/toolcommands.h"
#include "ui/uitick.h"

namespace {

bool reachOnline = true;
bool ReachConnected() { return reachOnline; }
constexpr int kReachModule = 20;

// The update thread's wait, ended only by its stop: one sweep per start, none behind the test's back.
void WaitForStop(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, const std::atomic<bool>& stop)
{
    wake.wait(lock, [&] { return stop.load(); });
}

// The kinds of the requests the rig carried out, in order, with their segment and module.
std::string CarriedOut(const PipelineRig& rig)
{
    std::string kinds;
    for (const SendRequestItem& item : rig.dispatched)
        kinds += fmt::format(" {} S{} M{}", SendRequestKindName(item.kind), item.segment, item.module);
    return kinds;
}

// The command bytes of every telegram that went to the module, in order: a request of its that
// went unanswered ends all its others, the queued writes included.
std::string SentTo(const PipelineRig& rig, int module)
{
    std::string sent;
    for (const Telegram& t : rig.sent)
        if (t.bytes[4] == module)
            sent += fmt::format(" [{:02X} {:02X} {:02X}]", t.bytes[5], t.bytes[6], t.bytes[7]);
    return sent;
}

Fl_Window* FindShownWindow(const std::string& title)
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && title == w->label())
            return w;
    return nullptr;
}

class ToolWindowReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        SetModelQueries({ReachConnected, nullptr});
        SetUpdateThreadWait(WaitForStop);
        reachOnline = true;
        AddKnownModule(LiveModel(), PipelineRig::kSegment, kReachModule, 11, 0x1E0B18);
        window = std::make_unique<MainWindow>(0, 0, 1400, 900, "KIV-VEK+: ");
        // The rig carries out the posted requests on this thread; the program's own
        // send-request thread, which the window starts, would take some of them from the
        // mailbox behind the rig's back, and the rig could find the bus quiet before their
        // telegrams are queued.
        StopSendRequestThread();
        SetMainWindowPtr(window.get());
        window->show();
        Pump(0.01);
    }
    void TearDown() override
    {
        StopProgramUpdateThread();
        SetUpdateThreadWait({});
        StopSendRequestThread();
        SetBusConnectedQuery(nullptr);
        SetMainWindowPtr(nullptr);
        SetDialogMainWindow(nullptr);
        window->hide();
        window.reset();
        Pump(0.01);
        SetModelQueries({});
    }
    // The key as the user presses it while the bus entries are enabled.
    void PressOnline(int key, MenuCommand* entry)
    {
        SetMenuEntryActive(*window->menuBar, entry, 0, true);
        Fl::focus(window.get());
        PressKey(window.get(), key, "");
    }

    PipelineRig rig;
    RecordingUi ui;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ToolWindowReach, F6AndF7OpenTheChosenModulesWindowsOnceAndF9TheDiagnosis)
{
    {
        ModalRobot robot({Click("OK")});
        PressOnline(FL_F + 6, MainWindowCommands::cb_status);
        EXPECT_TRUE(robot.Done());
    }
    auto* status = dynamic_cast<Status*>(ProgramUpdateThread().FindWindow(0, kReachModule, 0));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->shown());
    EXPECT_TRUE(ProgramUpdateThreadRunning());
    {
        ModalRobot robot({Click("OK")});
        PressOnline(FL_F + 6, MainWindowCommands::cb_status);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(ProgramUpdateThread().Entries().size(), 1u) << "a second open only raises the window";
    {
        ModalRobot robot({Click("OK")});
        PressOnline(FL_F + 7, MainWindowCommands::cb_statusAnalog);
        EXPECT_TRUE(robot.Done());
    }
    auto* analog = dynamic_cast<StatusAnalog*>(ProgramUpdateThread().FindWindow(0, kReachModule, 1));
    ASSERT_NE(analog, nullptr);
    EXPECT_EQ(ProgramUpdateThread().Entries().back().interval, 60);

    PressOnline(FL_F + 9, MainWindowCommands::cb_diagnostic);
    ASSERT_NE(ProgramUpdateThread().FindWindow(0, 0, 2), nullptr);
    EXPECT_EQ(ProgramUpdateThread().Entries().back().interval, 180);

    StopProgramUpdateThread();
    EXPECT_TRUE(ProgramUpdateThread().Entries().empty()) << "the exit hides every window";
}

TEST_F(ToolWindowReach, BothStepModesAfterTheSurveyOpenTheStepDialog)
{
    SetModuleFlags(LiveModel(), PipelineRig::kSegment, kReachModule, ModuleFlag::kPresent);
    AddKnownModule(LiveModel(), PipelineRig::kSegment, 21, 11, 0x1E0B18);
    SetModuleFlags(LiveModel(), PipelineRig::kSegment, 21, ModuleFlag::kPresent);
    SetConfigBit14(LiveModel(), PipelineRig::kSegment, 21, 0);
    SetSegmentFlags(LiveModel(), PipelineRig::kSegment, SegmentFlag::kAnswered);
    for (int id : {kReachModule, 21}) {
        SimulatedModule sim;
        sim.id = static_cast<std::uint8_t>(id);
        sim.hardwareType = 11;
        sim.firmware = 0x1E0B18;
        rig.modules.Add(sim);
    }
    FiftyTwoHundredStepsTool();
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    ASSERT_NE(LiveModel().GetFlags(ModelFlag::kGlobalStep), 0u);
    RefreshMainWindow();
    auto* dialog = dynamic_cast<GlobalStepConfig*>(FindShownWindow("T1573"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kGlobalStep), 0u);
    EXPECT_EQ(dialog->ListMode(), kStepListNoOld);
    EXPECT_STREQ(dialog->caption->label(), "T1574 50");
    EXPECT_EQ(dialog->list->size(), 2) << "the heading and the module on 50 steps";
    EXPECT_EQ(dialog->choice->value(), 0) << "200 steps proposed";
    dialog->choice->value(2);
    dialog->ok->do_callback();
    Pump(0.01);
}

// Online the choice reaches the modules: "50 steps" has the bus side switch every module still
// on 200 steps and write its configuration word, without the installer programming each one.
TEST_F(ToolWindowReach, FiftyStepsOnlineAreWrittenIntoTheModulesOnTheBus)
{
    AddKnownModule(LiveModel(), PipelineRig::kSegment, 21, 11, 0x1E0B18);
    SetConfigBit14(LiveModel(), PipelineRig::kSegment, 21, 0);
    {
        auto lock = LiveModel().Lock();
        LiveModel().GetModuleUnlocked(PipelineRig::kSegment, 21)->items[Item::kConfigWord].status = ItemStatus::kReceived;
        LiveModel().GetSegmentUnlocked(PipelineRig::kSegment)->flags = SegmentFlag::kAnswered;
    }
    for (int id : {kReachModule, 21}) {
        ForgetModuleEdits(LiveModel(), PipelineRig::kSegment, id);
        SetModuleFlags(LiveModel(), PipelineRig::kSegment, id, ModuleFlag::kPresent);
        SimulatedModule sim;
        sim.id = static_cast<std::uint8_t>(id);
        sim.hardwareType = 11;
        sim.firmware = 0x1E0B18;
        rig.modules.Add(sim);
    }
    SetBusConnectedQuery(ReachConnected);
    GlobalStepConfig* dialog = OpenGlobalStepConfig();
    dialog->choice->value(1);
    {
        ModalRobot robot({Click("T240")});
        dialog->ok->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    // Which road the switch took, for the message should the write be missing: applied offline,
    // switched before the bus side took the request, or switched by it.
    const bool appliedOnline = IsBusConnected();
    std::uint32_t wordBefore = 0;
    GetConfigWord(LiveModel(), PipelineRig::kSegment, 21, wordBefore);
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), PipelineRig::kSegment, 21, word));
    EXPECT_NE(word & kStepModeBit, 0u);
    const auto configWrites = std::ranges::count_if(rig.sent, [](const Telegram& t) {
        return t.bytes[4] == 21 && t.bytes[5] == 0x78 && t.bytes[6] == 0xFC;
    });
    EXPECT_GT(configWrites, 0) << "module 21's configuration word went onto the bus; online as applied: " << appliedOnline
                               << ", switched before the bus side ran: " << ((wordBefore & kStepModeBit) != 0)
                               << ", carried out:" << CarriedOut(rig) << ", went to module 21:" << SentTo(rig, 21);
    const auto otherWrites = std::ranges::count_if(rig.sent, [](const Telegram& t) {
        return t.bytes[4] == kReachModule && t.bytes[5] == 0x78 && t.bytes[6] == 0xFC;
    });
    EXPECT_EQ(otherWrites, 0) << "the module already on 50 steps is left alone";
    Pump(0.01);
}

TEST_F(ToolWindowReach, TwoHundredStepsWithAnOldModuleAreRefusedAndNothingChanges)
{
    AddKnownModule(LiveModel(), PipelineRig::kSegment, 21, 11, 0x150101);
    for (int id : {kReachModule, 21})
        SetModuleFlags(LiveModel(), PipelineRig::kSegment, id, ModuleFlag::kPresent);
    SetSegmentFlags(LiveModel(), PipelineRig::kSegment, SegmentFlag::kAnswered);
    GlobalStepConfig* dialog = OpenGlobalStepConfig();
    dialog->choice->value(0);
    bool refused = false;
    {
        ModalRobot robot({Click("T240"), [&](Fl_Window& box) {
                              refused = FindByLabel(box, "T634") != nullptr;
                              box.hide();
                          }});
        dialog->ok->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(refused);
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), PipelineRig::kSegment, kReachModule, word));
    EXPECT_NE(word & kStepModeBit, 0u) << "still on 50 steps";
    Pump(0.01);
}

// Closed by its close box the dialog leaves every module's steps as they are and goes; a read
// that opens it again gets a new one.
TEST_F(ToolWindowReach, TheStepDialogsCloseBoxChangesNothing)
{
    AddKnownModule(LiveModel(), PipelineRig::kSegment, 21, 11, 0x150101);
    GlobalStepConfig* dialog = OpenGlobalStepConfig();
    dialog->choice->value(0);
    dialog->do_callback();
    EXPECT_FALSE(dialog->shown());
    Pump(0.01);
    std::uint32_t word = 0;
    ASSERT_TRUE(GetConfigWord(LiveModel(), PipelineRig::kSegment, kReachModule, word));
    EXPECT_NE(word & kStepModeBit, 0u) << "still on 50 steps";
}

}  // namespace
