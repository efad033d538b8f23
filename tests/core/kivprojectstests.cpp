// kivprojectstests.cpp — the project commands against a recording window: titles, folders, save, close, open, settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/projectfiles/kivprojectsettings.h"
#include "database/moduleflags.h"
#include "database/modelbusoperations.h"
#include "platform/userfolders.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"

namespace fs = std::filesystem;

namespace {

// Handed to SetBusConnectedQuery as the answer to whether the bus is connected; passing nullptr
// instead counts as offline.
bool Online()
{
    return true;
}

// The commands work on state shared by the whole process: the settings, the project record, the
// current path, the two models and the request mailbox. The fixture puts these back around each
// test, so the tests do not depend on their order.
class Projects : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so the recording window already exists when the
    // path is reset, and the test folder is there to serve as the projects folder.
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        projectProperties = ProjectProperties{};
        Settings().projectDir = folder.string();
        Settings().lastProjects = {};
        SetProjectPath({});
        ResetModels();
    }
    void TearDown() override
    {
        ResetModels();
        // A test that went online would otherwise leave the next one online too.
        SetBusConnectedQuery(nullptr);
        Settings().projectDir.clear();
        SendRequestItem item;
        // Requests still waiting in the mailbox are thrown away here, or the next test would count
        // them as its own.
        while (SendRequestMailbox.TryPop(item)) {
        }
    }
    static void ResetModels()
    {
        for (AllModuleData* model : {&LiveModel(), &SavedModel()}) {
            model->Clear();
            // The unsaved mark has to go as well, because closing asks a question as long as it is
            // set.
            model->ClearFlags(ModelFlag::kUnsaved);
        }
    }

    // A live project with one module of segment 9 that holds an edit not saved yet.
    static void EditLiveProject(int module = 10)
    {
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        ASSERT_TRUE(live.CreateSegment(9, 0));
        ASSERT_TRUE(live.CreateModule(9, module));
        // Set explicitly, since this mark is what the close question depends on.
        live.SetFlags(ModelFlag::kUnsaved);
    }

    // Writes a real project file and leaves both models empty, so that a test can then set up a
    // different open project and load this one over it.
    std::string SavedProject(const char* name, int module)
    {
        EditLiveProject(module);
        const std::string path = (folder / name).string();
        // ASSERT needs a function without a return value, so a failed save is only noted and the
        // path still returned.
        EXPECT_TRUE(LiveModel().SaveProjectFile(path, "test"));
        ResetModels();
        return path;
    }

    fs::path folder = MakeTestFolder("projects");
    // Not passed to a command by the tests: it is enough that it exists for the commands to report
    // titles, questions and calls to it. The answers and chosenFiles set by a test are what the
    // user would reply.
    RecordingUi ui;
};

TEST(ProjectTitle, NamesProjectFilesOnly)
{
    RecordingUi ui;
    // The file name is found behind a backslash as well as a slash, and .kve.backup counts as a
    // project file. Other files leave the bare program title, although the path itself is still
    // kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/a.kve", "KIV-VEK+ :  a.kve"},
        {"C:\\P\\a.kve.backup", "KIV-VEK+ :  a.kve.backup"},
        {"/p/a.txt", "KIV-VEK+"},
        {"", "KIV-VEK+"},
    };
    for (const auto& [path, title] : cases) {
        SCOPED_TRACE(path);
        SetProjectPath(path);
        EXPECT_EQ(ui.title, title);
        EXPECT_EQ(CurrentProjectPath(), path);
    }
    // The star replaces the second of the two spaces after the colon, so the title keeps its
    // length. A title without a file name has no such place and stays as it is.
    EXPECT_EQ(MarkTitleChanged("KIV-VEK+ :  a.kve"), "KIV-VEK+ : *a.kve");
    EXPECT_EQ(MarkTitleChanged("KIV-VEK+"), "KIV-VEK+");
    // This test does not use the fixture, so it clears the shared path itself.
    SetProjectPath({});
}

