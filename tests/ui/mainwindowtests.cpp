// mainwindowtests.cpp — the main window: layout, menu, title mark, recent projects, start arguments, quitting and the tick.
#include <gtest/gtest.h>

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/errormessage.h"
#include "common/errorpost.h"
#include "common/languagefile.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "common/settingsinifile.h"
#include "common/templatesinifile.h"
#include "common/uithread.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/modelbusoperations.h"
#include "kivelements/colortheme.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/kivonlinebutton.h"
#include "kivelements/kivtree.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/menulabels.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/busmonitor/busmonitorsearch.h"
#include "ui/mainexit.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreeheader.h"
#include "ui/dialogs/searchresults.h"
#include "ui/services/messages.h"
#include "ui/programstart.h"
#include "ui/sendrequeststart.h"
#include "ui/dialogs/startdialog.h"
#include "ui/toolcommands.h"
#include "ui/uitick.h"

namespace {

// The screen the layout numbers are given for, whatever the test display is.
constexpr ScreenArea kScreen{0, 0, 1280, 1024};

// Builds the main window with the start geometry of a fixed 1280 x 1024 screen and checks its
// layout, menu, title, start, exit and tick. The settings, the live model and the project path are
// shared by the whole process, so SetUp saves and empties the layout settings and TearDown puts
// them back. Tests call Build themselves, after storing the settings they need, because the layout
// is worked out while the window is made. A test that builds a second window must first unregister
// and reset the one before it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        MarkUserInterfaceThread();
        // The column widths depend on the width of the work area, so it is fixed here and does not
        // come from the test display. TearDown passes 0 again.
        SetLayoutWorkAreaWidth(kScreen.width);
        // The copy has to be taken before the next lines empty these settings.
        saved_ = std::make_unique<SavedLayout>(SavedLayout{Settings().saveFormSizes, Settings().centralWorkingArea,
                                                           Settings().mainWindow, Settings().lastProjects});
        Settings().saveFormSizes = false;
        Settings().centralWorkingArea = {};
        Settings().mainWindow = {};
        Settings().lastProjects = {};
        LiveModel().Clear();
        // All flag bits are dropped, so no test begins with the changed or unsaved flag of an
        // earlier one.
        LiveModel().ClearFlags(~0u);
    }
    void TearDown() override
    {
        // Tests that build no window, or have already reset theirs, arrive here with null.
        if (window_ != nullptr) {
            window_->hide();
            // The registered pointer is cleared before the window is destroyed, so it never points
            // at a dead window.
            SetMainWindowPtr(nullptr);
            window_.reset();
        }
        StopSendRequestThread();
        Settings().saveFormSizes = saved_->saveFormSizes;
        Settings().centralWorkingArea = saved_->central;
        Settings().mainWindow = saved_->main;
        Settings().lastProjects = saved_->lastProjects;
        LiveModel().Clear();
        LiveModel().ClearFlags(~0u);
        SetProjectPath("");
        SetLayoutWorkAreaWidth(0);
        UnmarkUserInterfaceThread();
    }

    // The window as the program makes it for a 1280 x 1024 screen.
    MainWindow& Build()
    {
        const StartGeometry g = MainWindowStartGeometry(kScreen, {kScreen});
        window_ = std::make_unique<MainWindow>(g.x, g.y, g.width, g.height, "KIV-VEK+ 1.0.33");
        SetMainWindowPtr(window_.get());
        return *window_;
    }

    // Finds an entry by the number of its text, null when the menu has none. The pointer leads
    // into the menu's own array, which FLTK may move when entries are added, so fetch it again
    // after the menu changes.
    const Fl_Menu_Item* Entry(int text) const
    {
        const int index = FindMenuIndex(*window_->menuBar, LangText(text));
        return index < 0 ? nullptr : &window_->menuBar->menu()[index];
    }

    struct SavedLayout {
        bool saveFormSizes;
        WindowGeometry central;
        WindowGeometry main;
        std::array<std::string, kRecentProjectCount> lastProjects;
    };
    std::unique_ptr<SavedLayout> saved_;
    std::unique_ptr<MainWindow> window_;
};

struct Box {
    int x, y, w, h;
};

