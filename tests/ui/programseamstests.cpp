// programseamstests.cpp — the program's one installation fills every seam, and a lost coupler link comes back by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include <FL/Fl.H>

#include "buscommunication/busconnection.h"
#include "common/projecttreenotifier.h"
#include "common/uithread.h"
#include "common/uitimer.h"
#include "common/userinterface.h"
#include "database/iport/iporttransferlink.h"
#include "database/modelbuslink.h"
#include "telegramtexts/textmodel.h"
#include "ui/viewframe/dragtabs.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/programservices.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/uievents.h"
#include "ui/services/awakeevents.h"
#include "ui/dialogs/feedbackdialog.h"
#include "ui/mainwindow.h"
#include "ui/programseams.h"
#include "ui/programstart.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

TEST(ProgramSeams, TheInstallationAndTheMainWindowFillEverySeam)
{
    StartUi(1);
    // The main window's menu is built from the language texts, as in the program.
    UseFixtureLanguageTexts();
    MarkUserInterfaceThread();
    RemoveProgramServices();
    for (ProgramSeam seam : kProgramSeams)
        EXPECT_FALSE(ProgramSeamInstalled(seam)) << ProgramSeamName(seam) << " is filled before the installation";

    InstallProgramServices();
    auto window = std::make_unique<MainWindow>(0, 0, 1024, 768, "seams");
    SetMainWindowPtr(window.get());
    for (ProgramSeam seam : kProgramSeams)
        EXPECT_TRUE(ProgramSeamInstalled(seam)) << ProgramSeamName(seam) << " is left empty";

    SetMainWindowPtr(nullptr);
    window.reset();
    StopSendRequestThread();
    RemoveProgramServices();
    InstallLiveModelLinks();
    UnmarkUserInterfaceThread();
}

using ProgramStart = AssembledProgram;

// What main runs fills every seam before the user can reach any screen; an entry point added
// to the list and left out of the installation fails here.
TEST_F(ProgramStart, TheStartUpFillsEverySeam)
{
    StartUi(1);
    RemoveProgramServices();
    Start();
    for (ProgramSeam seam : kProgramSeams)
        EXPECT_TRUE(ProgramSeamInstalled(seam)) << ProgramSeamName(seam) << " is left empty";
    EXPECT_EQ(MainWindowPtr(), window);
    EXPECT_TRUE(window->shown());
}

// The program's own timer and awake handling, under this test's event loop.
class ProgramReconnectTest : public BusLinkTest {
protected:
    void SetUp() override
    {
        BusLinkTest::SetUp();
        StartUi(1);
        MarkUserInterfaceThread();
        InstallProgramServices();
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        RemoveProgramServices();
        InstallLiveModelLinks();
        UnmarkUserInterfaceThread();
    }

    // The user-interface tick's awake handling and the event loop, until the condition holds;
    // bounded to about 10 s.
    template <typename Condition>
    bool TickUntil(Condition condition)
    {
        for (int i = 0; i < 400 && !condition(); ++i) {
            ProcessAwakeEvent();
            Fl::wait(0.025);
        }
        return condition();
    }
};

TEST_F(ProgramReconnectTest, ALostCouplerLinkIsConnectedAgainWhenTheCouplerReturns)
{
    auto coupler = std::make_unique<PtyCoupler>("TFZ2", "123");
    ConnectOverCoupler(coupler->LinkFolder(), coupler->AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    const std::shared_ptr<SessionBase> first = CurrentSession();

    // The coupler goes away: the link falls silent and is lost.
    coupler.reset();
    clock.Advance(6001);
    ASSERT_TRUE(TickUntil(IsSessionStopped));
    EXPECT_FALSE(IsConnected());

    // It comes back under the same name, in a new link folder; the program's own timer, armed
    // by the loss, connects again without the test asking.
    coupler = std::make_unique<PtyCoupler>("TFZ2", "123");
    setenv("KIV_SERIAL_BY_ID", coupler->LinkFolder().c_str(), 1);
    ASSERT_TRUE(TickUntil([&] { return CurrentSession() != first && IsSessionOnline(); }));
    EXPECT_TRUE(IsConnected());
}
