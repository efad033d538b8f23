// mendedwindowtests.cpp — the windows whose layout was mended, in English and German and in both
// themes: each shows its labels whole, apart from each other and inside the window, on the screen.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/languagetext.h"
#include "tests/ui/layoutrules.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/windowwalk.h"
#include "ui/dialogs/dialogstexts.h"

namespace {

class MendedWindows : public WindowWalk, public ::testing::WithParamInterface<WalkLook> {
protected:
    // Checks the stops of these names, counting them; every fault goes into one report.
    WindowVisitor CheckOnly(std::set<std::string> names)
    {
        return [this, names](const WalkStop& stop) {
            if (!names.contains(stop.name))
                return;
            ++checked;
            for (const std::string& line : WindowFaults(stop.name, stop.window, stop.view))
                report += "\n  " + line;
        };
    }

    int checked = 0;
    std::string report;
};

TEST_P(MendedWindows, Dialogs)
{
    StartIn(GetParam());
    const std::set<std::string> names = {"project properties", "new project properties", "bus time", "bus monitor filter",
                                         "diagnosis"};
    const WindowVisitor check = CheckOnly(names);
    int headed = 0;
    WalkDialogs([&](const WalkStop& stop) {
        check(stop);
        // Both address blocks of the project properties say which address they hold.
        if (stop.name == "project properties" && FindByLabel(stop.window, LangText(Text::kPostalAddress)) != nullptr &&
            FindByLabel(stop.window, LangText(Text::kFurtherAddress)) != nullptr)
            ++headed;
    });
    EXPECT_EQ(checked, static_cast<int>(names.size()));
    EXPECT_EQ(headed, 1);
    EXPECT_TRUE(report.empty()) << LookName(GetParam()) << ":" << report;
}

TEST_P(MendedWindows, IPortView)
{
    StartIn(GetParam());
    WalkViews(CheckOnly({"I-Port view in the module area", "I-Port view in a window of its own"}));
    EXPECT_EQ(checked, 2);
    EXPECT_TRUE(report.empty()) << LookName(GetParam()) << ":" << report;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndThemes, MendedWindows, ::testing::ValuesIn(kWalkLooks),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });

}  // namespace