// A failure here is reported at these lines and not at the caller's, so the text passed in what
// tells which widget was wrong.
void ExpectBox(const Fl_Widget& widget, Box box, const char* what)
{
    EXPECT_EQ(widget.x(), box.x) << what;
    EXPECT_EQ(widget.y(), box.y) << what;
    EXPECT_EQ(widget.w(), box.w) << what;
    EXPECT_EQ(widget.h(), box.h) << what;
}

}  // namespace

TEST_F(MainWindowTest, OnA1280ScreenTheWindowAndItsColumnsTakeTheNarrowLayoutAndBusEntriesStartInactive)
{
    MainWindow& window = Build();
    EXPECT_STREQ(window.label(), "KIV-VEK+ 1.0.33");
    // The numbers add up across the window: tree 300, gap 2, module area 720 from 302 to 1022, gap
    // 2, right area 216 from 1024 to 1240. Downwards, 694 and 200 fill the 894 pixels below the
    // top 30.
    ExpectBox(window, {0, 0, 1240, 924}, "window");
    ExpectBox(*window.moduleTabs, {302, 30, 720, 694}, "module area");
    ExpectBox(*window.searchPanel, {302, 724, 720, 200}, "search panel");
    ExpectBox(*window.rightTabs, {1024, 30, 216, 894}, "right area");
    ExpectBox(*window.projectTree, {0, 50, 300, 874}, "project tree");

    for (int text : {1600, 1601, 1602, 1603, 1606, 1608, 1609, 1610, 1612, 1613}) {
        const Fl_Menu_Item* entry = Entry(text);
        ASSERT_NE(entry, nullptr) << text;
        EXPECT_FALSE(entry->active()) << text;
    }
    for (int text : {1579, 1589, 1599, 1605, 1611, 1645})
        EXPECT_TRUE(Entry(text)->active()) << text;
    EXPECT_EQ(Entry(1589)->shortcut(), FL_CTRL + 'q');
    EXPECT_TRUE(Entry(2142)->active());
    // The three panels stack in the right area in this order.
    ASSERT_EQ(window.rightTabs->children(), 3);
    // The messages panel is first and the bus monitor last. The busMonitor check uses index 2, so
    // a panel added before it breaks this test.
    EXPECT_EQ(window.rightTabs->child(0), window.messages);
    EXPECT_EQ(window.rightTabs->child(2), window.busMonitor);
}

// The online button says what a click does, not where the menu keeps it; the language menu
// offers the languages the text files hold: all for texts written for every language, English
// and German for the shipped files, and marks the language shown (English for one not held).
TEST_F(MainWindowTest, TheOnlineTooltipAndTheLanguagesOffered)
{
    struct Case {
        const char* texts;
        const char* stored;   // the language in the settings
        std::vector<int> offered, missing;
        int marked;
    };
    const std::string storedBefore = Settings().language;
    // The fixture case must come first: it uses the texts loaded by SetUp, which the shipped cases
    // replace. In the last case SPA is stored but not held by the shipped files, so the mark falls
    // on 1629, the same entry that stands for English.
    for (const Case& c : {Case{"fixture", "SPA", {1629, 1632, 1633, 1637}, {}, 1633},
                          Case{"shipped", "GER", {1629, 1632}, {1633, 1637}, 1632},
                          Case{"shipped", "SPA", {1629, 1632}, {1633, 1637}, 1629}}) {
        // The language has to be stored before Build, because the menu and its mark are made
        // together with the window.
        Settings().language = c.stored;
        if (std::string_view(c.texts) == "shipped") {
            ASSERT_TRUE(LoadLanguageTexts(c.stored, KIV_RESOURCES_DIR).loaded);
        }
        MainWindow& window = Build();
        const std::string connect = LangText(1599);   // the menu's path: the tooltip is its last step
        // Takes what follows the last slash, so "A/B" gives "B". Without a slash rfind gives npos,
        // adding 1 wraps it to 0, and the whole text is compared.
        EXPECT_EQ(std::string(window.onlineButton->tooltip()), connect.substr(connect.rfind('/') + 1)) << c.texts;
        for (int text : c.offered)
            EXPECT_NE(Entry(text), nullptr) << c.texts << " " << LangText(text);
        for (int text : c.missing)
            EXPECT_EQ(Entry(text), nullptr) << c.texts << " " << LangText(text);
        ASSERT_NE(Entry(c.marked), nullptr);
        EXPECT_NE(Entry(c.marked)->value(), 0) << c.texts << " " << c.stored << ": the language shown is marked";
        // Each case needs a window of its own, so this one is unregistered and destroyed before
        // the next Build.
        SetMainWindowPtr(nullptr);
        window_.reset();
    }
    // TearDown does not restore the language or its texts, so the test does it here.
    Settings().language = storedBefore;
    UseFixtureLanguageTexts();
}

