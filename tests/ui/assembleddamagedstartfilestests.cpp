// assembleddamagedstartfilestests.cpp — a damaged settings or language file at start: the program comes up usable, keeps the user's bytes and says what it did.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <FL/Fl_Menu_Bar.H>

#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "tests/support/damagedbytes.h"
#include "tests/support/filetext.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/menulabels.h"
#include "tests/ui/modalrobot.h"
#include "ui/buscommands.h"
#include "ui/menuentries.h"
#include "ui/uitexts.h"

namespace {

// Starts the program on damaged language and settings files and checks that it stays usable. The
// two tables pair a name for the trace with a function that turns healthy bytes into damaged ones.
// A language file is put into a new program folder before Start, while the settings file is
// damaged by the beforeStart hook, once the fixture has set it up. In both cases a robot reads and
// closes the message, and Restart separates the rounds.
const Damage kLanguageDamages[] = {
    {"cut in half", CutInHalf},
    {"empty", [](const std::string&) { return std::string(); }},
    {"random bytes", [](const std::string&) { return RandomBytes(4096); }},
    {"no entry", [](const std::string&) { return std::string("GER \"no comma anywhere\"\n"); }},
    {"UTF-16", AsUtf16},
};

const Damage kSettingsDamages[] = {
    {"UTF-16", AsUtf16},
    {"cut short", CutInAName},
    {"binary block", [](const std::string& healthy) { return healthy.substr(0, 40) + RandomBytes(256) + healthy.substr(40); }},
    {"no section", [](const std::string&) { return std::string("Language=GER\r\nTheme=0\r\n"); }},
};

}  // namespace

class AssembledDamagedStartFiles : public AssembledProgram {
protected:
    void TearDown() override
    {
        // The language test puts /p/recent.kve into these settings; clearing them first keeps that
        // entry out of the next start.
        Settings().lastProjects = {};
        AssembledProgram::TearDown();
    }
    // TearDown is the override above, so the recent projects are cleared between rounds too, not
    // only at the end of the test.
    void Restart()
    {
        TearDown();
        SetUp();
    }
};

TEST_F(AssembledDamagedStartFiles, ADamagedLanguageFileGivesWayToTheBuiltInTextsAndIsNamed)
{
    // Read before the loop points programFolder at folders that hold damaged texts.
    const std::string healthy = ReadFileText(ProgramFolder() / "TextFiles" / "Texts.txt");
    for (const char* language : {"ENG", "GER"}) {
        for (const Damage& damage : kLanguageDamages) {
            SCOPED_TRACE(std::string(language) + " " + damage.name);
            programFolder = MakeTestFolder("damagedtexts");
            const std::filesystem::path file = programFolder / "TextFiles" / "Texts.txt";
            std::filesystem::create_directories(file.parent_path());
            WriteFileText(file, damage.make(healthy));
            std::string shown;
            {
                ModalRobot robot({Reading(shown, Click("OK"))});
                Start({"--no-start-dialog"}, language);
                EXPECT_TRUE(robot.Done());
            }
            ASSERT_NE(window, nullptr);
            EXPECT_NE(shown.find(LangText(Text::kTheLanguageFileBelowIsDamaged)), std::string::npos) << shown;
            EXPECT_NE(shown.find(file.string()), std::string::npos) << shown;
            // The damage is made a second time for this comparison, so each function in the table
            // has to return the same bytes for the same input, RandomBytes included.
            EXPECT_EQ(ReadFileText(file), damage.make(healthy)) << "the damaged file stays as it was";

            // The menu reads in the chosen language and its entries work.
            const std::string recent = LangText(Text::kFileRecentProjects);
            // The word has to stand right after the first slash of the menu path: in "A/Recent"
            // the slash is at 1 and the word at 2. Without a slash, npos + 1 wraps to 0 and the
            // word would have to open the text.
            EXPECT_EQ(recent.find(language == std::string("GER") ? "Zuletzt" : "Recent"), recent.find('/') + 1) << recent;
            Settings().lastProjects = {"/p/recent.kve", "", "", "", ""};
            window->UpdateLastProjectsMenu();
            const int submenu = FindMenuIndex(*window->menuBar, recent);
            ASSERT_GE(submenu, 0);
            // FLTK keeps a menu as one flat array, so the first entry of a submenu follows its
            // title directly.
            EXPECT_STREQ(window->menuBar->menu()[submenu + 1].label(), "/p/recent.kve");
            Tick();
            // Fetched anew after the recent projects were updated, since changing a menu bar can
            // move its array.
            const Fl_Menu_Item* items = window->menuBar->menu();
            EXPECT_TRUE(items[FindMenuEntry(*window->menuBar, MainWindowCommands::cb_connect, 0)].active());
            EXPECT_FALSE(items[FindMenuEntry(*window->menuBar, MainWindowCommands::cb_disconnect, 0)].active());
            Restart();
        }
    }
}

TEST_F(AssembledDamagedStartFiles, ADamagedSettingsFileIsKeptAsideWholeAndNamed)
{
    for (const Damage& damage : kSettingsDamages) {
        SCOPED_TRACE(damage.name);
        const std::filesystem::path path = Settings().Path();
        const std::filesystem::path aside = path.string() + ".damaged";
        std::string damaged;
        // The damage is applied to the settings file the fixture left on disk, and damaged keeps
        // the exact bytes for the comparisons after the start.
        beforeStart = [&] {
            damaged = damage.make(ReadFileText(path));
            WriteFileText(path, damaged);
        };
        std::string shown;
        {
            ModalRobot robot({Reading(shown, Click("OK"))});
            Start();
            EXPECT_TRUE(robot.Done());
        }
        ASSERT_TRUE(std::filesystem::exists(aside));
        // Comparing with this round's bytes also shows that the copy is not one from an earlier
        // damage.
        EXPECT_EQ(ReadFileText(aside), damaged);
        EXPECT_NE(ReadFileText(path), damaged) << "defaults were written in its place";
        EXPECT_NE(shown.find(LangText(Text::kTheSettingsFileCouldNotBeRead)), std::string::npos) << shown;
        EXPECT_NE(shown.find(aside.string()), std::string::npos) << shown;
        Restart();
    }
}

TEST_F(AssembledDamagedStartFiles, ASettingsFileWithLinesTheProgramDoesNotKnowStaysInPlace)
{
    const std::filesystem::path path = Settings().Path();
    beforeStart = [&] {
        // The lines go behind the healthy text, so [Settings] stays readable and OldKey falls into
        // whichever section comes last. They cover an unknown key, an unknown section and a line
        // without an equals sign.
        WriteFileText(path, ReadFileText(path) + "OldKey=5\r\n[Unknown]\r\nnote without equals\r\n");
    };
    Start();   // a message box here would fail through the modal watchdog
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".damaged"));
    EXPECT_NE(ReadFileText(path).find("[Settings]"), std::string::npos);
}
