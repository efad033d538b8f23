// assembledhelptests.cpp — F1 in the program main starts: the shipped pages in the language in use in the program's help window, and the message when one is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Help_View.H>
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
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/dialogs/connectdialog.h"
#include "ui/kit/helpcommand.h"
#include "ui/kit/helpwindow.h"
#include "ui/viewframe/viewhelp.h"
#include "ui/services/messages.h"

namespace {

// The tests ask for help through the menu, the F1 key or a direct call, then read back what the
// one help window shows. Most start the program first, some on a project saved with one module so
// that a view can be opened. ShownHelpView gives the open view or null, and Shown reduces its file
// to language folder and page name. The help window outlives a single request and the folder of
// the pages comes from the settings, so tests that change such shared state put it back or leave
// that to TearDown.
constexpr int kHelpSegment = 9;
constexpr int kHelpModule = 10;

class AssembledHelp : public AssembledProgram {
protected:
    // Closes the help window before the program goes, because the window is shared by the whole
    // process: a page left open would make a later test that expects a null ShownHelpView fail.
    // Tests that opened no help run through here too.
    void TearDown() override
    {
        CloseHelpWindow();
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
        // The model is emptied after the save, so the module the tests work with is the one loaded
        // from the file.
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
    // The help folder's language and page of the page the help window shows, "lang/page".
    static std::string Shown()
    {
        const Fl_Help_View* view = ShownHelpView();
        if (view == nullptr || view->filename() == nullptr)
            return {};
        const std::filesystem::path path(view->filename());
        // Keeps the last two parts of the path: a file ending in help/en/index.htm reads
        // "en/index.htm". With no window or no loaded file the result is an empty string.
        return path.parent_path().filename().string() + "/" + path.filename().string();
    }
};

class AssembledHelpInLanguage : public AssembledHelp, public ::testing::WithParamInterface<const char*> {};

TEST(HelpPageNames, OnlyPlainPageNamesOfTheFolderPass)
{
    // The refused names cover an empty name, a bare ending, a different ending, a way out of or
    // below the folder, a leading hyphen, a space, and a newline after the ending.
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
        // An empty name stands for the start page, whose file exists, so a view kind without a
        // page would pass the file check below unnoticed.
        EXPECT_FALSE(pages.back().empty()) << "view kind " << kind << " has no page";
    }
    // Numbers without a category and categories that name no page add nothing to the list.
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
    // With the focus in the messages and no view open, help falls back to the start page.
    Fl::focus(window->messages);
    PickMenu(Text::kHelpHelp);
    EXPECT_EQ(Shown(), folder + "index.htm");

