// viewcommandtests.cpp — help by the view under the focus, panel toggles and marks, the search-result fold, theme and language switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "kivelements/colortheme.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/tabwindow.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/fakeview.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/kit/helpwindow.h"
#include "ui/viewframe/viewhelp.h"
#include "ui/dialogs/searchresults.h"
#include "ui/viewcommands.h"

namespace {

// The View/Panels entries' commands in the fixture's menu; the tests never run them.
void ToggleMessages(Fl_Widget*, void*) {}
// The address of each of these functions is what matters: SyncPanelMark finds a menu entry by its
// command, so the functions must stay distinct even though their bodies are empty.
void ToggleMonitor(Fl_Widget*, void*) {}
// SetUp adds no entry for this one, so it serves as a command the menu does not hold.
void ToggleTemplates(Fl_Widget*, void*) {}

// A main window with a module area, an input standing for the tree and a right-hand panel area
// holding three panels.
class MainWindowParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        RegisterFakeViews();
        // The live model is shared by the whole process. Each test starts from an empty one with
        // modules 12 and 13 in segment 5, the segment Open passes on.
        LiveModel().Clear();
        LiveModel().CreateSegment(5, 20);
        for (int id : {12, 13})
            AddKnownModule(LiveModel(), 5, id, 1, 0x160901);
        window = std::make_unique<Fl_Window>(0, 0, 1000, 700);
        // The window is the current FLTK group from its construction until its end(), so the menu,
        // the input and both tab areas become its children without an add() and are deleted with
        // it.
        menu = new Fl_Menu_Bar(0, 0, 1000, 25);
        // Both entries start marked, matching the panels that are in place from the start.
        menu->add("T1615Messages", 0, ToggleMessages, nullptr, FL_MENU_TOGGLE | FL_MENU_VALUE);
        menu->add("T1615Monitor", 0, ToggleMonitor, nullptr, FL_MENU_TOGGLE | FL_MENU_VALUE);
        tree = new Fl_Input(0, 30, 100, 25);
        area = new KIVTabs(110, 30, 600, 600, 0, 0);
        // Without this end() the area would stay the current group and the panel tabs would be
        // built inside it.
        area->end();
        panels = new KIVTabs(720, 30, 270, 600, -1, 1);
        for (const char* name : {"Messages", "Templates", "Monitor"}) {
            auto* panel = new Fl_Group(720, 60, 270, 570);
            panel->copy_label(name);
            // Makes the panel tabs current again, so the next panel becomes a sibling and not a
            // child of this one.
            panel->end();
        }
        panels->end();
        window->end();
        window->show();
        SetModuleArea(area);
        Pump(0.01);
    }
    void TearDown() override
    {
        CloseHelpWindow();
        // Must come before the window is reset, which deletes the area this pointer refers to.
        SetModuleArea(nullptr);
        window.reset();
        Pump(0.01);
        // The pool outlives the fixture, and Open reads its front entry, so no entry may carry
        // over to the next test.
        ViewPool().clear();
        LiveModel().Clear();
        // A test may have switched to the dark theme. The theme is applied twice here, as StartUi
        // does.
        ApplyColorTheme(kLightTheme);
        ApplyColorTheme(kLightTheme);
    }
    FakeView* Open(int module, int kind)
    {
        // Segment 5 is fixed, so the module has to be one that SetUp added. The view just opened
        // is expected at the front of the pool, and the cast is unchecked: it relies on
        // RegisterFakeViews having run.
        OpenAllocPoolGroup(5, module, kind, 0, 0, nullptr, 0);
        return static_cast<FakeView*>(ViewPool().front().view);
    }
    Fl_Widget* Panel(const char* name)
    {
        // Goes by the current label and only through the panel area's children, so a renamed panel
        // is found under its new name and one that was taken out gives null.
        for (int i = 0; i < panels->children(); ++i)
            if (std::string(panels->child(i)->label()) == name)
                return panels->child(i);
        return nullptr;
    }
    // The path must be one that SetUp added: find_item gives null for an unknown one, and the
    // result is dereferenced at once.
    bool Marked(const char* path) { return menu->find_item(path)->value() != 0; }

    RecordingUi ui;
    std::unique_ptr<Fl_Window> window;
    Fl_Menu_Bar* menu = nullptr;
    Fl_Input* tree = nullptr;
    KIVTabs* area = nullptr;
    KIVTabs* panels = nullptr;
};

