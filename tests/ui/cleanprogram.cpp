// cleanprogram.cpp — the one reset after every user-interface test.
#include "tests/ui/cleanprogram.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/doubleid.h"
#include "buscommunication/iportbuilders.h"
#include "buscommunication/sendrequesthandlers.h"
#include "common/logging.h"
#include "common/ownsegment.h"
#include "common/templatesinifile.h"
#include "common/uitimer.h"
#include "common/uithread.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectproperties.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "platform/localtime.h"
#include "telegramtexts/modulefeaturetable.h"
#include "tests/support/modellinks.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/programservices.h"
#include "ui/crashrecoveryrun.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/dialogs/globalstepconfig.h"
#include "ui/projecttree/moduleactions.h"
#include "ui/services/awakeevents.h"
#include "ui/services/treerebuild.h"
#include "ui/mainwindow.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

namespace {

class CleanProgram : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { StartModalWatchdog(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // A group left current takes in the next window the program makes, which then never shows.
        EXPECT_EQ(Fl_Group::current(), nullptr) << "a group was left open for new widgets";
        StopModalWatchdog();
        ResetProgram();
    }
};

// Registered as the program loads, so every test of it, with a fixture or without, is followed
// by the reset.
const bool cleanProgramRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanProgram);
    return true;
}();

}  // namespace

void ResetProgram()
{
    Fl::remove_timeout(OnUiTimer);
    DisconnectBus();
    StopProgramUpdateThread();
    StopSendRequestThread();
    // What the bus threads handed to the event loop was meant for this test's connection and
    // project: run in the next test, it would act on that one's modules.
    DropQueuedUiCalls();
    DropDeferredAwakeEvent();
    ClearTreeRebuildRequest();
    if (UiTimerInstalled())
        CancelIPortResyncs();
    if (Fl::grab() != nullptr)
        Fl::grab(nullptr);
    Fl_Group::current(nullptr);
    std::vector<Fl_Window*> shown;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        shown.push_back(window);
    // A window the program deletes when it is closed goes as its close box closes it.
    for (Fl_Window* window : shown)
        if (dynamic_cast<GlobalStepConfig*>(window) != nullptr)
            window->do_callback();
        else
            window->hide();
    Fl::do_widget_deletion();
    SetMainWindowPtr(nullptr);
    ViewPool().clear();
    CommentUndoList().clear();
    TemplatesIni().SetTree(nullptr);

    RemoveProgramServices();
    SetModuleArea(nullptr);
    InstallLiveModelLinks();
    // What tests put in place of the real thing.
    SetSessionFactory({});
    SetDoubleIdClock({});
    SetHandlerSleep({});
    SetUsbAdapterLister({});
    SetRecoveryRestart({});
    SetUpdateThreadWait({});
    SetFixedLocalTime(std::nullopt);
    SetLayoutWorkAreaWidth(0);

    // Closing a project keeps the clipboard, the own segment and the flags; a new process has none.
    SavedModel().Reset();
    LiveModel().Reset();
    SetOwnSegmentId(0);
    ModuleFeatures().Reset();
    projectProperties = {};
    if (!CurrentProjectPath().empty())
        SetProjectPath({});
    ResetBusSide();
    AskAgainBeforeWritingChanges();
    // A test that emptied the user folders as a fresh account has them took the program's own
    // folder with them; the next test finds it as this process's start made it, or the settings
    // it writes would go nowhere.
    std::error_code ec;
    std::filesystem::create_directories(ProgramDataFolder(), ec);
    UnmarkUserInterfaceThread();
}
