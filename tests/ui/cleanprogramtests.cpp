// cleanprogramtests.cpp — what a test leaves waiting in the event loop never runs in the next one,
// the program's folder is back after a test that emptied the user folders, and the timer's cancel
// reaches an arming still on its way from another thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include <FL/Fl.H>

#include "common/awakeevent.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modulelogin.h"
#include "database/moduleflags.h"
#include "kivelements/modelqueries.h"
#include "kivelements/uicallqueue.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/sendrequests.h"
#include "tests/support/testfolders.h"
#include "tests/ui/cleanprogram.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/busquestions.h"
#include "ui/fltkuitimer.h"
#include "ui/services/awakeevents.h"

namespace {

// As the program's start does: without it a wake-up from another thread reaches no loop.
void OpenWakeUps()
{
    Fl::lock();
    Fl::unlock();
}

constexpr int kLeftSegment = 7;
constexpr int kLeftModule = 21;

// A module that logs in with the project's access code: its password question posts the login
// without asking anybody.
void AddModuleWithAccessCode()
{
    AddKnownModule(LiveModel(), kLeftSegment, kLeftModule, 11, 0x1E0B18);
    SetModuleFlags(LiveModel(), kLeftSegment, kLeftModule, ModuleFlag::kUseCommonPassword);
    SetPasswordForAll(LiveModel(), {'A', 'B', ' ', ' ', ' '});
}

void InstallQuestionsThatAnswerNo()
{
    InstallBusQuestions([](int, int, bool) { return false; });
}

}  // namespace

// One test ends with a call a bus thread handed over and a password question taken but not yet
// asked; the next builds a module at that address and goes online. Neither may reach it: the
// question would log the module in and queue a request ahead of the next test's own.
TEST(CleanProgram, NothingAnEndedTestLeftInTheEventLoopRunsInTheNext)
{
    StartUi(1);
    OpenWakeUps();
    bool handedOverRan = false;
    {
        RecordingUi ui;
        InstallQuestionsThatAnswerNo();
        AddModuleWithAccessCode();
        std::thread busThread([&handedOverRan] { RunOnUiThread([&handedOverRan] { handedOverRan = true; }); });
        busThread.join();
        AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kPasswordQuery, kLeftSegment, kLeftModule, 7));
        ProcessAwakeEvent();
        ASSERT_TRUE(AwakeEventPending()) << "the question waits for the tick's end";
        ResetProgram();
    }

    RecordingUi ui;
    InstallQuestionsThatAnswerNo();
    AddModuleWithAccessCode();
    SetModelQueries({[] { return true; }, nullptr});
    Pump(0.05);
    SetModelQueries({});
    EXPECT_FALSE(handedOverRan);
    EXPECT_FALSE(AwakeEventPending());
    EXPECT_TRUE(DrainRequests().empty()) << "the ended test's question logged the module in";

    AwakeMailbox.TryPush(MakeModuleEvent(AwakeCode::kPasswordQuery, kLeftSegment, kLeftModule, 7));
    ProcessAwakeEvent();
    Pump(0.05);
    EXPECT_EQ(DrainRequests(), (std::vector<SendRequestItem>{{SendRequestKind::EnterProgMode, kLeftSegment, kLeftModule, 7, 0}}))
        << "the next test's own events are taken";
}

// A test that starts the program as a fresh account empties the user folders, and may end right
// after that; the next test still writes its settings into the program's folder.
TEST(CleanProgram, TheProgramsFolderIsBackForTheTestAfterOneThatEmptiedTheUserFolders)
{
    ASSERT_TRUE(Settings().Write()) << "the settings file's place is known from then on";
    EmptyTemporaryUserFolders();
    ASSERT_FALSE(std::filesystem::exists(ProgramDataFolder()));
    ResetProgram();
    EXPECT_TRUE(Settings().Write());
    EXPECT_TRUE(std::filesystem::exists(ProgramDataFolder() / "KIV-VEK+.ini"));
}

// A timer cancelled on the user-interface thread stays cancelled when another thread armed it
// just before and the arming has not reached the event loop yet.
TEST(FltkUiTimerTest, ACancelReachesAnArmingStillOnItsWayFromAnotherThread)
{
    StartUi(1);
    OpenWakeUps();
    MarkUserInterfaceThread();
    FltkUiTimer timer;
    int cancelledRuns = 0;
    int keptRuns = 0;
    const UiTimerCallback count = [](void* runs) { ++*static_cast<int*>(runs); };
    std::thread worker([&] {
        timer.ArmOnce(0.0, count, &cancelledRuns);
        timer.ArmOnce(0.0, count, &keptRuns);
    });
    worker.join();
    timer.Cancel(count, &cancelledRuns);
    Pump(0.05);
    EXPECT_EQ(cancelledRuns, 0);
    EXPECT_EQ(keptRuns, 1) << "an arming not cancelled still fires";
}
