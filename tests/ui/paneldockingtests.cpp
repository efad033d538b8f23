// paneldockingtests.cpp — panels of the main window taken out into windows of their own and docked
// back: the panel area is drawn again whole, holds no header of a panel it lost, and the View
// menu's marks say which panels are shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "common/languagetext.h"
#include "kivelements/colortheme.h"
#include "ui/viewframe/dragtabs.h"
#include "ui/viewframe/kivtabs.h"
#include "ui/viewframe/tabwindow.h"
#include "tests/support/recordingui.h"
#include "tests/ui/shippedmainwindow.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/mainwindow.h"
#include "ui/services/messages.h"

namespace {

constexpr int kMessagesEntry = 1622;
constexpr int kTemplatesEntry = 1623;
constexpr int kBusMonitorEntry = 1624;

// The panels' titles.
std::string MessagesTitle() { return LangText(1718); }
std::string TemplatesTitle() { return LangText(1724); }
std::string MonitorTitle() { return LangText(0); }

class PanelDockingOnScreen : public ::testing::Test {
protected:
    // The shipped texts: a panel finds its View entry by its title behind "View/Panels/".
    void SetUp() override { ASSERT_TRUE(window_.Open("ENG", kLightTheme)); }
    void TearDown() override { window_.Close(); }

    KIVTabs& Panels() { return *window_->rightTabs; }
    Fl_Widget& MessagesPanel() { return *window_->messages; }

    bool Marked(int entry) const
    {
        const Fl_Menu_Item* item = window_->menuBar->find_item(LangText(entry).c_str());
        return item != nullptr && item->value() != 0;
    }
    // The View menu entry picked as the user picks it: its mark flips, then its command runs.
    void Pick(int entry)
    {
        const Fl_Menu_Item* item = window_->menuBar->find_item(LangText(entry).c_str());
        ASSERT_NE(item, nullptr);
        window_->menuBar->picked(item);
    }
    // The panel dragged out of the panel area and dropped right of the main window.
    TabWindow* Detach(Fl_Widget& panel)
    {
        Fl_Drag_Tabs::_dragged_widget = &panel;
        Panels().DropOutside(window_->x_root() + window_->w() + 20, 100);
        return dynamic_cast<TabWindow*>(panel.parent());
    }
    // After the next drawing the panel area on the screen shows what a drawing of the whole
    // window shows: nothing of what stood there before is left.
    bool PanelAreaDrawnAgainWhole()
    {
        Fl::flush();
        const KIVTabs& area = Panels();
        window_->make_current();
        std::vector<unsigned char> shown(static_cast<std::size_t>(area.w() * area.h() * 3));
        fl_read_image(shown.data(), area.x(), area.y(), area.w(), area.h());
        return shown == WindowPixels(*window_, area.x(), area.y(), area.w(), area.h());
    }
    // The headers of the panel area, top down: the labels of its children after a drawing.
    std::vector<std::string> Headers()
    {
        Pump(0.05);
        std::vector<std::string> labels;
        int bottom = Panels().y();
        for (int i = 0; i < Panels().children(); ++i) {
            const Fl_Widget* panel = Panels().child(i);
            EXPECT_GT(panel->y(), bottom) << "each panel lies below the one before, under its own header";
            bottom = panel->y() + panel->h();
            labels.emplace_back(panel->label() ? panel->label() : "");
        }
        EXPECT_EQ(bottom, Panels().y() + Panels().h()) << "the panels fill the area to its bottom";
        return labels;
    }

    ShippedMainWindow window_;
    RecordingUi ui_;
};

}  // namespace

TEST_F(PanelDockingOnScreen, ADetachedPanelLeavesNoHeaderBehindAndDocksBackUnderItsName)
{
    ASSERT_EQ(Headers(), (std::vector<std::string>{MessagesTitle(), TemplatesTitle(), MonitorTitle()}));
    TabWindow* detached = Detach(MessagesPanel());
    ASSERT_NE(detached, nullptr);
    EXPECT_TRUE(PanelAreaDrawnAgainWhole());
    EXPECT_EQ(Headers(), (std::vector<std::string>{TemplatesTitle(), MonitorTitle()}));
    EXPECT_TRUE(Marked(kMessagesEntry)) << "a detached panel is still shown";

    const int left = window_->x_root() + Panels().x() + 50;
    const int top = window_->y_root() + Panels().y() + 20;
    ASSERT_TRUE(Panels().DockWindow(detached, left, top));
    EXPECT_EQ(Headers(), (std::vector<std::string>{TemplatesTitle(), MonitorTitle(), MessagesTitle()}));
    EXPECT_TRUE(Marked(kMessagesEntry));
}

// The marks follow the panels whichever way they go: closed in their own window, taken out and
// put back through the menu, detached and then unmarked.
TEST_F(PanelDockingOnScreen, TheViewMarksFollowThePanels)
{
    TabWindow* detached = Detach(MessagesPanel());
    ASSERT_NE(detached, nullptr);
    detached->do_callback();   // its close box
    EXPECT_FALSE(Marked(kMessagesEntry));
    EXPECT_FALSE(MessagesPanel().visible());

    Fl_Widget_Tracker closedWindow(detached);
    Pick(kMessagesEntry);
    EXPECT_TRUE(Marked(kMessagesEntry));
    EXPECT_EQ(MessagesPanel().parent(), &Panels());
    Pump(0.01);
    EXPECT_TRUE(closedWindow.deleted()) << "the emptied window does not linger hidden";
    EXPECT_EQ(Headers(), (std::vector<std::string>{TemplatesTitle(), MonitorTitle(), MessagesTitle()}));

    Pick(kTemplatesEntry);
    EXPECT_FALSE(Marked(kTemplatesEntry));
    EXPECT_EQ(Headers(), (std::vector<std::string>{MonitorTitle(), MessagesTitle()}));

    // A panel unmarked while it is detached goes with its window.
    TabWindow* monitorWindow = Detach(*window_->busMonitor);
    ASSERT_NE(monitorWindow, nullptr);
    EXPECT_TRUE(Marked(kBusMonitorEntry));
    Fl_Widget_Tracker monitorTracker(monitorWindow);
    Pick(kBusMonitorEntry);
    EXPECT_FALSE(Marked(kBusMonitorEntry));
    Pump(0.01);
    EXPECT_TRUE(monitorTracker.deleted());
    EXPECT_EQ(Headers(), (std::vector<std::string>{MessagesTitle()}));
    Pick(kBusMonitorEntry);
    EXPECT_TRUE(Marked(kBusMonitorEntry));
    EXPECT_EQ(Headers(), (std::vector<std::string>{MessagesTitle(), MonitorTitle()}));
}
