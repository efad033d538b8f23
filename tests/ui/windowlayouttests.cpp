// windowlayouttests.cpp — every window the program shows, in English and German and in both
// themes: no label over another widget or another label, none beyond its window, no window beyond
// the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "kivelements/colortheme.h"
#include "tests/ui/layoutrules.h"
#include "tests/ui/windowwalk.h"

namespace {

class WindowLayout : public WindowWalk, public ::testing::WithParamInterface<WalkLook> {
protected:
    void Check(const WalkStop& stop)
    {
        for (const std::string& line : WindowFaults(stop.name, stop.window, stop.view))
            found_.push_back(line);
    }
    std::string Report() const
    {
        std::string text = LookName(GetParam()) + ":";
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    std::vector<std::string> found_;
};

TEST_P(WindowLayout, TheMainWindow)
{
    StartIn(GetParam());
    WalkMainWindow([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

// On a 1024 x 768 screen the program gives the module area less room and the panels beside it
// their narrowest width.
TEST_P(WindowLayout, TheMainWindowOnASmallScreen)
{
    StartIn(GetParam(), {1024, 768});
    WalkMainWindow([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(WindowLayout, EveryViewKind)
{
    StartIn(GetParam());
    WalkViews([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(WindowLayout, EveryDialog)
{
    StartIn(GetParam());
    WalkDialogs([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

// The window manager is told the smallest size: a 1024 x 768 screen holds it with a title bar
// above and a taskbar below.
using SmallScreen = WindowWalk;
TEST_F(SmallScreen, TheMainWindowShrinksTo1024By700)
{
    StartIn({"ENG", kLightTheme}, {1024, 768});
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(window), &hints, &supplied), 0);
    ASSERT_NE(hints.flags & PMinSize, 0);
    EXPECT_EQ(hints.min_width, 1024);
    EXPECT_EQ(hints.min_height, 700);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, WindowLayout, ::testing::ValuesIn(kWalkLooks),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });

}  // namespace