    OpenAllocPoolGroup(kHelpSegment, kHelpModule, kTimerViewKind, 0, 0, nullptr, 0);
    Pump(0.01);
    ASSERT_FALSE(ViewPool().empty());
    PoolGroup* view = ViewPool().front().view;
    ASSERT_EQ(view->kind, kTimerViewKind);
    Fl::focus(view->child(0));
    PickMenu(Text::kHelpHelp);
    // Both language folders use the same German file names, so only the folder differs: ENG
    // expects en/Periodischer_Zeitgeber.htm.
    EXPECT_EQ(Shown(), folder + "Periodischer_Zeitgeber.htm");
}

// The file's text and the title its head gives.
std::pair<std::string, std::string> PageTextAndTitle(const std::string& path)
{
    // Binary mode keeps the line ends as stored, so the text can be compared byte for byte with
    // what the help view holds.
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The opening title tag is 7 characters long: found at 20, the title starts at 27, and a
    // closing tag at 32 gives a length of 5. The page must hold both tags.
    const std::size_t start = text.find("<title>") + 7;
    return {text, text.substr(start, text.find("</title>") - start)};
}

TEST_P(AssembledHelpInLanguage, F1InTheMainWindowShowsTheStartPageInTheProgramWithoutAnyViewer)
{
    MainWindow& main = Start({"--no-start-dialog"}, GetParam());
    // No program can be started from an empty search path, so no viewer can show the page.
    const std::string searchPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", MakeTestFolder("noviewer").c_str(), 1);
    Fl::focus(main.messages);
    PressKey(&main, FL_F + 1, "");
    Pump(0.05);
    // Put back before the first ASSERT, which would leave the test early and keep the changed
    // search path for the tests after it.
    setenv("PATH", searchPath.c_str(), 1);

    const Fl_Help_View* view = ShownHelpView();
    ASSERT_NE(view, nullptr);
    const auto [text, title] = PageTextAndTitle(HelpPagePath("index.htm"));
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(std::string(view->window()->label()), title);
    EXPECT_EQ(std::string(view->value()), text);
    EXPECT_TRUE(view->window()->visible());

    PressKey(view->window(), FL_Escape, "\x1b");
    Pump(0.05);
    EXPECT_EQ(ShownHelpView(), nullptr) << "Escape closes the help window";

    PressKey(&main, FL_F + 1, "");
    Pump(0.05);
    // The same pointer as before shows that Escape only hid the window and its view was kept.
    EXPECT_EQ(ShownHelpView(), view) << "the one help window is shown again";
}

TEST_F(AssembledHelp, AProgramStartedFromAnotherFolderLeavesTheHelpOfTheNextOneOpening)
{
    programFolder = MakeTestFolder("otherprogram");
    // Only the texts are copied, no help folder, so the path checked below names a page that does
    // not exist there.
    std::filesystem::copy(ProgramFolder() / "TextFiles", programFolder / "TextFiles");
    Start();
    EXPECT_EQ(HelpPagePath("index.htm", kEnglishLanguage), (programFolder / "help" / "en" / "index.htm").string());
    // Ends the program by hand so that the next request comes after its end. The framework calls
    // TearDown once more after the test, so it must bear a second call.
    TearDown();

    RecordingUi ui;
    ShowHelpPage(kStartHelpPage);
    EXPECT_NE(ShownHelpView(), nullptr) << (ui.shown.empty() ? "" : ui.shown.front().text);
    // RecordingUi collects the messages, so an empty list means the page opened without the
    // missing-page message.
    EXPECT_TRUE(ui.shown.empty());
}

// The test that derives the folder from this value expects "en/" for everything but "GER"; another
// language needs a change there.
INSTANTIATE_TEST_SUITE_P(Languages, AssembledHelpInLanguage, ::testing::Values("ENG", "GER"));

TEST_F(AssembledHelp, F1InTheConnectDialogOpensTheInterfaceSetupPage)
{
    Start();
    PickMenu(Text::kKIVBusConnect);
    Pump(0.1);
    Connect* dialog = ConnectDialog();
    ASSERT_NE(dialog, nullptr);
    PressKey(dialog, FL_F + 1, "");
    // The dialog is hidden before the page is read, so the help window must outlast the dialog it
    // was called from.
    dialog->hide();
    Pump(0.05);
    EXPECT_EQ(Shown(), "en/Schnitstellensetup.htm");
}

TEST_F(AssembledHelp, AMissingPageOrAForeignNameShowsTheMessageAndOpensNothing)
{
    Start();
    const std::string programFolder = Settings().applicationPath;
    const std::filesystem::path empty = MakeTestFolder("nohelp");
    Settings().applicationPath = empty.string();
    // Built after the folder is switched, since the message contains the path and HelpPagePath
    // follows the folder in the settings.
    const std::string missing = FormatLangText(Text::kHelpPageIsMissing, HelpPagePath("index.htm").c_str());
    bool seen = false;
    {
        ModalRobot robot({OkSeeing(missing, seen)});
        PickMenu(Text::kHelpHelp);
        Pump(0.05);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(seen) << missing;

    // With the real folder back the shipped pages can be found again, so the second message is
    // down to the name itself.
    Settings().applicationPath = programFolder;
    bool refused = false;
    {
        ModalRobot robot({OkSeeing(FormatLangText(Text::kHelpPageIsMissing, HelpPagePath("../Regler.htm").c_str()),
                                   refused)});
        ShowHelpPage("../Regler.htm");
        Pump(0.05);
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(ShownHelpView(), nullptr);
}

}  // namespace
