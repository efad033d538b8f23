// assembledprojecttests.cpp — the project in the window main starts: offline edits mark the title, the project commands ask to save or keep it, the template tree shows the folders on disk.
#include <gtest/gtest.h>

// Before the toolkit headers: the X11 ones they bring in define None, a name the template tree uses.
#include "ui/projecttree/templatetree.h"

#include <FL/Fl.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>

#include <filesystem>
#include <string>

#include "common/languagetext.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/modelbusoperations.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/uievents.h"
#include "ui/services/longjob.h"

namespace {

class AssembledProject : public AssembledProgram, public ::testing::WithParamInterface<const char*> {
protected:
    // A saved project with segment 9 and module 10, started as the program's argument.
    MainWindow& StartWithProject()
    {
        path = (MakeTestFolder("project") / "haus.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        EXPECT_TRUE(live.CreateModule(9, 10));
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, GetParam());
    }
    // Adds a segment through the menu, with the dialog's first free id.
    void AddSegment()
    {
        ModalRobot robot({Click(LangText(1784))});
        PickMenu(1607);
        EXPECT_TRUE(robot.Done());
        Tick();
    }

    std::string path;
};

}  // namespace

TEST_P(AssembledProject, AProjectGivenAtStartEndsItsLoadThroughTheEventLoopAlone)
{
    // The load's worker hands its end to the loop's wake-up; nothing here runs the handed calls.
    bool ended = false;
    whenShown = [&] {
        for (int turn = 0; turn < 500 && LongJobRunning(); ++turn)
            Fl::wait(0.01);
        ended = !LongJobRunning();
    };
    StartWithProject();
    EXPECT_TRUE(ended);
    EXPECT_EQ(Title(), "KIV-VEK+ :  haus.kve");
}

TEST_P(AssembledProject, AnOfflineEditMarksTheTitleAndCloseAsksToSave)
{
    StartWithProject();
    EXPECT_EQ(Title(), "KIV-VEK+ :  haus.kve");
    AddSegment();
    EXPECT_EQ(Title(), "KIV-VEK+ : *haus.kve");

    // Closing asks; the close box keeps the project and its mark.
    {
        ModalRobot robot({CloseBox()});
        PickMenu(1588);
        EXPECT_TRUE(robot.Done()) << "close asked to save";
    }
    EXPECT_EQ(CurrentProjectPath(), path);
    EXPECT_EQ(Title(), "KIV-VEK+ : *haus.kve");

    // "No" closes without saving.
    {
        ModalRobot robot({Click(LangText(241))});
        PickMenu(1588);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(CurrentProjectPath(), "");
    EXPECT_EQ(Title(), "KIV-VEK+");
    AllModuleData onDisk;
    ASSERT_TRUE(onDisk.LoadProjectFile(path));
    EXPECT_EQ(GetSegmentIds(onDisk, 0), 1) << "the added segment was not saved";
}

TEST_P(AssembledProject, CancellingNewOrOpenKeepsTheProjectAndItsChanges)
{
    StartWithProject();
    AddSegment();
    struct Case {
        int entry;
        const char* what;
    };
    for (const Case c : {Case{1579, "new project: properties cancelled"}, Case{1580, "open: chooser cancelled"}}) {
        SCOPED_TRACE(c.what);
        ModalRobot robot({CloseBox()});
        PickMenu(c.entry);
        EXPECT_TRUE(robot.Done());
        Tick();
        EXPECT_EQ(CurrentProjectPath(), path);
        EXPECT_TRUE(LiveModel().ModuleExists(9, 10));
        EXPECT_EQ(Title(), "KIV-VEK+ : *haus.kve");
    }
}

TEST_P(AssembledProject, TheTemplateTreeShowsTheTemplateFoldersOnDiskWithIcons)
{
    Start({"--no-start-dialog"}, GetParam());
    TemplateTree& tree = *window->templateTree;
    Fl_Tree_Item* standard = tree.find_item(LangText(259).c_str());
    ASSERT_NE(standard, nullptr) << "the standard templates folder is missing from the tree";
    for (int text : {260, 261}) {
        const std::string path = LangText(259) + "/" + LangText(text);
        Fl_Tree_Item* folder = tree.find_item(path.c_str());
        ASSERT_NE(folder, nullptr) << path;
        EXPECT_EQ(tree.Icon(folder), TemplateIcon::Folder);
        EXPECT_NE(folder->usericon(), nullptr) << path << " shows no icon";
    }
    EXPECT_NE(standard->usericon(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AssembledProject, ::testing::Values("ENG", "GER"));
