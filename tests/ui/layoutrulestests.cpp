// layoutrulestests.cpp — the layout rules find a label beyond its window's edge, except in a
// scrolled area, which brings it into sight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <FL/Fl_Box.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>

#include "tests/ui/layoutrules.h"
#include "tests/ui/uievents.h"

namespace {

// A labelled box whose text starts 60 pixels below the bottom of a 200 x 100 window.
void AddLowLabel() { new Fl_Box(FL_NO_BOX, 10, 160, 100, 20, "Below"); }

TEST(LayoutRules, ALabelBelowTheWindowsEdgeIsFound)
{
    Fl_Window window(200, 100);
    AddLowLabel();
    window.end();
    window.show();
    Pump(0.01);
    const std::vector<std::string> found = LabelCollisions(window);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("beyond the window"), std::string::npos) << found[0];
}

TEST(LayoutRules, AScrolledAreaMayHoldLabelsBeyondTheWindowsEdge)
{
    Fl_Window window(200, 100);
    auto* scroll = new Fl_Scroll(0, 0, 200, 100);
    AddLowLabel();
    scroll->end();
    window.end();
    window.show();
    Pump(0.01);
    EXPECT_TRUE(LabelCollisions(window).empty());
}

}  // namespace