TEST(HelpPages, EveryViewKindHasItsPage)
{
    // Kinds may share a page, as 4 and 5 do, and a kind without one, such as 21 or -1, gives an
    // empty name.
    const std::pair<int, const char*> cases[] = {
        {0, "Schnittstellen_Ueberblick.htm"}, {1, "Fenstger_Ueberblick.htm"}, {3, "Tastentabellen.htm"}, {4, "Variablen.htm"},
        {5, "Variablen.htm"}, {11, "P_Port.htm"}, {13, "WKxB.htm"}, {20, "Betriebsmeldungen.htm"}, {21, ""},
        {-1, ""},
    };
    for (auto [kind, page] : cases)
        EXPECT_EQ(HelpPageOfViewKind(kind), page) << kind;
}

TEST_F(MainWindowParts, HelpOpensThePageOfTheViewUnderTheFocus)
{
    // Asks for the help view anew on each call, since ShowHelp may have changed it in between.
    // With no help view the path is empty.
    const auto shown = [] { return std::filesystem::path(ShownHelpView() ? ShownHelpView()->filename() : ""); };
    const auto page = [&] { return shown().filename().string(); };

    // No view open, focus in a panel: the help starts without a page.
    ShowHelp(FindHelpView(panels->child(0), window.get(), area));
    EXPECT_EQ(page(), "index.htm");
    // The start page lies two levels below the help directory, hence the two steps up.
    EXPECT_EQ(shown().parent_path().parent_path().filename(), "help");

    FakeView* keys = Open(12, 3);
    ShowHelp(FindHelpView(keys, window.get(), area));
    EXPECT_EQ(page(), "Tastentabellen.htm");

    Open(13, 7);   // the threshold view becomes the current tab of the current module
    // The tree is not inside a view, so the search falls back on the area's current tab, the view
    // of kind 7.
    ShowHelp(FindHelpView(tree, window.get(), area));
    EXPECT_EQ(page(), "Schwellwerte.htm");

    // A view in a window of its own decides for itself.
    Fl_Window detached(50, 50, 400, 200);
    // Built while the detached window is the current group, so it becomes that window's child. Its
    // kind 5 must win over the kind 7 view still current in the area.
    auto* old = new FakeView(5);
    detached.end();
    ShowHelp(FindHelpView(old, window.get(), area));
    EXPECT_EQ(page(), "Variablen.htm");
    // With no focus at all there is no fallback: the area still has a current view, yet none is
    // returned.
    EXPECT_EQ(FindHelpView(nullptr, window.get(), area), nullptr);
}

TEST_F(MainWindowParts, UnmarkingTakesThePanelOutAndMarkingAppendsItLast)
{
    // Keep the pointer: once taken out, the panel has no parent and Panel() no longer finds it. It
    // starts as the first child and ends as the last.
    Fl_Widget* messages = Panel("Messages");
    TogglePanel(*messages, false, *panels);
    EXPECT_FALSE(messages->visible());
    EXPECT_EQ(messages->parent(), nullptr);
    EXPECT_EQ(panels->children(), 2);
    TogglePanel(*messages, true, *panels);
    EXPECT_EQ(panels->child(panels->children() - 1), messages);
    EXPECT_TRUE(messages->visible());
}

TEST_F(MainWindowParts, ClosingADetachedPanelWindowClearsItsMark)
{
    Fl_Widget* monitor = Panel("Monitor");
    auto* detached = new TabWindow(600, 100, 300, 400, "Monitor", 1);
    // A widget has one parent in FLTK, so adding the panel here also takes it out of the panel
    // area.
    detached->add(monitor);
    detached->end();
    detached->show();
    monitor->label("renamed while detached");
    Pump(0.01);
    ASSERT_TRUE(Marked("T1615Monitor"));
    SyncPanelMark(*detached, ToggleMonitor, *menu);   // the close box runs the window's callback
    EXPECT_FALSE(detached->visible());
    EXPECT_FALSE(monitor->visible());
    EXPECT_STREQ(monitor->label(), "Monitor") << "the panel keeps the window's title";
    EXPECT_FALSE(Marked("T1615Monitor"));

    // The entry is found by its command, whatever the titles: a command the menu does not hold,
    // or none (the panel area itself), changes no mark.
    Panel("Messages")->hide();
    SyncPanelMark(*Panel("Messages"), ToggleTemplates, *menu);
    SyncPanelMark(*Panel("Messages"), nullptr, *menu);
    // The messages panel is hidden by now, so a lookup by its title would have cleared this mark.
    EXPECT_TRUE(Marked("T1615Messages"));
    Panel("Messages")->label("T1615Monitor");
    SyncPanelMark(*Panel("T1615Monitor"), ToggleMessages, *menu);
    EXPECT_FALSE(Marked("T1615Messages")) << "the messages' entry follows the messages, not a title";
    // The old label has to return, because the next line looks the panel up by it.
    Panel("T1615Monitor")->label("Messages");
    Panel("Messages")->show();

    // Marking brings the panel back into the panel area; the emptied window goes.
    Fl_Widget_Tracker emptied(detached);
    TogglePanel(*monitor, true, *panels);
    EXPECT_EQ(monitor->parent(), panels);
    // The window is deleted only when the event loop turns. The tracker is asked afterwards
    // because the plain pointer may dangle by then.
    Pump(0.01);
    EXPECT_TRUE(emptied.deleted());
}