TEST_F(Projects, FoldersAreMadeOnlyWhenTheyAreTheDefault)
{
    Settings().projectDir = (folder / "missing").string();
    std::string projects;
    ASSERT_TRUE(GetProjectsFolder(projects));
    EXPECT_EQ(projects, Settings().projectDir);
    EXPECT_FALSE(fs::exists(projects)) << "a chosen folder is used as it is";

    // An empty setting selects the default folder, which is the one case where the folder is
    // created.
    Settings().projectDir.clear();
    ASSERT_TRUE(GetProjectsFolder(projects));
    EXPECT_EQ(fs::path(projects), DocumentsBaseFolder() / "KIV-VEK+" / "Projects");
    EXPECT_TRUE(fs::is_directory(projects));
}

TEST_F(Projects, SaveWithoutPathAsksForOneAndRemembersIt)
{
    EditLiveProject();
    // Chosen without an extension; the save adds .kve, as the path below expects.
    ui.chosenFiles = {(folder / "Haus").string()};
    ASSERT_TRUE(SaveProject());
    const std::string path = (folder / "Haus.kve").string();
    // The chooser opens in the projects folder that SetUp put into the settings.
    EXPECT_EQ(ui.chooserStarts, std::vector<std::string>{folder.string()});
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(ui.title, "KIV-VEK+ :  Haus.kve");
    EXPECT_EQ(Settings().lastProjects[0], path);
    // Saving also takes off the unsaved mark, so a close right after it has nothing to ask.
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_TRUE(SavedModel().ModuleExists(9, 10)) << "the saved copy is the file";

    // An existing file is overwritten only after a yes.
    const auto written = fs::last_write_time(path);
    ui.chosenFiles = {path};
    // Answers are button numbers: 0 is yes, 1 is no, and -1 a question closed without a choice.
    ui.answers = {1};
    EXPECT_FALSE(SaveProjectAs());
    EXPECT_EQ(ui.questions.back(), "<" + path + "> T248");
    // The unchanged file time shows that the no came before anything was written.
    EXPECT_EQ(fs::last_write_time(path), written);
}

// Unsaved edits are dropped only after a "no"; a view that keeps its edits, a closed question or
// a failed save keeps the project and its views open.
TEST_F(Projects, CloseAsksBeforeDroppingEdits)
{
    // The four attempts run in order on one project: a view refuses, the question is closed, the
    // save fails, and finally the edits are dropped. The first three must leave the project as it
    // was, or the later ones would test nothing.
    EditLiveProject();
    SetProjectPath((folder / "gone" / "a.kve").string());   // its folder is missing: saving fails
    ui.viewsAllowClose = false;
    EXPECT_FALSE(CloseProject()) << "a view refused";
    EXPECT_TRUE(ui.questions.empty()) << "the project is asked only after its views";
    ui.viewsAllowClose = true;
    // One answer is used per question: -1 for the next attempt, then 0, a yes whose save fails
    // because of the missing folder.
    ui.answers = {-1, 0};
    EXPECT_FALSE(CloseProject()) << "question closed";
    EXPECT_FALSE(CloseProject()) << "save failed";
    // The views are asked first in each of the three attempts, but closed only once the project
    // may really go.
    EXPECT_EQ(std::ranges::count(ui.calls, "AskViews"), 3);
    EXPECT_EQ(std::ranges::count(ui.calls, "CloseViews"), 0) << "the views closed although the project stayed";
    EXPECT_TRUE(LiveModel().ModuleExists(9, 10));
    EXPECT_EQ(ui.title, "KIV-VEK+ :  a.kve");

    ui.answers = {1};
    EXPECT_TRUE(CloseProject());
    EXPECT_FALSE(LiveModel().ModuleExists(9, 10));
    EXPECT_EQ(ui.title, "KIV-VEK+");
    EXPECT_EQ(CurrentProjectPath(), "");
    // Three questions for four attempts: the refusal by a view came before the project's own
    // question.
    EXPECT_EQ(ui.questionTitles, (std::vector<std::string>{"T1133", "T1133", "T1133"}));
    EXPECT_TRUE(CloseProject()) << "nothing unsaved is left to ask about";
    EXPECT_EQ(ui.questions.size(), 3u);
}

