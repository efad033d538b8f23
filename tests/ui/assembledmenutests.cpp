// assembledmenutests.cpp — every built main-menu entry, picked in the window main starts, shows what its label promises.
#include <gtest/gtest.h>

// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include <string>
#include <utility>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "ui/viewframe/dragtabs.h"
#include "ui/viewframe/kivtabs.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/menulabels.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/services/messages.h"
#include "ui/uitexts.h"
#include "ui/dialogs/searchresults.h"

namespace {

class AssembledMenu : public AssembledProgram, public ::testing::WithParamInterface<const char*> {};

// Picks the entry and closes the one modal dialog it opens with its close box; the dialog's
// title comes back, empty when none opened.
std::string DialogTitleOfPick(AssembledProgram& program, int entry, void (AssembledProgram::*pick)(int))
{
    std::string title;
    bool opened = false;
    ModalRobot robot({[&](Fl_Window& dialog) {
        opened = true;
        title = dialog.label() != nullptr ? dialog.label() : "";
        dialog.do_callback();
    }});
    (program.*pick)(entry);
    for (int turns = 0; turns < 40 && !robot.Done(); ++turns)
        Pump(0.05);
    EXPECT_TRUE(opened) << "no dialog after " << LangText(entry);
    return title;
}

}  // namespace

TEST_P(AssembledMenu, EachDialogEntryOpensItsDialog)
{
    Start({"--no-start-dialog"}, GetParam());
    struct Case {
        int entry;   // the menu entry's label text
        int title;   // the title text of the dialog it opens
    };
    const Case cases[] = {
        {1579, 628},   // new project: the project properties
        {1580, 617},   // open: the project chooser
        {1581, 628},   // project properties
        {1582, 2139},  // save an unnamed project: the save chooser
        {1583, 2139},  // save as
        {1584, 616},   // CSV export
        {1585, 2140},  // dBase export
        {1586, 622},   // XML export
        {1593, 245},   // copy without a module view: the information box
        {1594, 245},   // cut
        {1595, 245},   // paste
        {1607, 1781},  // add a segment
        {1626, 1745},  // program settings
        {1644, 1650},  // feedback
        {1645, 1649},  // about
        {1632, 245},   // a language: the notice that it applies at the next start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LangText(c.entry));
        EXPECT_EQ(DialogTitleOfPick(*this, c.entry, &AssembledMenu::PickMenu), LangText(c.title));
        EXPECT_TRUE(window->shown()) << "the main window stays";
    }
}

TEST_P(AssembledMenu, ConnectAndSearchShowTheirWindowAndPanel)
{
    Start({"--no-start-dialog"}, GetParam());
    PickMenu(1592);
    EXPECT_TRUE(window->searchPanel->visible());

    PickMenu(1599);
    Pump(0.1);
    Connect* dialog = ConnectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->shown());
    // The dialog is made once per run; this process keeps the first test's.
    EXPECT_TRUE(dialog->modal());
    dialog->hide();
    Pump(0.05);
}

TEST_P(AssembledMenu, ViewTogglesTakePanelsOutAndBackWithTheirMarks)
{
    Start({"--no-start-dialog"}, GetParam());
    struct Case {
        int entry;
        Fl_Widget* panel;
    };
    const Case cases[] = {{1622, window->messages}, {1623, window->templateTree}, {1624, window->busMonitor}};
    const auto marked = [&](int entry) { return window->menuBar->menu()[FindMenuIndex(*window->menuBar, LangText(entry))].value() != 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(LangText(c.entry));
        ASSERT_EQ(c.panel->parent(), window->rightTabs);
        ASSERT_TRUE(marked(c.entry));
        PickMenu(c.entry);
        Pump(0.02);
        EXPECT_NE(c.panel->parent(), window->rightTabs);
        EXPECT_FALSE(marked(c.entry));
        PickMenu(c.entry);
        Pump(0.02);
        EXPECT_EQ(c.panel->parent(), window->rightTabs);
        EXPECT_TRUE(marked(c.entry));
    }
}

// A detached panel's window that closes clears the mark of its panel's own entry, whatever the
// window's title: the entry is found by its command, so a title no label matches (a text that
// changed or came out blank) leaves no mark behind.
TEST_P(AssembledMenu, ClosingADetachedPanelClearsItsOwnMarkWhateverItsTitle)
{
    Start({"--no-start-dialog"}, GetParam());
    const auto marked = [&](int entry) { return window->menuBar->menu()[FindMenuIndex(*window->menuBar, LangText(entry))].value() != 0; };
    BusMonitor& monitor = *window->busMonitor;
    Fl_Drag_Tabs::_dragged_widget = &monitor;
    window->rightTabs->DropOutside(window->x_root() + window->w() + 20, 100);
    Pump(0.02);
    Fl_Window* detached = monitor.window();
    ASSERT_NE(detached, window);
    ASSERT_TRUE(marked(Text::kViewPanelsBusMonitor));

    detached->copy_label("Monitor 2");
    detached->do_callback();   // its close box
    Pump(0.02);
    EXPECT_FALSE(monitor.visible());
    EXPECT_FALSE(marked(Text::kViewPanelsBusMonitor));
    EXPECT_TRUE(marked(Text::kViewPanelsMessages)) << "the other panels keep their marks";

    PickMenu(Text::kViewPanelsBusMonitor);
    Pump(0.02);
    EXPECT_EQ(monitor.parent(), window->rightTabs);
    EXPECT_TRUE(marked(Text::kViewPanelsBusMonitor));
}

TEST_P(AssembledMenu, ThemeEntriesSwitchAndStoreTheTheme)
{
    Start({"--no-start-dialog"}, GetParam());
    for (const auto& [entry, theme] : {std::pair{1627, 1}, std::pair{1628, 0}}) {
        SCOPED_TRACE(LangText(entry));
        PickMenu(entry);
        EXPECT_EQ(Settings().theme, theme);
    }
}

TEST_P(AssembledMenu, QuitWithChangesAsksAndEscapeKeepsTheProgram)
{
    Start({"--no-start-dialog"}, GetParam());
    LiveModel().SetFlags(ModelFlag::kUnsaved);
    std::string question;
    {
        ModalRobot robot({[&](Fl_Window& dialog) {
                              question = dialog.label() != nullptr ? dialog.label() : "";
                          },
                          Click(LangText(239))});
        PickMenu(1589);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_FALSE(question.empty()) << "quitting with changes asks first";
    EXPECT_TRUE(window->shown());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AssembledMenu, ::testing::Values("ENG", "GER"));
