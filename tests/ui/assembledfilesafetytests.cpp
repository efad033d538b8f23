// assembledfilesafetytests.cpp — the program keeps files where the user put them and as the user protected them, and names the file when a write fails: a project name stays inside its folder, the settings file stays the user's own, a write-protected project is saved over only when the user says so, a failed dBase export names its table and the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <FL/Enumerations.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include "common/commontexts.h"
#include "common/languagetext.h"
#include "common/settingsinifile.h"
#include "common/systemerrortext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/projectfilestexts.h"
#include "tests/support/filetext.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "ui/kit/kittexts.h"
#include "ui/services/longjob.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNewProjectEntry = 1579;
constexpr int kProjectPropertiesEntry = 1581;
constexpr int kDBaseExportEntry = 1585;
constexpr int kSaveProjectEntry = 1582;
constexpr int kNewSegmentEntry = 1607;
constexpr int kFirstFreeSegmentButton = 1784;

unsigned ModeOf(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

ModalRobot::Step Type(int label, const std::string& text)
{
    return [label, text](Fl_Window& dialog) {
        auto* field = dynamic_cast<Fl_Input*>(FindByLabel(dialog, LangText(label)));
        ASSERT_NE(field, nullptr) << LangText(label);
        field->value(text.c_str());
    };
}

}  // namespace

using AssembledFileSafety = AssembledProgram;

