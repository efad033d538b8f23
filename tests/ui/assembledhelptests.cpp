// assembledhelptests.cpp — F1 in the program main starts: the shipped pages in the language in use, and the message when one cannot be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandcategories.h"
#include "database/codecs/commandrecord.h"
#include "ui/uitexts.h"
#include "ui/viewframe/poolgroup.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/kit/helpcommand.h"
#include "ui/viewframe/viewhelp.h"
#include "ui/services/messages.h"

namespace {

constexpr int kHelpSegment = 9;
constexpr int kHelpModule = 10;

class AssembledHelp : public AssembledProgram {
protected:
    void SetUp() override
    {
        AssembledProgram::SetUp();
        SetHelpOpener([this](const std::string& path) { opened.push_back(path); });
    }
    void TearDown() override
    {
        SetHelpOpener({});
        AssembledProgram::TearDown();
    }
    // A saved project with one module, started as the program's argument in the language.
    MainWindow& StartWithModule(const std::string& language)
    {
        const std::string path = (MakeTestFolder("help") / "help.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(kHelpSegment);
        EXPECT_TRUE(live.CreateSegment(kHelpSegment, 0));
        AddKnownModule(live, kHelpSegment, kHelpModule, 1, 0x200515);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
    // The help folder's language and page of the last page opened, "lang/page".
    std::string LastOpened() const
    {
        if (opened.empty())
            return {};
        const std::filesystem::path path(opened.back());
        return path.parent_path().filename().string() + "/" + path.filename().string();
    }

    std::vector<std::string> opened;
};

class AssembledHelpInLanguage : public AssembledHelp, public ::testing::WithParamInterface<const char*> {};

TEST(HelpPageNames, OnlyPlainPageNamesOfTheFolderPass)
{
    const std::pair<const char*, bool> cases[] = {
        {"Tastentabellen.htm", true}, {"Kommando_sende_Taste_verz.htm", true}, {"index.htm", true},
        {"", false}, {".htm", false}, {"Regler.html", false}, {"../Regler.htm", false}, {"de/Regler.htm", false},
        {"-x.htm", false}, {"Regler .htm", false}, {"Regler.htm\n", false},
    };
    for (auto [name, valid] : cases)
        EXPECT_EQ(IsHelpPageName(name), valid) << '"' << name << '"';
}

TEST_F(AssembledHelp, EveryViewKindAndCommandFamilyHasItsPageInBothLanguages)
{
    Start();
    std::vector<std::string> pages;
    for (int kind = 0; kind <= kLastViewKind; ++kind) {
        pages.push_back(HelpPageOfViewKind(kind));
        EXPECT_FALSE(pages.back().empty()) << "view kind " << kind << " has no page";
    }
    for (int category = CommandCategory::kNone; category <= CommandCategory::kLast; ++category)
        if (const CommandCategoryInfo* info = FindCommandCategory(category); info && !info->helpPage.empty())
            pages.emplace_back(info->helpPage);
    pages.emplace_back();   // the start page
    for (const std::string& page : pages)
        for (int language : {kGermanLanguage, kEnglishLanguage})
            EXPECT_TRUE(std::filesystem::is_regular_file(HelpPagePath(page, language)))
                << HelpPagePath(page, language);
}

TEST_P(AssembledHelpInLanguage, F1OpensThePageOfTheViewInTheLanguageInUse)
{
    const std::string folder = std::string(GetParam()) == "GER" ? "de/" : "en/";
    StartWithModule(GetParam());
    ASSERT_TRUE(ViewPool().empty());
    Fl::focus(window->messages);
    PickMenu(Text::kHelpHelp);
    EXPECT_EQ(LastOpened(), folder + "index.htm");

    OpenAllocPoolGroup(kHelpSegment, kHelpModule, kTimerViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    ASSERT_FALSE(ViewPool().empty());
    PoolGroup* view = ViewPool().front().view;
    ASSERT_EQ(view->kind, kTimerViewKind);
    Fl::focus(view->child(0));
    PickMenu(Text::kHelpHelp);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(LastOpened(), folder + "Periodischer_Zeitgeber.htm");
    EXPECT_TRUE(std::filesystem::is_regular_file(opened.back())) << opened.back();
}

INSTANTIATE_TEST_SUITE_P(Languages, AssembledHelpInLanguage, ::testing::Values("ENG", "GER"));

TEST_F(AssembledHelp, F1InTheConnectDialogOpensTheInterfaceSetupPage)
{
    Start();
    PickMenu(Text::kKIVBusConnect);
    Pump(0.1);
    Connect* dialog = ConnectDialog();
    ASSERT_NE(dialog, nullptr);
    PressKey(dialog, FL_F + 1, "");
    dialog->hide();
    Pump(0.05);
    EXPECT_EQ(LastOpened(), "en/Schnitstellensetup.htm");
}

TEST_F(AssembledHelp, AMissingPageOrAForeignNameShowsTheMessageAndOpensNothing)
{
    Start();
    const std::string programFolder = Settings().applicationPath;
    const std::filesystem::path empty = MakeTestFolder("nohelp");
    Settings().applicationPath = empty.string();
    const std::string missing = FormatLangText(Text::kHelpPageIsMissing, HelpPagePath("index.htm").c_str());
    bool seen = false;
    {
        ModalRobot robot({OkSeeing(missing, seen)});
        PickMenu(Text::kHelpHelp);
        Pump(0.05);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(seen) << missing;

    Settings().applicationPath = programFolder;
    bool refused = false;
    {
        ModalRobot robot({OkSeeing(FormatLangText(Text::kHelpPageIsMissing, HelpPagePath("../Regler.htm").c_str()),
                                   refused)});
        ShowHelpPage("../Regler.htm");
        Pump(0.05);
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(opened.empty());
}

TEST_F(AssembledHelp, AViewerThatCannotStartIsReported)
{
    Start();
    SetHelpOpener({});
    // No xdg-open on an empty search path: the spawn fails and nothing is started.
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", MakeTestFolder("nopath").c_str(), 1);
    const std::string notOpened = FormatLangText(Text::kHelpPageCouldNotBeOpened, HelpPagePath("index.htm").c_str());
    bool seen = false;
    {
        ModalRobot robot({OkSeeing(notOpened, seen)});
        ShowHelpPage("index.htm");
        Pump(0.05);
    }
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(seen) << notOpened;
}

}  // namespace
