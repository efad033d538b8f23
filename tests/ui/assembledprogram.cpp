// assembledprogram.cpp — starting and taking down the whole program inside a UI test.
#include "tests/ui/assembledprogram.h"

#include <filesystem>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>

#include "buscommunication/busconnection.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "tests/support/modellinks.h"
#include "tests/support/testfolders.h"
#include "tests/ui/menulabels.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/buscommands.h"
#include "ui/programstart.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

void AssembledProgram::SetUp()
{
    EmptyTemporaryUserFolders();
}

void AssembledProgram::TearDown()
{
    Fl::remove_timeout(OnUiTimer);
    if (window != nullptr) {
        MainWindowCommands::cb_disconnect(nullptr, nullptr);
        LiveModel().Clear();
        LiveModel().ClearFlags(~0u);
        SetProjectPath({});
        window->hide();
        SetMainWindowPtr(nullptr);
        // The templates file keeps the tree it fills; the tree goes with the window.
        TemplatesIni().SetTree(nullptr);
        delete window;
        window = nullptr;
    }
    StopSendRequestThread();
    Pump(0.01);
    // The start stamps the folder it ran from in the settings, and the help reads its pages from
    // there: a later test's help must look beside the test program again, not in a test folder.
    Settings().applicationPath.clear();
    RemoveProgramServices();
    InstallLiveModelLinks();
    UnmarkUserInterfaceThread();
}

MainWindow& AssembledProgram::Start(const std::vector<std::string>& arguments, const std::string& language)
{
    StartUi(0);
    // A fresh account's first logger makes the program's folder; this process has its logger.
    std::filesystem::create_directories(ProgramDataFolder());
    Settings().language = language;
    Settings().Write();
    if (beforeStart)
        std::exchange(beforeStart, nullptr)();
    std::vector<std::string> words{"kivvekplus"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    window = StartProgram(static_cast<int>(words.size()), argv.data(), programFolder);
    EXPECT_NE(window, nullptr);
    if (whenShown)
        std::exchange(whenShown, nullptr)();
    Pump(0.05);
    EXPECT_TRUE(WaitForLongJob()) << "a project given at start loads beside the window";
    return *window;
}

void AssembledProgram::PickMenu(const std::string& path)
{
    const int index = FindMenuIndex(*window->menuBar, path);
    ASSERT_GE(index, 0) << "no menu entry " << path;
    const Fl_Menu_Item* item = &window->menuBar->menu()[index];
    ASSERT_TRUE(item->active()) << path << " is not active";
    window->menuBar->picked(item);
}

void AssembledProgram::PickMenu(int text)
{
    PickMenu(LangText(text));
}

std::string AssembledProgram::Title() const
{
    return window->label() != nullptr ? window->label() : "";
}

void AssembledProgram::Tick()
{
    RefreshMainWindow();
    Pump(0.01);
}

bool AssembledProgram::TickUntil(const std::function<bool()>& condition, int seconds)
{
    for (int turn = 0; turn < seconds * 20; ++turn) {
        if (condition())
            return true;
        Tick();
        Pump(0.04);
    }
    return condition();
}
