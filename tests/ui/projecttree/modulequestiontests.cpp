// modulequestiontests.cpp — the questions before a module is overwritten by a paste or replaced by a drop name target and source, and Escape changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <FL/Enumerations.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/access/parameteraccess.h"
#include "kivelements/modelqueries.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "common/viewkinds.h"
#include "database/itemtable.h"
#include "database/moduleoutputs.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "ui/projecttree/moduleclipboard.h"
#include "ui/projecttree/projecttree.h"

namespace {

// Both modules of each test live in this segment, and the model is told that it is its own segment
// before the modules are added.
constexpr int kQuestionSeg = 9;

// The menu callbacks take segment and module packed into their pointer argument, so the result is
// a number and must not be dereferenced. Segment 9 with module 10 gives 9 * 256 + 10 = 2314. The
// module number has to stay below 256, or it would spill into the segment part.
void* ClipboardActionFor(int segment, int module) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(segment * 256 + module)); }


// Builds a small project in the live model, saves it and starts the program with that file, so the
// questions are asked about a loaded project. The last test builds its own project, because it
// needs two different module types.
class ModuleQuestions : public AssembledProgram {
protected:
    // Kitchen (M10) and Hall (M11) in segment 9.
    MainWindow& StartWithTwoModules(const std::string& language)
    {
        const std::string path = (MakeTestFolder("modulequestions") / "two.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(kQuestionSeg);
        // A fatal gtest check returns without a value, which a function returning a reference
        // cannot do, so failures here are only recorded.
        EXPECT_TRUE(live.CreateSegment(kQuestionSeg, 0));
        AddKnownModule(live, kQuestionSeg, 10, 1, 0x200515);
        AddKnownModule(live, kQuestionSeg, 11, 1, 0x200515);
        SetModuleName(live, kQuestionSeg, 10, "Kitchen");
        SetModuleName(live, kQuestionSeg, 11, "Hall");
        // Only the source gets this word, which gives its configuration a value of its own to tell
        // it by.
        SetConfigWord(live, kQuestionSeg, 10, 0x1234);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        // The live model served only to write the file. It is emptied before the start so that
        // what the tests see comes from the file.
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path}, language);
    }
    std::uint32_t HallWord()
    {
        // The result of the read is not checked, so 0 is what the caller gets if nothing is
        // written. The drop test therefore also asks whether the module still exists.
        std::uint32_t word = 0;
        GetConfigWord(LiveModel(), kQuestionSeg, 11, word);
        return word;
    }
};

}  // namespace

