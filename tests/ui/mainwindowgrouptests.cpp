// mainwindowgrouptests.cpp — border drags with their minimum sizes and the laptop zoom of the main window's body.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "common/settingsinifile.h"
#include "kivelements/colortheme.h"
#include "kivelements/mainwindowgroup.h"
#include "tests/ui/uievents.h"

namespace {

struct Rect {
    int x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
};

Rect Of(const Fl_Widget& w) { return {w.x(), w.y(), w.w(), w.h()}; }

// The body as the main window lays it out: tree column, module area over the search panel,
// right-hand panels; 2-pixel gaps between the columns.
class Body : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        window_ = std::make_unique<Fl_Window>(1200, 800);
        body_ = new MainWindowGroup(0, 30, 1200, 770);
        tree_ = new Fl_Box(2, 30, 298, 770);
        modules_ = new Fl_Group(302, 30, 598, 500);
        modules_->end();
        search_ = new Fl_Box(302, 530, 598, 270);
        panels_ = new Fl_Group(902, 30, 296, 770);
        panels_->end();
        body_->end();
        window_->end();
        window_->show();
        Pump();
    }
    void TearDown() override
    {
        Settings().laptopModeActive = false;
        Settings().laptopModeStrength = 66;
        Settings().laptopModeHotkey = 0x80000;
    }
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        Mouse(window_.get(), FL_PUSH, fromX, fromY);
        Mouse(window_.get(), FL_DRAG, toX, toY);
        Mouse(window_.get(), FL_RELEASE, toX, toY);
    }
    void MoveWithState(int x, int y, int state)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_x_root = window_->x() + x;
        Fl::e_y_root = window_->y() + y;
        Fl::e_state = state;
        Fl::handle(FL_MOVE, window_.get());
    }

    std::unique_ptr<Fl_Window> window_;
    MainWindowGroup* body_ = nullptr;
    Fl_Box* tree_ = nullptr;
    Fl_Group* modules_ = nullptr;
    Fl_Box* search_ = nullptr;
    Fl_Group* panels_ = nullptr;
};

}  // namespace

TEST_F(Body, TreeColumnBelowTwoHundredPixelsIsRestored)
{
    Drag(301, 100, 200, 100);     // would leave the tree column 197 wide
    EXPECT_EQ(Of(*tree_), (Rect{2, 30, 298, 770}));
    EXPECT_EQ(Of(*modules_), (Rect{302, 30, 598, 500}));
    EXPECT_EQ(Of(*search_), (Rect{302, 530, 598, 270}));

    Drag(301, 100, 251, 100);
    EXPECT_EQ(Of(*tree_), (Rect{2, 30, 248, 770}));
    EXPECT_EQ(Of(*modules_), (Rect{252, 30, 648, 500}));
    EXPECT_EQ(Of(*search_), (Rect{252, 530, 648, 270}));
}

TEST_F(Body, SearchPanelStopsAtSixtySevenPixelsTheOthersAtOneHundredFifty)
{
    Drag(600, 530, 600, 733);   // search panel exactly 67 high
    EXPECT_EQ(search_->h(), 67);
    EXPECT_EQ(modules_->h(), 703);
    Drag(600, 733, 600, 734);   // one more would leave 66
    EXPECT_EQ(search_->h(), 67);

    Drag(600, 733, 600, 179);   // the module area would become 149 high
    EXPECT_EQ(modules_->h(), 703);
    Drag(600, 733, 600, 180);
    EXPECT_EQ(modules_->h(), 150);
    EXPECT_EQ(search_->h(), 620);
}

TEST_F(Body, LaptopZoomGivesTheHoveredColumnItsStrengthWhileTheKeyIsHeld)
{
    Settings().laptopModeActive = true;
    Settings().laptopModeStrength = 60;
    Settings().laptopModeHotkey = FL_ALT;
    MoveWithState(1000, 300, 0);
    EXPECT_EQ(panels_->w(), 296) << "key not held";

    MoveWithState(1000, 300, FL_ALT);
    EXPECT_EQ(Of(*tree_), (Rect{2, 30, 238, 770}));
    EXPECT_EQ(Of(*modules_), (Rect{242, 30, 238, 500}));
    EXPECT_EQ(Of(*search_), (Rect{242, 530, 238, 270}));
    EXPECT_EQ(Of(*panels_), (Rect{482, 30, 718, 770}));

    MoveWithState(300, 300, FL_ALT);   // now over the module area: it and the search panel widen
    EXPECT_EQ(Of(*tree_), (Rect{2, 30, 238, 770}));
    EXPECT_EQ(Of(*modules_), (Rect{242, 30, 718, 500}));
    EXPECT_EQ(Of(*search_), (Rect{242, 530, 718, 270}));
    EXPECT_EQ(Of(*panels_), (Rect{962, 30, 238, 770}));
}