TEST(SearchResultFold, CollapsesOnceAndReturnsAtLeast67High)
{
    // Holds the height from before the collapse, and 0 means not collapsed. Collapsing at 200
    // stores 200 and sets 35; a second collapse at 35 must not overwrite the 200, or the opening
    // that follows would restore 35.
    int memory = 0;
    std::vector<int> heights;
    const auto set = [&](int h) { heights.push_back(h); };
    FoldSearchResults(true, memory, 200, set);
    EXPECT_TRUE(heights.empty()) << "never collapsed: nothing to restore";
    FoldSearchResults(false, memory, 200, set);
    FoldSearchResults(false, memory, 35, set);
    EXPECT_EQ(heights, std::vector<int>{35});
    EXPECT_EQ(memory, 200);
    FoldSearchResults(true, memory, 35, set);
    EXPECT_EQ(heights.back(), 200);
    EXPECT_EQ(memory, 0);
    // Collapsing at 40 remembers 40, which is below the minimum, so the opening gives 67.
    FoldSearchResults(false, memory, 40, set);
    FoldSearchResults(true, memory, 35, set);
    EXPECT_EQ(heights.back(), 67);
}

TEST_F(MainWindowParts, ThemeSwitchSwapsOnlyTheOfflinePictureAndKeepsEditedViews)
{
    auto* offline = new KIVOnlineButton(0, 660, 40, 30);
    auto* online = new KIVOnlineButton(50, 660, 40, 30);
    // The window's end() has already run, so the buttons need an explicit add() to belong to it.
    window->add(offline);
    window->add(online);
    offline->image(GetThemedIcon(kIconOffline));
    Fl_Image* onlinePicture = GetThemedIcon(kIconOpenFolder);   // any picture but the offline one
    online->image(onlinePicture);
    FakeView* plain = Open(12, 7);
    FakeView* edited = Open(13, 8);
    edited->SetChanged(true);
    // Opening a view may load it already, so the counts are taken here and only their change is
    // compared.
    const int plainLoads = plain->loads;
    const int editedLoads = edited->loads;

    SwitchTheme(kDarkTheme, {nullptr, nullptr, {}, offline, area});
    EXPECT_EQ(LightThemeFlag, kDarkTheme);
    EXPECT_EQ(Settings().theme, kDarkTheme);
    // The icon is fetched again after the switch, so this compares with the picture of the new
    // theme.
    EXPECT_EQ(offline->image(), GetThemedIcon(kIconOffline));
    EXPECT_EQ(online->image(), onlinePicture);
    EXPECT_GT(plain->loads, plainLoads);
    // A reload would overwrite what the user has typed, so a view with changes is passed over and
    // stays marked as changed.
    EXPECT_EQ(edited->loads, editedLoads);
    EXPECT_TRUE(edited->changed);
    EXPECT_EQ(GetModuleFlags(LiveModel(), 5, 12, ModuleFlag::kNewData), 0u) << "new-data marks cleared again";

    // The theme already active runs every step again.
    Settings().theme = 7;
    // The 7 put into the settings shows that the steps run: a switch that returned early for an
    // unchanged theme would leave it there.
    SwitchTheme(kDarkTheme, {nullptr, nullptr, {}, offline, area});
    EXPECT_EQ(Settings().theme, kDarkTheme);
}

TEST_F(MainWindowParts, LanguageSwitchStoresTheCodeAndSaysSo)
{
    std::string shown;
    {
        // The robot must exist before SwitchLanguage, which opens the message box. Its first step
        // reads the text while the box is open, its second closes it.
        ModalRobot robot({[&](Fl_Window& box) {
                              for (int i = 0; i < box.children(); ++i)
                                  if (box.child(i)->label() && std::string(box.child(i)->label()).starts_with("T"))
                                      shown = box.child(i)->label();
                          },
                          Click("OK")});
        SwitchLanguage("ENG");
    }
    EXPECT_EQ(shown, "T1726");
    EXPECT_EQ(Settings().language, "ENG");
    // The settings outlive the fixture and TearDown leaves the language alone, so it is set back
    // here.
    Settings().language = "GER";
}

}  // namespace