TEST_F(Projects, OpeningADamagedFileSaysSoInTheUsersLanguage)
{
    const std::string path = SavedProject("kaputt.kve", 10);
    const std::string bytes = ReadFileText(path);
    // Cut to half its length, the file still begins like a real project but ends too early.
    WriteFileText(path, std::string_view(bytes).substr(0, bytes.size() / 2));
    EditLiveProject(20);
    ui.answers = {1};   // the open project's edits are dropped first
    ui.chosenFiles = {path};
    EXPECT_FALSE(OpenProject());
    ASSERT_EQ(ui.questions.size(), 1u);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui.shown[0].text, "T267 " + path);
    EXPECT_EQ(ui.shown[0].details, "T1788") << "the file format's field names stay in the log";
    // The open project was closed before the load, so after the failure neither project is open
    // and the path is empty.
    EXPECT_FALSE(LiveModel().ModuleExists(9, 20));
    EXPECT_EQ(CurrentProjectPath(), "");
}

TEST_F(Projects, AYesSavesTheOpenProjectBeforeTheLoad)
{
    const std::string other = SavedProject("other.kve", 30);
    EditLiveProject(20);
    // No such file exists yet; it can only come from the save that the yes asks for.
    const std::string open = (folder / "open.kve").string();
    SetProjectPath(open);
    ui.answers = {0};
    ASSERT_TRUE(OpenLastProject(other));
    // A separate model reads the file back, because the live one holds the other project by then.
    AllModuleData written;
    ASSERT_TRUE(written.LoadProjectFile(open));
    EXPECT_TRUE(written.ModuleExists(9, 20)) << "the edits went to the open project's file";
    EXPECT_TRUE(LiveModel().ModuleExists(9, 30));
    EXPECT_EQ(ui.title, "KIV-VEK+ :  other.kve");
    // The tree is rebuilt last, when the new project is completely loaded.
    EXPECT_EQ(ui.calls.back(), "RebuildTree");
}

TEST_F(Projects, OpeningStartsInTheChoosersLastFolder)
{
    // The chooser's last folder goes before the projects folder from the settings, which SetUp has
    // filled too. No file is prepared, so the chooser counts as cancelled.
    ui.lastChooserFolder = "/somewhere";
    EXPECT_FALSE(OpenProject()) << "chooser cancelled";
    EXPECT_EQ(ui.chooserStarts, std::vector<std::string>{"/somewhere"});
}

TEST_F(Projects, NewProjectNamesTheFileAndMakesItsMonitorFolder)
{
    const fs::path projectFolder = folder / "Neu";
    ui.propertiesConfirmed = true;
    // Plays the user in the properties dialog: it writes straight into the shared project record.
    // The flag tells the dialog that it is for a new project.
    ui.editProperties = [&](bool newProject) {
        EXPECT_TRUE(newProject);
        projectProperties.folder = projectFolder.string();
        projectProperties.name = "Haus";
    };
    EXPECT_FALSE(NewProject());
    EXPECT_EQ(CurrentProjectPath(), (projectFolder / "Haus.kve").string());
    // The project folder did not exist before; it is made together with its Monitor folder.
    EXPECT_TRUE(fs::is_directory(projectFolder / "Monitor"));
    EXPECT_FALSE(fs::exists(projectFolder / "Haus.kve")) << "the file comes at the first save";
    // It begins as an offline start does: the own segment with a placeholder coupler.
    EXPECT_EQ(LiveModel().OwnSegment(), 5);
    EXPECT_NE(GetSegmentFlags(LiveModel(), 5, SegmentFlag::kPlaceholderCoupler), 0u);

    // Without a name there is no file to point to, so the path ends up empty, and the earlier
    // project's path does not stay either.
    ui.editProperties = [&](bool) { projectProperties.name.clear(); };
    EXPECT_FALSE(NewProject());
    EXPECT_EQ(CurrentProjectPath(), "");
}

