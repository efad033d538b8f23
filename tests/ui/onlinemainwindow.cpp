// onlinemainwindow.cpp — set-up and tear-down of the online main-window tests.
#include "tests/ui/onlinemainwindow.h"

#include "common/uithread.h"
#include "kivelements/colortheme.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modellinks.h"
#include "tests/ui/uievents.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"

// Builds a main window on top of the bus-link fixture and takes both down again. The services and
// the work-area width are set before the window is made, and its pointer is published once it
// exists. Tear-down withdraws that pointer before the window dies.
void OnlineMainWindowTest::SetUp()
{
    BusLinkTest::SetUp();
    StartUi(kLightTheme);
    UseFixtureLanguageTexts();
    MarkUserInterfaceThread();
    InstallProgramServices();
    SetLayoutWorkAreaWidth(1280);
    window = std::make_unique<MainWindow>(0, 0, 1240, 924, "KIV-VEK+");
    SetMainWindowPtr(window.get());
}

void OnlineMainWindowTest::TearDown()
{
    SetMainWindowPtr(nullptr);
    window.reset();
    BusLinkTest::TearDown();
    StopSendRequestThread();
    SetLayoutWorkAreaWidth(0);
    InstallLiveModelLinks();
    UnmarkUserInterfaceThread();
}