// Checks the column arithmetic without opening a window. For a window of 984 the columns and two
// gaps of 2 fill it: 300 + 2 + 464 + 2 + 216 = 984. The left column follows the work area and not
// the window: it is 300 at 1024 and 1280, and 400 at 1600.
TEST(MainWindowLayout, ColumnsFollowTheWorkAreaAndTheWindowWidth)
{
    struct Case {
        int window, workArea, left, middle, right;
    };
    // A 1024 x 768 screen opens the window 984 wide: the module area gives way to the panels.
    for (const Case& c : {Case{1240, 1280, 300, 720, 216}, Case{1369, 1280, 300, 620, 345},
                          Case{1024, 1280, 300, 504, 216}, Case{984, 1024, 300, 464, 216},
                          Case{1560, 1600, 400, 811, 345}}) {
        // The empty WindowGeometry stands for no stored working area, so the default widths are
        // computed.
        const BodyColumns columns = ComputeBodyColumns(c.window, c.workArea, WindowGeometry{});
        EXPECT_EQ(columns.left, c.left) << c.window;
        EXPECT_EQ(columns.middle, c.middle) << c.window;
        EXPECT_EQ(columns.right, c.right) << c.window;
    }
}

TEST_F(MainWindowTest, AStoredPlaceOffTheScreenOfItsCentreIsPulledOntoItsEdges)
{
    const std::vector<ScreenArea> screens{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}};
    EXPECT_EQ(MainWindowStartGeometry(kScreen, screens).width, 1240) << "nothing stored: the work area";
    Settings().saveFormSizes = true;
    // The stored window runs from x 1200 to 2200, so its centre at 1700 lies on the second screen,
    // which begins at 1280. Its left edge is therefore pulled from 1200 to 1280 and its top from
    // -50 to 0, while the width of 1000 fits and stays. The 1 in second place comes back as
    // maximized.
    Settings().mainWindow = {0, 1, 1200, -50, 1000, 800, 0};
    const StartGeometry g = MainWindowStartGeometry(kScreen, screens);
    EXPECT_EQ(g.x, 1280);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1000);
    EXPECT_TRUE(g.maximized);
}

TEST_F(MainWindowTest, AStoredWorkingAreaSetsTheColumnsAndTheSearchHeight)
{
    // Only the module area is stored, at x 352 and y 30 with 600 x 500, and the rest follows from
    // it. The tree gets 352 - 2 = 350, the search panel 924 - 30 - 500 = 394 and the right area
    // 1240 - 352 - 600 - 2 = 286.
    Settings().centralWorkingArea = {0, 0, 352, 30, 600, 500, 0};
    MainWindow& window = Build();
    ExpectBox(*window.moduleTabs, {352, 30, 600, 500}, "module area");
    ExpectBox(*window.searchPanel, {352, 924 - 394, 600, 394}, "search panel");
    EXPECT_EQ(window.projectTree->w(), 350);
    EXPECT_EQ(window.rightTabs->w(), 1240 - 600 - 352 - 2);
}

TEST_F(MainWindowTest, TheModifiedMarkStandsBeforeTheFileNameAndATitleWithoutColonStays)
{
    MainWindow& window = Build();
    // Two spaces follow the colon. The mark takes the place of the second one, so the title keeps
    // its length, and removing the mark puts the space back.
    window.copy_label("KIV-VEK+ :  P.kve");
    window.SetModifiedMark(true);
    EXPECT_STREQ(window.label(), "KIV-VEK+ : *P.kve");
    window.SetModifiedMark(false);
    EXPECT_STREQ(window.label(), "KIV-VEK+ :  P.kve");
    window.copy_label("KIV-VEK+ 1.0.33");
    window.SetModifiedMark(true);
    EXPECT_STREQ(window.label(), "KIV-VEK+ 1.0.33");
    // A colon with nothing after it leaves no place for the mark, so the title comes back
    // unchanged.
    EXPECT_EQ(TitleWithMark("a:", true), "a:");
}

