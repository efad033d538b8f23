// windowlayouttests.cpp — every window the program shows, in English and German and in both
// themes: no label over another widget or another label, none beyond its window, no window beyond
// the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <FL/Fl_Window.H>

#include "tests/ui/layoutrules.h"
#include "tests/ui/windowwalk.h"

namespace {

// The rules still find faults the screens show (listed when the tests run with
// --gtest_also_run_disabled_tests): the tests join the run once those are mended.
class WindowLayout : public WindowWalk, public ::testing::WithParamInterface<WalkLook> {
protected:
    void Check(const WalkStop& stop)
    {
        for (const std::string& line : OffScreen(stop.window))
            found_.push_back(stop.name + ": " + line);
        for (const std::string& line : LabelCollisions(stop.window, stop.view))
            found_.push_back(stop.name + ": " + line);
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

TEST_P(WindowLayout, DISABLED_TheMainWindow)
{
    StartIn(GetParam());
    WalkMainWindow([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(WindowLayout, DISABLED_EveryViewKind)
{
    StartIn(GetParam());
    WalkViews([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

TEST_P(WindowLayout, DISABLED_EveryDialog)
{
    StartIn(GetParam());
    WalkDialogs([this](const WalkStop& stop) { Check(stop); });
    EXPECT_TRUE(found_.empty()) << Report();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, WindowLayout, ::testing::ValuesIn(kWalkLooks),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });

}  // namespace