TEST_F(Projects, ACancelledNewOrOpenKeepsTheOpenProjectUnasked)
{
    struct Case {
        const char* name;
        // A plain function pointer lets one loop run both commands; the lambda around OpenProject
        // captures nothing and therefore converts to it.
        bool (*command)();
    };
    const Case cases[] = {{"new project, dialog cancelled", NewProject}, {"open, chooser cancelled", [] { return OpenProject(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case must leave the project open, so the second finds segment 9 and module 20
        // already there and sets the unsaved mark again.
        EditLiveProject(20);
        const std::string open = (folder / "open.kve").string();
        SetProjectPath(open);
        projectProperties.name = "open";
        ui.propertiesConfirmed = false;
        // The dialog has typed into the record before it was cancelled.
        ui.editProperties = [](bool) { projectProperties.name = "typed"; };
        // An empty optional is a chooser closed without a file.
        ui.chosenFiles = {std::nullopt};
        ui.questions.clear();
        EXPECT_FALSE(c.command());
        EXPECT_TRUE(LiveModel().ModuleExists(9, 20));
        EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u) << "the edits are still unsaved";
        EXPECT_EQ(CurrentProjectPath(), open);
        // The dialog edits the live record, so cancelling has to bring the old name back and not
        // merely skip the next steps.
        EXPECT_EQ(projectProperties.name, "open");
        EXPECT_TRUE(ui.questions.empty()) << "nothing was closed, so nothing asked to save";
    }
}

class ProjectSettings : public Projects {
protected:
    // Segment 9 (own) with modules 10 (unprogrammed edits), 11 (being programmed), 12 (nothing to
    // write); segment 20 with unprogrammed module 30 but no pending mark.
    void Fill()
    {
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        ASSERT_TRUE(live.CreateSegment(9, 0));
        ASSERT_TRUE(live.CreateSegment(20, 0));
        for (auto [s, m] : {std::pair{9, 10}, {9, 11}, {9, 12}, {20, 30}})
            ASSERT_TRUE(live.CreateModule(s, m));
        auto lock = live.Lock();
        // Programming is asked for only where the module has items to write, is not being
        // programmed, and its segment is marked pending. Each of the other modules fails exactly
        // one of these conditions.
        live.GetModuleUnlocked(9, 10)->flags |= ModuleFlag::kHasItemsToWrite;
        live.GetModuleUnlocked(9, 11)->flags |= ModuleFlag::kHasItemsToWrite | 0x400000;
        live.GetModuleUnlocked(20, 30)->flags |= ModuleFlag::kHasItemsToWrite;
        live.GetSegmentUnlocked(9)->flags |= SegmentFlag::kProgrammingPending;
        live.GetSegmentUnlocked(20)->flags = 0;
        // Taken off last, so that a later unsaved mark comes from the command under test. The lock
        // is already held here, hence the Unlocked access.
        live.FlagsUnlocked() &= ~ModelFlag::kUnsaved;
        // Folder and name match the path /p/a.kve that the tests set, so the settings command sees
        // no move and no renaming.
        projectProperties.folder = "/p";
        projectProperties.name = "a";
    }
    // Empties the mailbox while reading it, so a second call returns just what was posted since
    // the first.
    std::vector<SendRequestItem> Posted()
    {
        std::vector<SendRequestItem> items;
        SendRequestItem item;
        while (SendRequestMailbox.TryPop(item))
            items.push_back(item);
        return items;
    }
};

TEST_F(ProjectSettings, OnlineAChangedOptionAsksEveryUnprogrammedModuleOnce)
{
    Fill();
    SetProjectPath("/p/a.kve");
    ui.propertiesConfirmed = true;
    // The changed value is what triggers the requests; the dialog being confirmed is not enough by
    // itself.
    ui.editProperties = [](bool) { projectProperties.checkOption = 0; };
    SetBusConnectedQuery(Online);
    ASSERT_TRUE(EditProjectSettings());
    // Module 10 alone qualifies: 11 is being programmed, 12 has nothing to write, and segment 20
    // of module 30 has no pending mark.
    const SendRequestItem expected{SendRequestKind::EnterProgMode, 0, 10, 2, 0};
    EXPECT_EQ(Posted(), std::vector<SendRequestItem>{expected});
    // The option belongs to the project, so the title gets its star and the unsaved mark is set.
    EXPECT_EQ(ui.title, "KIV-VEK+ : *a.kve");
    EXPECT_NE(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_EQ(ui.calls.back(), "RefreshViews");

    SetBusConnectedQuery(nullptr);
    // The option changes again, so the empty mailbox is due to the missing connection and not to
    // an unchanged value.
    ui.editProperties = [](bool) { projectProperties.checkOption = 1; };
    ASSERT_TRUE(EditProjectSettings());
    EXPECT_TRUE(Posted().empty()) << "offline nothing is posted";
}

TEST_F(ProjectSettings, RefusedOrDeclinedOptionsGoBack)
{
    Fill();
    SetProjectPath("/p/a.kve");
    {
        auto lock = LiveModel().Lock();
        ModuleData* old = LiveModel().GetModuleUnlocked(9, 12);
        // One module that cannot take the setting is enough to refuse it for the whole project.
        old->identity.firmwareDate = 0x0E0907;   // too old for 60 Hz
        old->identity.hardwareType = 20;
        old->flags |= ModuleFlag::kIdentityDecoded;
    }
    ui.propertiesConfirmed = true;
    ui.editProperties = [](bool) {
        projectProperties.mains50Hz = 0;
        projectProperties.stepMode = 2;
    };
    // Both questions get a yes. The mains change still fails on the old module, so a yes alone
    // does not decide it.
    ui.answers = {0, 0};
    ASSERT_TRUE(EditProjectSettings());
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"T631 60", "T636"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "T633");
    EXPECT_EQ(projectProperties.mains50Hz, 1) << "refused: the old value is back";
    EXPECT_EQ(projectProperties.stepMode, 2) << "per module: kept without touching a module";
    // The refused option is back at its old value and the step mode touched no module, which
    // leaves nothing to save.
    EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kUnsaved), 0u);
    EXPECT_EQ(ui.title, "KIV-VEK+ :  a.kve");

    // The step mode now goes from 2 to 1; the no must bring back 2, the value before this dialog
    // and not the initial one.
    ui.editProperties = [](bool) { projectProperties.stepMode = 1; };
    ui.answers = {1};
    ASSERT_TRUE(EditProjectSettings());
    EXPECT_EQ(projectProperties.stepMode, 2) << "declined";
}

