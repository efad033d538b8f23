// labelwordstests.cpp — every window kind, opened as the program opens it in English and in German,
// shows no blank, no raw format, no developer's string and no word of the other language.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/labelwords.h"
#include "tests/ui/shippedmainwindow.h"
#include "tests/ui/uievents.h"
#include "tests/ui/windowwalk.h"
#include "ui/mainwindow.h"

namespace {

const char* OtherLanguage(const char* language) { return std::string(language) == "ENG" ? "GER" : "ENG"; }

class LabelWords : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        foreign_ = TextsOnlyIn(OtherLanguage(GetParam()), GetParam());
        ASSERT_FALSE(foreign_.empty());
        // The profiles and the recent projects hold the user's own words, not the program's.
        savedProfiles_ = std::exchange(Settings().profiles, {});
        savedLastProjects_ = std::exchange(Settings().lastProjects, {});
        ASSERT_TRUE(window_.Open(GetParam(), kLightTheme));
    }
    void TearDown() override
    {
        LiveModel().Clear();
        window_.Close();
        Settings().profiles = savedProfiles_;
        Settings().lastProjects = savedLastProjects_;
    }

    void Record(const std::string& name, const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            found_.push_back(name + " " + line);
    }
    std::string Report() const
    {
        std::string text = std::string(GetParam()) + ":";
        for (const std::string& line : found_)
            text += "\n  " + line;
        return text;
    }

    ShippedMainWindow window_;
    std::set<std::string> foreign_;
    decltype(Settings().profiles) savedProfiles_;
    decltype(Settings().lastProjects) savedLastProjects_;
    std::vector<std::string> found_;
};

}  // namespace

TEST_P(LabelWords, TheMainWindowWithItsMenus)
{
    Record("main window", LabelWordFaults(*window_, foreign_));
    EXPECT_TRUE(found_.empty()) << Report();
}

// Every view kind in front in the module area, on modules that show it; a kind a module lacks
// shows the module's overview, which is read then.
TEST_P(LabelWords, EveryViewKind)
{
    AddKnownModule(LiveModel(), 5, 20, 1, 0x200515);
    AddKnownModule(LiveModel(), 5, 21, 26, 0x1F0101);
    for (int module : {20, 21}) {
        for (int kind = kOverviewViewKind; kind <= kLastViewKind; ++kind) {
            OpenAllocPoolGroup(5, module, kind, 0, 0, nullptr, 0);
            Pump(0.01);
            Record("M" + std::to_string(module) + " view kind " + std::to_string(kind), LabelWordFaults(*window_, foreign_));
        }
    }
    EXPECT_TRUE(found_.empty()) << Report();
}

namespace {

// Every dialog and tool window, opened as the window walk opens them.
class DialogWords : public WindowWalk, public ::testing::WithParamInterface<WalkLook> {};

}  // namespace

TEST_P(DialogWords, EveryDialog)
{
    const WalkLook look = GetParam();
    const std::set<std::string> foreign = TextsOnlyIn(OtherLanguage(look.language), look.language);
    ASSERT_FALSE(foreign.empty());
    StartIn(look);
    std::string found;
    WalkDialogs([&](const WalkStop& stop) {
        for (const std::string& line : LabelWordFaults(stop.window, foreign))
            found += "\n  " + stop.name + " " + line;
    });
    EXPECT_TRUE(found.empty()) << LookName(look) << ":" << found;
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, DialogWords, ::testing::Values(kWalkLooks[0], kWalkLooks[1]),
                         [](const ::testing::TestParamInfo<WalkLook>& info) { return LookTestName(info.param); });

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, LabelWords, ::testing::Values("ENG", "GER"));
