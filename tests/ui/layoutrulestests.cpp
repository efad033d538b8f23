// layoutrulestests.cpp — the layout rules find a label beyond its window's edge, except in a
// scrolled area, which brings it into sight, and a clipped label cut at its box.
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
    // The label's text and the box that draws it.
    const std::vector<std::string> found = LabelCollisions(window);
    ASSERT_EQ(found.size(), 2u);
    for (const std::string& line : found)
        EXPECT_NE(line.find("beyond the window"), std::string::npos) << line;
}

// A clipped label shows only what its box holds: a longer one is cut, a wrapped one that fits
// its lines is whole.
TEST(LayoutRules, AClippedLabelLongerThanItsBoxIsCut)
{
    Fl_Window window(200, 100);
    auto* cut = new Fl_Box(FL_NO_BOX, 10, 10, 40, 20, "A recording name");
    cut->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    auto* wrapped = new Fl_Box(FL_NO_BOX, 10, 40, 120, 50, "A recording name");
    wrapped->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP | FL_ALIGN_WRAP);
    window.end();
    window.show();
    Pump(0.01);
    const std::vector<std::string> found = LabelCollisions(window);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("is cut"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("(10, 10)"), std::string::npos) << found[0];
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