TEST_F(ProjectSettings, MovingTheFolderNeedsAYes)
{
    const fs::path oldFolder = folder / "alt";
    const fs::path newFolder = folder / "neu";
    // Only the old folder is made; the new one must come from the move.
    fs::create_directories(oldFolder);
    projectProperties.folder = oldFolder.string();
    projectProperties.name = "p";
    SetProjectPath((oldFolder / "p.kve").string());
    ui.propertiesConfirmed = true;
    ui.editProperties = [&](bool) { projectProperties.folder = newFolder.string(); };
    ui.answers = {1};
    ASSERT_TRUE(EditProjectSettings());
    // The dialog has already written the new folder into the record, so a no has to undo that.
    EXPECT_EQ(projectProperties.folder, oldFolder.string()) << "declined: the old folder is back";

    ui.answers = {0};
    ASSERT_TRUE(EditProjectSettings());
    EXPECT_TRUE(fs::is_directory(newFolder));
    // The folder is moved, not copied, and the current path follows to the new place, or the next
    // save would go to a folder that is gone.
    EXPECT_FALSE(fs::exists(oldFolder));
    EXPECT_EQ(CurrentProjectPath(), (newFolder / "p.kve").string());
}

TEST_F(ProjectSettings, RenamingTheFileNeedsAYes)
{
    // A real file is needed here, because the yes renames it on disk.
    const std::string path = SavedProject("alt.kve", 10);
    projectProperties.folder = folder.string();
    projectProperties.name = "alt";
    SetProjectPath(path);
    ui.propertiesConfirmed = true;
    ui.editProperties = [](bool) { projectProperties.name = "neu"; };
    ui.answers = {1};
    ASSERT_TRUE(EditProjectSettings());
    EXPECT_EQ(projectProperties.name, "alt");
    // After the no the name and the path still agree, so the next save goes to the old file.
    EXPECT_EQ(CurrentProjectPath(), path);

    ui.answers = {0};
    ASSERT_TRUE(EditProjectSettings());
    // Path and file change together; the old name must not be left behind as a second copy.
    EXPECT_EQ(CurrentProjectPath(), (folder / "neu.kve").string());
    EXPECT_TRUE(fs::exists(folder / "neu.kve"));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
