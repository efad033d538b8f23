// maincommandtests.cpp — the view entries of a real main window: panel toggles, the search-result fold and its mark, the theme entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/dialogframe.h"
#include "kivelements/iconset.h"
#include "kivelements/kivonlinebutton.h"
#include "ui/viewframe/kivtabs.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/uievents.h"
#include "ui/mainwindow.h"
#include "ui/dialogs/searchresults.h"
#include "ui/services/messages.h"
#include "ui/sendrequeststart.h"
#include "ui/toolcommands.h"

namespace {

// Runs the view entries of the menu against a full main window and reads back the widgets they
// change. SetUp builds the window on an emptied live model and registers it with SetMainWindowPtr,
// and TearDown takes the registered pointers back before the window is destroyed. The tests reach
// an entry by its menu path through Pick and read its check mark through Marked.
class MainCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        window = std::make_unique<MainWindow>(0, 0, 1400, 900, "KIV-VEK+ 1.0.33: ");
        SetMainWindowPtr(window.get());
        window->show();
        Pump(0.01);
    }
    void TearDown() override
    {
        StopSendRequestThread();
        SetMainWindowPtr(nullptr);
        SetDialogMainWindow(nullptr);
        window->hide();
        window.reset();
        Pump(0.01);
        ApplyColorTheme(kLightTheme);
        ApplyColorTheme(kLightTheme);
        Settings().theme = kLightTheme;
    }
    // Picks the entry as the user would: the toolkit flips a toggle, then runs the callback.
    void Pick(const char* path)
    {
        // find_item answers null for an unknown path. The assertion then leaves only Pick, so the
        // calling test goes on with its own checks.
        const Fl_Menu_Item* entry = window->menuBar->find_item(path);
        ASSERT_NE(entry, nullptr) << path;
        window->menuBar->picked(entry);
    }
    bool Marked(const char* path) { return window->menuBar->find_item(path)->value() != 0; }

    RecordingUi ui;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainCommands, MessagesEntryTakesThePanelOutAndBringsItBackLast)
{
    KIVTabs& panels = *window->rightTabs;
    ASSERT_EQ(panels.find(window->messages), 0);
    Pick("T1622");
    EXPECT_FALSE(window->messages->visible());
    // Fl_Group::find answers children() for a widget that is not a child, so this proves the panel
    // was taken out and not merely hidden.
    EXPECT_EQ(panels.find(window->messages), panels.children());
    Pick("T1622");
    EXPECT_EQ(panels.find(window->messages), panels.children() - 1);
    EXPECT_TRUE(window->messages->visible());
}

TEST_F(MainCommands, SearchResultsFoldTo35AndComeBack)
{
    const int height = window->searchPanel->h();
    // The bottom edge is noted before the fold because it has to stay put: the panel's top moves
    // down and the module area grows to meet it.
    const int bottom = window->searchPanel->y() + height;
    Pick("T1625");
    EXPECT_EQ(window->searchPanel->h(), 35);
    EXPECT_EQ(window->searchPanel->y() + 35, bottom);
    EXPECT_EQ(window->moduleTabs->y() + window->moduleTabs->h(), window->searchPanel->y());
    Pick("T1625");
    // Unfolding gives back the old height, but at least 67 pixels.
    EXPECT_EQ(window->searchPanel->h(), std::max(height, 67));

    MainWindowCommands::cb_searchResultsVisible(false);
    EXPECT_FALSE(Marked("T1625"));
    MainWindowCommands::cb_searchResultsVisible(true);
    EXPECT_TRUE(Marked("T1625"));
}

TEST_F(MainCommands, DarkThemeEntryStoresTheThemeAndSwapsTheOfflinePicture)
{
    ASSERT_EQ(window->onlineButton->image(), GetThemedIcon(kIconOffline));
    Pick("T1628");
    EXPECT_EQ(LightThemeFlag, kDarkTheme);
    EXPECT_EQ(Settings().theme, kDarkTheme);
    // The expected picture is asked for again because GetThemedIcon goes by the theme in force at
    // the call.
    EXPECT_EQ(window->onlineButton->image(), GetThemedIcon(kIconOffline));
}

}  // namespace