TEST_F(AssembledFileSafety, ANewProjectNameThatIsNoPlainFileNameIsRefusedAndNothingIsMadeOutsideTheFolder)
{
    Start({"--no-start-dialog"}, "ENG");
    const fs::path folder = MakeTestFolder("newproject") / "chosen";
    fs::create_directories(folder);
    for (const char* name : {"../x", "a/b", "..", "back\\slash"}) {
        SCOPED_TRACE(name);
        std::string shown;
        {
            ModalRobot robot({Type(Text::kName, name), Type(Text::kFolder, folder.string()), Click("OK"),
                              Reading(shown, Click("OK"))});
            PickMenu(kNewProjectEntry);
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_NE(shown.find(LangText(Text::kNameCannotBeUsedAsFileName)), std::string::npos) << shown;
        EXPECT_NE(shown.find(name), std::string::npos) << shown;
        EXPECT_EQ(CurrentProjectPath(), "");
        EXPECT_FALSE(fs::exists(folder.parent_path() / "Monitor"));
        EXPECT_FALSE(fs::exists(folder / "Monitor"));
    }
    // A plain name is the project's file name in the chosen folder.
    ModalRobot robot({Type(Text::kName, "Haus 1"), Type(Text::kFolder, folder.string()), Click("OK")});
    PickMenu(kNewProjectEntry);
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(CurrentProjectPath(), (folder / "Haus 1.kve").string());
    EXPECT_TRUE(fs::is_directory(folder / "Monitor"));

    // Renamed in the project's properties, it keeps its name.
    std::string shown;
    {
        ModalRobot renaming({Type(Text::kName, "../y"), Click("OK"), Reading(shown, Click("OK"))});
        PickMenu(kProjectPropertiesEntry);
        EXPECT_TRUE(renaming.Done());
    }
    EXPECT_NE(shown.find(LangText(Text::kNameCannotBeUsedAsFileName)), std::string::npos) << shown;
    EXPECT_EQ(CurrentProjectPath(), (folder / "Haus 1.kve").string());
    EXPECT_FALSE(fs::exists(folder.parent_path() / "y.kve"));
}

TEST_F(AssembledFileSafety, ADBaseExportThatCannotWriteItsTableNamesTheTableAndTheReason)
{
    const fs::path folder = MakeTestFolder("dbase");
    const std::string project = (folder / "haus.kve").string();
    LiveModel().SetOwnSegment(9);
    ASSERT_TRUE(LiveModel().CreateSegment(9, 0));
    AddKnownModule(LiveModel(), 9, 10, 4, 0x160B0A);
    ASSERT_TRUE(LiveModel().SaveProjectFile(project, "tester"));
    LiveModel().Clear();
    LiveModel().ClearFlags(~0u);
    Start({project}, "ENG");
    // Typed with a folder that is not there: the table cannot be written.
    std::string shown;
    {
        ModalRobot robot({Type(Text::kFileName, "gone/liste"), Key(FL_Enter, "\r"), Reading(shown, Click("OK"))});
        PickMenu(kDBaseExportEntry);
        // The file work runs as a job: its questions and its end come while the loop runs.
        EXPECT_TRUE(TickUntil([&] { return !LongJobRunning() && robot.Done(); }, 15));
    }
    EXPECT_NE(shown.find(LangText(Text::kExportFailed)), std::string::npos) << shown;
    EXPECT_NE(shown.find("<" + (folder / "gone" / "liste_").string()), std::string::npos) << shown;
    EXPECT_NE(shown.find(LangText(Text::kFileCouldNotBeWritten)), std::string::npos) << shown;
    EXPECT_NE(shown.find(SystemErrorText(ENOENT)), std::string::npos) << shown;
}

TEST_F(AssembledFileSafety, TheSettingsFileHoldingTheGatewayPasswordIsTheUsersAlone)
{
    struct Case {
        const char* what;
        int modeBefore;   // -1: no file yet
        unsigned modeAfter;
    };
    for (const Case c : {Case{"made anew", -1, 0600}, Case{"a stricter mode the user set stays", 0400, 0400},
                         Case{"a wider mode an older version left is narrowed", 0644, 0600}}) {
        SCOPED_TRACE(c.what);
        const fs::path path = Settings().Path();
        Settings().gatewaySecurityPassword = "geheim";
        beforeStart = [&] {
            if (c.modeBefore < 0)
                fs::remove(path);
            else
                fs::permissions(path, static_cast<fs::perms>(c.modeBefore));
        };
        Start();
        EXPECT_EQ(ModeOf(path), c.modeAfter);
        Settings().gatewaySecurityPassword.clear();
        TearDown();
        SetUp();
    }
}

class AssembledProtectedSave : public AssembledProgram {
protected:
    // A saved project, write-protected, started as the program's argument and changed by a new segment.
    void StartWithProtectedProject()
    {
        path = (MakeTestFolder("protected") / "delivered.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        delivered = ReadFileText(path);
        Start({path}, "ENG");
        ModalRobot robot({Click(LangText(kFirstFreeSegmentButton))});
        PickMenu(kNewSegmentEntry);
        EXPECT_TRUE(robot.Done());
        Tick();
        ASSERT_EQ(Title(), "KIV-VEK+ : *delivered.kve");
    }
    static int SegmentsIn(const std::string& file)
    {
        AllModuleData onDisk;
        EXPECT_TRUE(onDisk.LoadProjectFile(file));
        return GetSegmentIds(onDisk, 0);
    }

    std::string path;
    std::string delivered;
};

TEST_F(AssembledProtectedSave, SaveAsksBeforeItReplacesAWriteProtectedProjectAndKeepsItsProtection)
{
    StartWithProtectedProject();
    std::string shown;
    {
        ModalRobot robot({Reading(shown, Click(LangText(Text::kCancel)))});
        PickMenu(kSaveProjectEntry);
        // The file work runs as a job: its questions and its end come while the loop runs.
        EXPECT_TRUE(TickUntil([&] { return !LongJobRunning() && robot.Done(); }, 15));
    }
    EXPECT_NE(shown.find(path), std::string::npos) << shown;
    EXPECT_NE(shown.find(LangText(Text::kFileIsWriteProtectedOverwrite)), std::string::npos) << shown;
    EXPECT_NE(shown.find(LangText(Text::kOverwrite)), std::string::npos) << shown;
    EXPECT_NE(shown.find(LangText(Text::kChooseAnotherName)), std::string::npos) << shown;
    EXPECT_EQ(ReadFileText(path), delivered) << "cancelled: the file is as delivered";
    EXPECT_EQ(Title(), "KIV-VEK+ : *delivered.kve");

    {
        ModalRobot robot({Click(LangText(Text::kOverwrite))});
        PickMenu(kSaveProjectEntry);
        // The file work runs as a job: its questions and its end come while the loop runs.
        EXPECT_TRUE(TickUntil([&] { return !LongJobRunning() && robot.Done(); }, 15));
    }
    EXPECT_EQ(SegmentsIn(path), 2) << "overwritten with the new segment";
    EXPECT_EQ(ModeOf(path), 0444u) << "and still write-protected";
    EXPECT_EQ(Title(), "KIV-VEK+ :  delivered.kve");
}

TEST_F(AssembledProtectedSave, AnotherNameLeavesTheProtectedProjectAsItWas)
{
    StartWithProtectedProject();
    const std::string other = (fs::path(path).parent_path() / "mine.kve").string();
    {
        ModalRobot robot({Click(LangText(Text::kChooseAnotherName)), Type(Text::kFileName, "mine"), Key(FL_Enter, "\r")});
        PickMenu(kSaveProjectEntry);
        // The file work runs as a job: its questions and its end come while the loop runs.
        EXPECT_TRUE(TickUntil([&] { return !LongJobRunning() && robot.Done(); }, 15));
    }
    EXPECT_EQ(ReadFileText(path), delivered);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(SegmentsIn(other), 2);
    EXPECT_EQ(CurrentProjectPath(), other);
    EXPECT_EQ(Title(), "KIV-VEK+ :  mine.kve");
}