TEST_F(MainWindowTest, ARecentProjectIsOneEntryShowingItsPathAsStoredAndOpensByIt)
{
    // Both kinds of path matter here: FLTK reads a slash in an entry's name as a submenu step and
    // a backslash as an escape, yet the labels must show the paths as stored.
    Settings().lastProjects = {"/home/u/p.kve", "C:\\k\\q.kve", "", "/never/shown.kve", ""};
    MainWindow& window = Build();
    const int submenu = FindMenuIndex(*window.menuBar, LangText(1587));
    ASSERT_GE(submenu, 0);
    const Fl_Menu_Item* items = window.menuBar->menu();
    // FLTK keeps a menu as one flat array. The entries of a submenu follow its title directly, and
    // an item with a null label ends them.
    const Fl_Menu_Item& first = items[submenu + 1];
    const Fl_Menu_Item& second = items[submenu + 2];
    EXPECT_STREQ(first.label(), "/home/u/p.kve");
    EXPECT_STREQ(second.label(), "C:\\k\\q.kve");
    EXPECT_EQ(items[submenu + 3].label(), nullptr) << "the list ends at the first empty entry";
    EXPECT_EQ(first.callback(), &MainWindowCommands::cb_lastProject);
    // The user data carries the whole path to the callback. FLTK keeps only the pointer, so the
    // text behind it must live as long as the entry.
    EXPECT_STREQ(static_cast<const char*>(first.user_data()), "/home/u/p.kve");

    // Refilling replaces the entries.
    Settings().lastProjects = {"/x.kve", "", "", "", ""};
    window.UpdateLastProjectsMenu();
    // The index found before still holds, because refilling only changes what follows the
    // submenu's title.
    EXPECT_STREQ(window.menuBar->menu()[submenu + 1].label(), "/x.kve");
    EXPECT_EQ(window.menuBar->menu()[submenu + 2].label(), nullptr);
}

