// assembledopenfailuretests.cpp — a file that does not open is named to the user with the reason, in the user's language: a project or recording given at start, a template used from the template tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>

#include "common/languagetext.h"
#include "common/templatesinifile.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "ui/projecttree/templatetree.h"

namespace {


void WriteOpenFailureFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct FailedStart {
    const char* file;
    std::string bytes;
    int title;    // a format with the path
    int reason;
    bool loadsAsJob;   // a project loads beside the shown main window
};

}  // namespace

using AssembledOpenFailures = AssembledProgram;

TEST_F(AssembledOpenFailures, AProjectOrRecordingGivenAtStartThatDoesNotLoadIsNamedWithTheReason)
{
    const FailedStart cases[] = {
        {"damaged.kve", std::string(300, '\x5A'), 267, 1788, true},
        {"short.bmo", "abc", 2396, 2399, false},
    };
    for (const char* language : {"ENG", "GER"}) {
        for (const FailedStart& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.file);
            const std::filesystem::path path = MakeTestFolder("openfailures") / c.file;
            WriteOpenFailureFile(path, c.bytes);
            std::string shown;
            {
                const auto answer = [&shown] { return std::vector<ModalRobot::Step>{Reading(shown, Click("OK"))}; };
                std::optional<ModalRobot> robot;
                // A project loads beside the shown main window: the robot starts after the window,
                // so it answers the message, not the window.
                if (c.loadsAsJob)
                    whenShown = [&] { robot.emplace(answer()); };
                else
                    robot.emplace(answer());
                Start({path.string()}, language);
                EXPECT_TRUE(robot->Done());
            }
            const std::string title = LangText(c.title);
            EXPECT_NE(shown.find(title.substr(0, title.find('%'))), std::string::npos) << shown;
            EXPECT_NE(shown.find(path.string()), std::string::npos) << shown;
            EXPECT_NE(shown.find(LangText(c.reason)), std::string::npos) << shown;
            TearDown();
            SetUp();
        }
    }
}

TEST_F(AssembledOpenFailures, ADamagedTemplateUsedFromTheTemplateTreeIsNamedWithTheReason)
{
    MainWindow& main = Start();
    TemplateTree& tree = *main.templateTree;
    const std::filesystem::path path = std::filesystem::path(TemplatesIni().TemplatesFolder()) / "broken.kve";
    WriteOpenFailureFile(path, std::string(64, '\x11'));
    Fl_Tree_Item* userTemplates = nullptr;
    for (int i = 0; i < tree.root()->children(); ++i)
        if (tree.root()->child(i)->label() != nullptr && tree.root()->child(i)->label() == LangText(262))
            userTemplates = tree.root()->child(i);
    ASSERT_NE(userTemplates, nullptr);
    tree.currentRow = tree.KIVTree::AddItem("broken", userTemplates);
    ASSERT_EQ(tree.TemplatePath(tree.currentRow), path.string());
    std::string shown;
    {
        ModalRobot robot({Reading(shown, Click("OK"))});
        TemplateTree::StartAutoProgramming(nullptr, &tree);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_NE(shown.find("The template could not be opened: " + path.string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("The file is damaged or is not a template file."), std::string::npos) << shown;
}
