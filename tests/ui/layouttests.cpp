// layouttests.cpp — grid placement, the curve button's editing and the value drop-down.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivcurvebutton.h"
#include "kivelements/kivlayout.h"
#include "tests/ui/uievents.h"

namespace {

TEST(Layout, PlacesCellsOnTheGrid)
{
    Fl_Window window(400, 300);
    KIVLayout layout(0, 0, 10, 10);
    auto* a = new Fl_Box(0, 0, 40, 20);
    auto* b = new Fl_Box(0, 0, 60, 30);
    auto* c = new Fl_Box(0, 0, 20, 10);
    auto* d = new Fl_Box(0, 0, 10, 10);
    auto* hidden = new Fl_Box(5, 5, 300, 200);
    layout.end();
    window.end();
    layout.Add(a, 0, 0, 0);
    layout.Add(b, 0, 1, 0);
    layout.Add(c, 1, 0, kAlignRight | kCentreHorizontally);
    layout.Add(d, 1, 1, kFillWidth | kAlignBottom);
    layout.Add(hidden, 2, 2, 0);
    hidden->hide();
    layout.DoLayout();

    EXPECT_EQ(a->x(), 3);
    EXPECT_EQ(a->y(), 3);
    EXPECT_EQ(b->x(), 3 + 40 + 3);
    EXPECT_EQ(b->y(), 3);
    // Row 1 starts below the taller widget of row 0 and the gap.
    EXPECT_EQ(c->y(), 3 + 30 + 7);
    EXPECT_EQ(c->x(), 3 + 40 / 2 - 20 / 2);   // centred in its column
    EXPECT_EQ(d->w(), 60);                    // filled its column
    EXPECT_EQ(d->y(), 40);                    // row 1 is 10 high: bottom = top
    // A hidden widget neither sizes its row and column nor moves.
    EXPECT_EQ(hidden->x(), 5);
    EXPECT_EQ(layout.w(), 3 + 40 + 3 + 60 + 3);
    EXPECT_EQ(layout.h(), 40 + 10 + 3);

    layout.Clear();
    layout.DoLayout();
    EXPECT_EQ(layout.w(), 3);
    EXPECT_EQ(layout.h(), 3);
    Pump(0.01);   // runs the deferred deletions
}

// A widget spanning several columns or rows widens them only when they are too small for it
// together; its cell covers the spanned lines and the gaps between them.
TEST(Layout, SpanningCellsWidenTheLinesTheySpan)
{
    Fl_Window window(400, 300);
    KIVLayout layout(0, 0, 10, 10);
    auto* left = new Fl_Box(0, 0, 40, 20);
    auto* right = new Fl_Box(0, 0, 30, 20);
    auto* wide = new Fl_Box(0, 0, 100, 20);     // columns 0 and 1 of row 1: 40 + 3 + 30 is too narrow
    auto* filler = new Fl_Box(0, 0, 10, 10);    // columns 0 and 1 of row 2, fills its cell
    auto* tall = new Fl_Box(0, 0, 10, 60);      // rows 0 to 2 of column 2: 20 + 7 + 20 + 7 + 10 = 64 suffice
    auto* under = new Fl_Box(0, 0, 10, 10);     // column 2 of row 3, below the tall one
    layout.end();
    window.end();
    layout.Add(left, 0, 0, 0);
    layout.Add(right, 0, 1, 0);
    layout.Add(wide, 1, 0, 0, 1, 2);
    layout.Add(filler, 2, 0, kFillWidth | kFillHeight, 1, 2);
    layout.Add(tall, 0, 2, kFillHeight, 3, 1);
    layout.Add(under, 3, 2, 0);
    layout.DoLayout();

    // The shortfall of 27 pixels is shared: column 0 becomes 53, column 1 44.
    EXPECT_EQ(right->x(), 3 + 53 + 3);
    EXPECT_EQ(wide->x(), 3);
    EXPECT_EQ(wide->w(), 100);
    EXPECT_EQ(filler->w(), 53 + 3 + 44);
    EXPECT_EQ(filler->h(), 10);
    EXPECT_EQ(tall->x(), 3 + 53 + 3 + 44 + 3);
    EXPECT_EQ(tall->h(), 64);          // rows are left as the single cells made them
    EXPECT_EQ(under->y(), 3 + 64 + 7);
    EXPECT_EQ(layout.w(), tall->x() + 10 + 3);
}

// A window with a grid at (x, y) that holds one registered 40 x 20 box.
struct OneBoxLayout {
    OneBoxLayout(int x, int y) : layout(x, y, 10, 10)
    {
        box = new Fl_Box(0, 0, 40, 20);
        layout.end();
        window.end();
        layout.Add(box, 0, 0, 0);
    }
    Fl_Window window{400, 300};
    KIVLayout layout;
    Fl_Box* box = nullptr;
};

// A view may rebuild its panel and close in the same callback: the cleared widgets are deleted
// once, by the deferred deletion.
TEST(Layout, ClearedWidgetsOutliveAGroupClosedBeforeTheirDeletion)
{
    {
        OneBoxLayout grid(0, 0);
        grid.layout.Clear();
        EXPECT_EQ(grid.layout.children(), 0);
    }
    Pump(0.01);
}

TEST(Layout, SizesFromItsOwnCornerAwayFromTheOrigin)
{
    OneBoxLayout grid(100, 50);
    grid.layout.DoLayout();
    EXPECT_EQ(grid.box->x(), 103);
    EXPECT_EQ(grid.box->y(), 53);
    EXPECT_EQ(grid.layout.w(), 46);
    EXPECT_EQ(grid.layout.h(), 26);
}

class CurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        window_ = std::make_unique<Fl_Window>(300, 300);
        // 252 wide inside: 25 steps of 10 pixels; 257 high inside: one pixel per value.
        curve_ = new KIVCurveButton(0, 0, 252, 257);
        window_->end();
        std::array<std::uint8_t, kDimmingCurvePoints> table{};
        curve_->SetCurve(table);
        curve_->pointCount = kDimmingCurvePoints;
        curve_->editable = true;
        curve_->callback([](Fl_Widget* w, void* data) {
            static_cast<std::vector<fl_intptr_t>*>(w->window()->user_data())->push_back(reinterpret_cast<fl_intptr_t>(data));
        });
        window_->user_data(&reports_);
        window_->show();
        Pump();
    }
    std::unique_ptr<Fl_Window> window_;
    KIVCurveButton* curve_ = nullptr;
    std::vector<fl_intptr_t> reports_;
};