TEST_F(MainWindowTest, OnlyProjectFileArgumentsLoad)
{
    RecordingUi ui;
    const std::filesystem::path folder = MakeTestFolder("startargs");
    LiveModel().SetOwnSegment(7);
    LiveModel().CreateSegment(7, 255);
    // The three files are written in the same way, so when a.kve.BACKUP is refused the reason is
    // its name: capitals are accepted in the project ending but not in the backup ending.
    for (const char* name : {"a.KVE", "a.kve.backup", "a.kve.BACKUP"})
        ASSERT_TRUE(LiveModel().SaveProjectFile((folder / name).string(), "tester"));
    std::ofstream((folder / "x.txt").string()) << "text";
    std::string why;
    // Loads one file directly first, so a failure further down points to the handling of the
    // argument and not to the file.
    ASSERT_TRUE(LiveModel().LoadProjectFile((folder / "a.KVE").string(), &why)) << why;
    LiveModel().Clear();

    struct Case {
        const char* name;
        bool loads;
    };
    for (const Case& c : {Case{"a.KVE", true}, Case{"a.kve.backup", true}, Case{"a.kve.BACKUP", false},
                          Case{"x.txt", false}, Case{"", false}}) {
        LiveModel().Clear();
        ui.calls.clear();
        const std::string path = c.name[0] == '\0' ? "" : (folder / c.name).string();
        EXPECT_EQ(OpenStartArgument(path), c.loads) << c.name;
        // The project is loaded as a long job, so the model and the recorded calls may be read
        // only after it has ended.
        ASSERT_TRUE(WaitForLongJob());
        EXPECT_EQ(GetSegmentIds(LiveModel(), 0) > 0, c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(CurrentProjectPath(), path);
            EXPECT_EQ(Settings().lastProjects[0], path);
            EXPECT_NE(std::ranges::find(ui.calls, "RebuildTree"), ui.calls.end()) << "the tree is built at the load's end";
        }
    }
    // The questions are not cleared between the cases, so this covers all five arguments.
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(MainWindowTest, TheStartDialogsOfflineChoiceMakesSegmentFiveAsPlannedOffline)
{
    Build().show();
    int choice = -1;
    {
        // The robot must exist before the dialog opens, since ShowStartDialog returns only after
        // the dialog has been answered.
        ModalRobot robot({Click(LangText(346))});
        choice = ShowStartDialog();
    }
    ASSERT_EQ(choice, kStartOffline);
    ApplyStartChoice(choice);
    // The offline choice makes segment 5 the own segment, with flag 0x10 set and module 255 in it.
    EXPECT_EQ(LiveModel().OwnSegment(), 5);
    EXPECT_EQ(GetSegmentFlags(LiveModel(), 5, 0x10), 0x10u);
    EXPECT_TRUE(LiveModel().ModuleExists(5, 255));
}

TEST_F(MainWindowTest, TheStartDialogComesBackAfterItIsClosedAndRecentLinesStopAtTheFirstEmpty)
{
    Settings().lastProjects = {"/a.kve", "/b.kve", "", "/c.kve", ""};
    Build().show();
    int lines = -1;
    int choice = -1;
    {
        // The first step counts the lines and hides the dialog without choosing. The dialog then
        // opens again, and the second step answers it with Enter.
        ModalRobot robot({[&](Fl_Window& dialog) {
                              for (int i = 0; i < dialog.children(); ++i)
                                  if (auto* list = dynamic_cast<Fl_Browser*>(dialog.child(i)))
                                      lines = list->size();
                              dialog.hide();
                          },
                          Key(FL_Enter)});
        choice = ShowStartDialog();
    }
    // The first two paths are listed. The third is empty and ends the list, so /c.kve behind it
    // does not count.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(choice, kStartOnline) << "Enter chooses going online after the dialog came back";
}

TEST_F(MainWindowTest, QuittingWithUnsavedChangesKeepsRunningOnEscapeAndOnAFailedSave)
{
    RecordingUi ui;
    Build().show();
    LiveModel().SetFlags(ModelFlag::kUnsaved);
    {
        // The first step only looks at the title and leaves the question open, and the second
        // presses the button with text 239. The fixture's texts read T and their number, hence
        // T252.
        ModalRobot robot({[](Fl_Window& question) { EXPECT_STREQ(question.label(), "T252"); }, Click(LangText(239))});
        EXPECT_FALSE(PrepareExit());
        EXPECT_TRUE(robot.Done());
    }
    // A project file in a folder that does not exist cannot be saved.
    SetProjectPath((MakeTestFolder("nosave") / "missing" / "p.kve").string());
    {
        ModalRobot robot({Click(LangText(240))});
        EXPECT_FALSE(PrepareExit());
    }
    // A refused exit must leave everything usable: the send thread still runs and the changes
    // still count as unsaved.
    EXPECT_TRUE(SendRequestThreadRuns());
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
}

TEST_F(MainWindowTest, QuittingWithoutSavingEndsTheProcessWithZero)
{
    // The threadsafe style starts the test program again for the child process instead of only
    // forking it, which matters because a send thread may be running. The child goes through SetUp
    // of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // cb_quit has to end the process itself with code 0. If it returned, the exit with 3 after it
    // would make the test fail.
    EXPECT_EXIT(
        {
            Build().show();
            LiveModel().SetFlags(ModelFlag::kUnsaved);
            ModalRobot robot({Click(LangText(241))});
            MainWindowCommands::cb_quit(nullptr, nullptr);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, AnOrderlyExitStoresTheLayoutRemovesLogsAndTrashAndJoinsTheThread)
{
    RecordingUi ui;  // its screen lets the stored places be read back
    Settings().saveFormSizes = true;
    TemplatesIni().Read();
    MainWindow& window = Build();
    window.show();
    Pump();
    const std::filesystem::path trash = std::filesystem::path(TemplatesIni().TemplatesFolder()) / "Trash";
    std::filesystem::create_directories(trash / "old");
    const std::filesystem::path logs = ProgramDataFolder();
    std::filesystem::create_directories(logs);
    for (const char* name : {"log_error.txt", "log_warn.txt", "log_info.txt"})
        std::ofstream((logs / name).string()) << "line\n";
    // The two windows get four different numbers, so a swapped coordinate or a swapped window
    // would show up in the stored file.
    window.busMonitor->FilterWindow()->position(123, 234);
    window.busMonitor->SearchWindow()->position(345, 456);

    ASSERT_TRUE(PrepareExit());

    // A fresh object reads the file back, so the checks prove what was written and not what
    // Settings() still holds in memory.
    SettingsIniFile stored;
    stored.Read();
    // This is the module area's rectangle, the same 302, 30, 720, 694 that the narrow layout gives
    // it.
    EXPECT_EQ(stored.centralWorkingArea, (WindowGeometry{0, 0, 302, 30, 720, 694, 0}));
    EXPECT_EQ(stored.mainWindow.hidden, 0);
    EXPECT_EQ(stored.mainWindow.width, 1240);
    EXPECT_EQ(stored.mainWindow.height, 924);
    EXPECT_EQ(stored.busMonitorFilter.x, 123);
    EXPECT_EQ(stored.busMonitorFilter.y, 234);
    EXPECT_EQ(stored.busMonitorSearch.x, 345);
    EXPECT_EQ(stored.busMonitorSearch.y, 456);
    // The folder has to go together with the subfolder old inside it.
    EXPECT_FALSE(std::filesystem::exists(trash));
    for (const char* name : {"log_error.txt", "log_warn.txt", "log_info.txt"})
        EXPECT_FALSE(std::filesystem::exists(logs / name)) << name;
    EXPECT_FALSE(SendRequestThreadRuns());
}

TEST_F(MainWindowTest, TheTreeFollowsItsSplitterAndTheNextStartKeepsItsWidth)
{
    RecordingUi ui;
    Settings().saveFormSizes = true;
    TemplatesIni().Read();
    MainWindow& window = Build();
    window.show();
    Pump();
    const int before = window.projectTree->w();
    // The gap is 2 pixels wide and begins where the left group ends, so adding 1 hits its second
    // pixel.
    const int edge = window.leftGroup->x() + window.leftGroup->w() + 1;   // between the tree and the module area
    const int y = window.moduleTabs->y() + 200;
    Mouse(&window, FL_MOVE, edge, y);
    Mouse(&window, FL_PUSH, edge, y);
    Mouse(&window, FL_DRAG, edge + 60, y);
    // The second drag counts from the push and not from the first drag: the tree ends 150 wider,
    // not 210.
    Mouse(&window, FL_DRAG, edge + 150, y);
    Mouse(&window, FL_RELEASE, edge + 150, y);
    EXPECT_EQ(window.projectTree->w(), before + 150);
    EXPECT_EQ(window.projectTreeHeader->w(), window.projectTree->w()) << "the header bar heads the whole tree";
    EXPECT_EQ(window.moduleTabs->x(), window.leftGroup->x() + window.leftGroup->w() + 2);

    ASSERT_TRUE(PrepareExit());
    window_->hide();
    SetMainWindowPtr(nullptr);
    window_.reset();
    // The settings are read from the file again, so the width must have been written by
    // PrepareExit and not merely kept in memory.
    Settings().Read();
    MainWindow& again = Build();
    EXPECT_EQ(again.projectTree->w(), before + 150);
    EXPECT_EQ(again.projectTreeHeader->w(), before + 150);
}

TEST_F(MainWindowTest, APostedErrorShowsInTheMessagesTabAtTheNextTick)
{
    MainWindow& window = Build();
    const int before = window.messages->List()->size();
    PostErrorMessageWithText(kSevere, kInternalCategory, 25, "tick check", 0);
    // Posting does not touch the list; the message gets there with the tick, which the test runs
    // by hand.
    RefreshMainWindow();
    EXPECT_GT(window.messages->List()->size(), before);
    bool found = false;
    // Fl_Browser numbers its lines from 1 up to and including size().
    for (int line = 1; line <= window.messages->List()->size(); ++line)
        found = found || std::string(window.messages->List()->text(line)).find("tick check") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(MainWindowTest, AChangedModelShowsTheSegmentCountAndTheMarkAtTheTick)
{
    MainWindow& window = Build();
    window.copy_label("KIV-VEK+ :  P.kve");
    // A first tick settles the fresh window, so what the second one shows comes from the flags set
    // in between.
    RefreshMainWindow();
    LiveModel().SetFlags(ModelFlag::kChanged | ModelFlag::kUnsaved);
    RefreshMainWindow();
    // The model was emptied in SetUp, so both counts are 0.
    EXPECT_EQ(std::string(window.statusOutput1->value()), "0/0 " + LangText(282));
    EXPECT_STREQ(window.label(), "KIV-VEK+ : *P.kve");
    // The tick uses up the changed flag, so the same change is not handled again at the next one.
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kChanged), 0u);
}