TEST_F(ModuleQuestions, PasteNamesTargetAndCopiedModuleAndEscapeKeepsTheTarget)
{
    for (const char* language : {"ENG", "GER"}) {
        SCOPED_TRACE(language);
        StartWithTwoModules(language);
        const std::uint32_t hallBefore = HallWord();
        cb_copyModule(nullptr, ClipboardActionFor(kQuestionSeg, 10));
        std::string shown;
        {
            // The robot has to be in place before the paste, since the question is answered while
            // that call is still running. Its one step stores the text in shown and then presses
            // Escape.
            ModalRobot robot({Reading(shown, Key(FL_Escape, "\x1b"))});
            cb_pasteModule(nullptr, ClipboardActionFor(kQuestionSeg, 11));
            EXPECT_TRUE(robot.Done());
        }
        EXPECT_NE(shown.find("S9 M11 (Hall)"), std::string::npos) << shown;
        EXPECT_NE(shown.find("S9 M10 (Kitchen)"), std::string::npos) << shown;
        // A text that is not found yields npos, the largest value, so a missing source would pass
        // this comparison. The check for Kitchen above rules that out.
        EXPECT_LT(shown.find("S9 M11"), shown.find("S9 M10")) << "the target comes first: " << shown;
        EXPECT_EQ(HallWord(), hallBefore);
        // Each language needs a fresh program, so the fixture is taken down and set up by hand.
        // Ending on SetUp leaves a live fixture for the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(ModuleQuestions, AnOnlineDropNamesTargetAndSourceAndEscapeDeletesNothing)
{
    MainWindow& main = StartWithTwoModules("ENG");
    Tick();
    const std::uint32_t hallBefore = HallWord();
    // The first query now always answers true, which gives the online case. It is set after the
    // start and before the drop.
    SetModelQueries({[] { return true; }, nullptr});
    ProjectTree& tree = *main.projectTree;
    Fl_Tree_Item* target = tree.FindModuleItem(kQuestionSeg, 11);
    Fl_Tree_Item* source = tree.FindModuleItem(kQuestionSeg, 10);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(source, nullptr);
    std::string shown;
    {
        ModalRobot robot({Reading(shown, Key(FL_Escape, "\x1b"))});
        EXPECT_FALSE(tree.DropItem(target, source));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_NE(shown.find("Replace module S9 M11 (Hall) by module S9 M10 (Kitchen)?"), std::string::npos) << shown;
    EXPECT_TRUE(LiveModel().ModuleExists(kQuestionSeg, 11));
    EXPECT_EQ(HallWord(), hallBefore);
}

// A dimmer module with a display panel on its I-Port pasted onto a motor module, whose type has no
// I-Port and keeps its outputs 1 and 2 as the motor pair: the question says whose name and comment
// the target takes, the report names the panel and the two outputs, and no view or tree row of the
// target shows the panel afterwards.
TEST_F(ModuleQuestions, APasteOntoAnotherTypeSaysWhoseNameItTakesAndNamesWhatTheTargetCannotHold)
{
    const std::string path = (MakeTestFolder("modulequestions") / "types.kve").string();
    AllModuleData& live = LiveModel();
    live.SetOwnSegment(kQuestionSeg);
    ASSERT_TRUE(live.CreateSegment(kQuestionSeg, 0));
    AddKnownModule(live, kQuestionSeg, 10, 20, 0x200515).items[Item::kIdentity].data = {0, 0x20, 5, 0x15, 0, 0, 0, 0x20, 5, 0x15, 0, 20, 0, 0};
    AddKnownModule(live, kQuestionSeg, 11, 31, 0x200515).items[Item::kIdentity].data = {0, 0x20, 5, 0x15, 0, 0, 0, 0x20, 5, 0x15, 0, 31, 0, 0};
    SetModuleName(live, kQuestionSeg, 10, "Kitchen");
    SetModuleComment(live, kQuestionSeg, 10, "Upstairs");
    SetModuleName(live, kQuestionSeg, 11, "Blinds");
    // Without the panel on the source, the later checks that no label shows it would pass without
    // proving anything.
    ASSERT_TRUE(SetIPortDevice(live, kQuestionSeg, 10, 0, 76));
    OutputRecord dimmers;
    dimmers.kind = 1;
    for (OutputChannel& out : dimmers.outputs)
        out.mode = 1;
    SetOutputs(live, kQuestionSeg, 10, dimmers);
    ASSERT_TRUE(live.SaveProjectFile(path, "tester"));
    live.Clear();
    live.ClearFlags(~0u);
    MainWindow& main = Start({path});
    Tick();

    cb_copyModule(nullptr, ClipboardActionFor(kQuestionSeg, 10));
    std::string question;
    std::string report;
    {
        // One paste call raises both dialogs, and the steps are taken in this order: first the
        // question, then the report. Done() fails the test if either one never appeared.
        ModalRobot robot({Reading(question, Click("OK")), Reading(report, Click("OK"))});
        cb_pasteModule(nullptr, ClipboardActionFor(kQuestionSeg, 11));
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_NE(question.find("It takes the name and comment of that module."), std::string::npos) << question;
    EXPECT_NE(report.find("Not everything in the template could be applied."), std::string::npos) << report;
    EXPECT_NE(report.find("I-Port WK10B"), std::string::npos) << report;
    EXPECT_NE(report.find("Output 1-2"), std::string::npos) << report;
    std::string name;
    std::string comment;
    GetModuleName(live, kQuestionSeg, 11, name);
    GetModuleComment(live, kQuestionSeg, 11, comment);
    EXPECT_EQ(name + " / " + comment, "Kitchen / Upstairs");

    Tick();
    // The row is looked up only now, after the paste, so no item pointer from before the change is
    // used.
    Fl_Tree_Item* row = main.projectTree->FindModuleItem(kQuestionSeg, 11);
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < row->children(); ++i)
        EXPECT_EQ(std::string(row->child(i)->label()).find("WK10B"), std::string::npos) << row->child(i)->label();
    for (const int kind : {kOverviewViewKind, kKeyViewKind}) {
        OpenAllocPoolGroup(kQuestionSeg, 11, kind, 0, 0, ModuleArea(), kViewLoadOwn);
        Tick();
        // The view is fetched by the same segment, module and kind it was opened with. The check
        // for null ends the test before the pointer is used.
        PoolGroup* view = FindPoolGroupByKey(MakePoolKey(kQuestionSeg, 11, kind, 0));
        ASSERT_NE(view, nullptr) << "kind " << kind;
        EXPECT_EQ(AllLabels(*view).find("WK10B"), std::string::npos) << "kind " << kind << ":\n" << AllLabels(*view);
    }
    CloseAllModuleViews();
}