TEST_F(CurveTest, ClickSetsThePointUnderTheMouse)
{
    // Point 12 lies at x = 1 + 12 * 10; value 100 at y = 1 + 255 - 100.
    Mouse(window_.get(), FL_PUSH, 121, 156);
    EXPECT_EQ(curve_->points[12], 100);
    EXPECT_EQ(curve_->markedPoint, 12);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], 3172);

    Mouse(window_.get(), FL_DRAG, 0, 0);   // left of the first point, above the area
    EXPECT_EQ(curve_->points[0], 255);
    Mouse(window_.get(), FL_DRAG, 251, 299);   // last point, below the area
    EXPECT_EQ(curve_->points[25], 0);
}

TEST_F(CurveTest, WithoutPointsAClickIsAButtonClick)
{
    curve_->pointCount = 0;
    Mouse(window_.get(), FL_PUSH, 121, 156);
    Mouse(window_.get(), FL_RELEASE, 121, 156);
    EXPECT_EQ(curve_->points[12], 0);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], 0);   // the button's own callback with its unchanged data
}

TEST(IndexChoice, ItemsCarryValues)
{
    KIVIndexChoice choice(100, 0, 100, 20, 0, 90, "Mode");
    EXPECT_EQ(choice.GetSelectedValue(), -1);
    EXPECT_EQ(choice.AddItem(7, "A/B"), 7);
    EXPECT_EQ(choice.size(), 2);   // one item and the end marker: no submenu
    EXPECT_STREQ(choice.menu()[0].label(), "A/B");
    EXPECT_EQ(choice.values.size(), 10u);
    for (int i = 1; i <= 10; ++i)
        choice.AddItem(100 + i, "item " + std::to_string(i));
    EXPECT_EQ(choice.values.size(), 20u);   // the 11th item grew the table
    EXPECT_EQ(choice.SelectValue(107), 1);
    EXPECT_EQ(choice.value(), 7);
    EXPECT_EQ(choice.GetSelectedValue(), 107);
    EXPECT_EQ(choice.SelectValue(999), 0);
    EXPECT_EQ(choice.GetSelectedValue(), 107);

    std::string longText(300, 'x');
    longText[197] = '/';
    choice.AddItem(1, longText);
    EXPECT_EQ(std::string(choice.menu()[11].label()), std::string(197, 'x'));   // never ends in half an escape

    choice.ReserveValues(30);
    EXPECT_EQ(choice.values.size(), 30u);
    EXPECT_EQ(choice.values[7], 107);
}

// Pages of one caption stand side by side in the device view's page choice.
TEST(IndexChoice, ItemsOfTheSameTextStayApart)
{
    KIVIndexChoice choice(100, 0, 100, 20, 0, 90, "Page");
    choice.AddItem(3, "Settings");
    choice.AddItem(7, "Settings");
    ASSERT_EQ(choice.size(), 3);
    EXPECT_STREQ(choice.menu()[1].label(), "Settings");
    choice.value(0);
    EXPECT_EQ(choice.GetSelectedValue(), 3);
    choice.value(1);
    EXPECT_EQ(choice.GetSelectedValue(), 7);
}

}  // namespace
