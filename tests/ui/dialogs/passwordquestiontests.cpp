// passwordquestiontests.cpp — a module that asks for its password on the bus is asked about once per connection, by the name and segment the tree shows, and never after the link is lost.
#include <gtest/gtest.h>

#include <string>

#include <FL/Enumerations.H>
#include <FL/Fl_Window.H>

#include "common/awakeevent.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "kivelements/modelqueries.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/modalrobot.h"
#include "ui/dialogs/modulepassworddialogs.h"

namespace {

constexpr int kAskingSegment = 5;
constexpr int kAskingModule = 20;

class PasswordQuestion : public AssembledProgram {
protected:
    MainWindow& StartWithModule()
    {
        const std::string path = (MakeTestFolder("passwordquestion") / "own.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(kAskingSegment);
        EXPECT_TRUE(live.CreateSegment(kAskingSegment, 0));
        EXPECT_TRUE(live.CreateSegment(7, 0));
        AddKnownModule(live, kAskingSegment, kAskingModule, 1, 0x200515);
        SetModuleName(live, kAskingSegment, kAskingModule, "Kitchen");
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path});
    }
    // The module asks on the bus, which names the own segment 0; returns the question's title,
    // empty when none came. The question is left with Escape.
    std::string ModuleAsks()
    {
        std::string title;
        ModalRobot robot({[&title](Fl_Window& dialog) {
            title = dialog.label() != nullptr ? dialog.label() : "";
            Key(FL_Escape, "\x1b")(dialog);
        }});
        AwakeEvent event;
        event.code = AwakeCode::kPasswordQuery;
        event.argument = {0, kAskingModule, 0, 0};
        AwakeMailbox.TryPush(event);
        Tick();
        Tick();
        return title;
    }
};

}  // namespace

TEST_F(PasswordQuestion, AskedOnceAConnectionByTheTreesSegmentAndNeverOffline)
{
    StartWithModule();
    SetModelQueries({[] { return true; }, nullptr});
    ForgetModulePasswordQuestions();
    EXPECT_EQ(ModuleAsks(), "What is the password of module S5 M20 (Kitchen)?");
    EXPECT_EQ(ModuleAsks(), "") << "Escape skips the module until the next connect";
    ForgetModulePasswordQuestions();   // what the user's connect does
    EXPECT_EQ(ModuleAsks(), "What is the password of module S5 M20 (Kitchen)?");

    ForgetModulePasswordQuestions();
    SetModelQueries({[] { return false; }, nullptr});
    EXPECT_EQ(ModuleAsks(), "") << "a question from before the link was lost";
}
