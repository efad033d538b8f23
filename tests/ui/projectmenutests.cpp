// projectmenutests.cpp — the project menu: the queued-request question, the disconnection order, and the CSV and XML export files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "buscommunication/requestqueue.h"
#include "common/projectsfolder.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "kivelements/colortheme.h"
#include "kivelements/modelqueries.h"
#include "tests/support/filetext.h"
#include "tests/support/languagefixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/projectmenucommands.h"

namespace {

namespace fs = std::filesystem;

// Runs project menu commands against a recording user interface and checks what they asked, in
// which order, and which files they wrote. The model, the project path and the request queue
// belong to the whole process, so the fixture empties them before each test. The first test
// installs this function, or null, as the query for the online state. Chosen files and answers are
// put in the recorder before a command runs, and an export's file is read only after
// WaitForLongJob.
bool Online() { return true; }

class ProjectMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        LiveModel().Clear();
        SetProjectPath({});
        GlobalRequestQueue().Clear();
        // The process id in the name keeps two test processes running at once out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("projectmenu" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The queries outlive the fixture, so the online answer of the last case would otherwise
        // reach later tests.
        SetModelQueries({});
        GlobalRequestQueue().Clear();
        // With an error code given, remove_all reports a file it cannot delete through it instead
        // of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
        Pump(0.01);
    }
    // A default telegram will do, as the cases only need the queue not to be empty.
    void QueueRequest() { GlobalRequestQueue().PushFront(Telegram{}, 0, 0, 0); }
    std::string File(const char* name) const { return (folder / name).string(); }

    RecordingUi ui;
    fs::path folder;
};

TEST_F(ProjectMenu, QueuedRequestsAreQuestionedOnlyWhileOnline)
{
    struct Case {
        const char* name;
        ProjectMenuCommand command;
        bool online;
        bool queued;
        const char* answer;   // button pressed in the question; null: no question expected
        bool disconnects;
        const char* operation;   // what the operation asked of the window first; null: it did not run
    };
    // Fifth row traced: online with a request queued, the robot presses T238, the disconnection is
    // noted as "disconnect 0", and one chooser start shows that the open went on.
    const Case cases[] = {
        {"offline with a queue: new goes on", ProjectMenuCommand::New, false, true, nullptr, true, "NewProperties"},
        {"online, empty queue: close disconnects", ProjectMenuCommand::Close, true, false, nullptr, true, "AskViews"},
        {"answer 1 keeps everything", ProjectMenuCommand::Open, true, true, "T239", false, nullptr},
        {"close box keeps everything", ProjectMenuCommand::Recent, true, true, "", false, nullptr},
        {"answer 0: open disconnects first", ProjectMenuCommand::Open, true, true, "T238", true, "chooser"},
        {"save never disconnects", ProjectMenuCommand::Save, true, true, "T238", false, "chooser"},
        {"save as never disconnects", ProjectMenuCommand::SaveAs, true, true, "T238", false, "chooser"},
        {"settings neither asks nor disconnects", ProjectMenuCommand::Settings, true, true, nullptr, false, "Properties"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetModelQueries({c.online ? Online : nullptr, nullptr});
        GlobalRequestQueue().Clear();
        if (c.queued)
            QueueRequest();
        ui.calls.clear();
        ui.chooserStarts.clear();
        std::vector<std::string> order;
        ui.editProperties = [&](bool) { order.push_back("Properties"); };
        // The text carries the number of window calls made so far, so a disconnection that came
        // after the first call would read "disconnect 1" and fail the check.
        const auto disconnect = [&] { order.push_back("disconnect " + std::to_string(ui.calls.size())); };
        if (c.answer) {
            // An empty answer means the close box; a null one never gets here, because no question
            // is expected then.
            ModalRobot robot({*c.answer ? Click(c.answer) : CloseBox()});
            RunProjectMenuCommand(c.command, disconnect, File("gone.kve"));
            EXPECT_TRUE(robot.Done());
        } else {
            RunProjectMenuCommand(c.command, disconnect, File("gone.kve"));
        }
        // The disconnection comes before the operation touched the window.
        EXPECT_EQ(!order.empty() && order[0] == "disconnect 0", c.disconnects);
        // The recorder keeps chooser starts apart from its other calls, so either list shows that
        // the operation ran.
        const bool ran = !ui.calls.empty() || !ui.chooserStarts.empty();
        EXPECT_EQ(ran, c.operation != nullptr);
        if (c.operation && std::string(c.operation) == "chooser") {
            EXPECT_EQ(ui.chooserStarts.size(), 1u);
        } else if (c.operation) {
            EXPECT_EQ(ui.calls.at(0), c.operation);
        }
        Pump(0.01);
    }
}

TEST_F(ProjectMenu, CsvExportForcesItsExtensionAndAsksBeforeOverwriting)
{
    std::string projects;
    ASSERT_TRUE(GetProjectsFolder(projects));

    ui.chosenFiles = {File("x.txt")};
    ExportCsvCommand();
    ASSERT_TRUE(WaitForLongJob());
    EXPECT_EQ(ui.chooserStarts.at(0), projects) << "no project file and no earlier choice";
    EXPECT_TRUE(fs::exists(File("x.csv")));
    EXPECT_FALSE(fs::exists(File("x.txt")));
    EXPECT_TRUE(ui.questions.empty());

    // An existing file: answer 1 writes nothing, answer 0 writes.
    { std::ofstream(File("keep.csv")) << "earlier"; }
    // Both choices lead to the same existing file: "keep" gets its extension added and "keep.csv"
    // has it already. The answers are used in the same order, 1 for the first export and 0 for the
    // second.
    ui.chosenFiles = {File("keep"), File("keep.csv")};
    ui.answers = {1, 0};
    ui.lastChooserFolder = folder.string();
    ExportCsvCommand();
    ASSERT_TRUE(WaitForLongJob());
    EXPECT_EQ(ui.chooserStarts.at(1), folder.string()) << "after any file choice it starts there";
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], "<" + File("keep.csv") + "> T248");
    EXPECT_EQ(ui.questionTitles[0], "T621");
    EXPECT_EQ(ReadFileText(File("keep.csv")), "earlier");
    ExportCsvCommand();
    ASSERT_TRUE(WaitForLongJob());
    EXPECT_NE(ReadFileText(File("keep.csv")), "earlier");
}

TEST_F(ProjectMenu, XmlExportStartsInTheProjectsFolderAndNamesTheProgram)
{
    std::string projects;
    ASSERT_TRUE(GetProjectsFolder(projects));
    ui.lastChooserFolder = folder.string();   // not consulted by the XML export
    ui.chosenFiles = {File("y")};
    ExportXmlCommand();
    ASSERT_TRUE(WaitForLongJob());
    EXPECT_EQ(ui.chooserStarts.at(0), projects);
    EXPECT_NE(ReadFileText(File("y.xml")).find("<Generator>KIV-VEK+ 1.0.33</Generator>"), std::string::npos);
    EXPECT_EQ(XmlGeneratorText(), "KIV-VEK+ 1.0.33");

    // A file that cannot be written is reported to the user.
    ui.chosenFiles = {File("missing/z.xml")};
    // The folder "missing" was never created, so the file cannot be opened for writing.
    ExportXmlCommand();
    ASSERT_TRUE(WaitForLongJob());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(File("missing/z.xml")), std::string::npos);
}

}  // namespace
