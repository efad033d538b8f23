// assembledfunctionviewtests.cpp — the timer, commands, LED outputs and logic sums views in the program main starts: each kind opens in the module area and a save reaches the project.
#include <gtest/gtest.h>

#include <string>

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/poolgroup.h"
#include "kivelements/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/uievents.h"
#include "ui/views/moduletimer.h"

namespace {

class AssembledFunctionViews : public AssembledProgram {
protected:
    // A saved project with module 10 of segment 9, started as the program's argument.
    MainWindow& StartWithModule()
    {
        const std::string path = (MakeTestFolder("functionviews") / "views.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(9);
        EXPECT_TRUE(live.CreateSegment(9, 0));
        AddKnownModule(live, 9, 10, 1, 0x200515);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path});
    }
};

}  // namespace

TEST_F(AssembledFunctionViews, EachKindOpensInTheModuleAreaAndATimerSaveMarksTheProject)
{
    MainWindow& main = StartWithModule();
    for (int kind : {kLampsViewKind, kSumsViewKind, kTimerViewKind, kCommandsViewKind, kBinarySensorViewKind,
                     kTransponderViewKind}) {
        OpenAllocPoolGroup(9, 10, kind, 0, 0, nullptr, 0);
        Pump(0.01);
        ASSERT_FALSE(ViewPool().empty());
        PoolGroup* view = ViewPool().front().view;
        EXPECT_EQ(view->kind, kind);
        EXPECT_EQ(view->window(), static_cast<Fl_Window*>(&main)) << "kind " << kind << " is not in the module area";
        EXPECT_TRUE(view->visible_r()) << "kind " << kind;
    }
    Tick();
    EXPECT_EQ(Title().find('*'), std::string::npos) << "opening views changed the project: " << Title();
    OpenAllocPoolGroup(9, 10, kTimerViewKind, 0, 0, nullptr, 0);
    auto* timer = dynamic_cast<ModuleTimer*>(ViewPool().front().view);
    ASSERT_NE(timer, nullptr);
    timer->running->value(1);
    timer->running->do_callback();
    timer->tableChoice->value(1);
    timer->keyChoice->value(4);
    timer->seconds->value("5");
    timer->Save();
    Tick();
    TimerRecord stored;
    ASSERT_TRUE(GetTimer(LiveModel(), 9, 10, stored));
    EXPECT_EQ(stored.enabled, 1);
    EXPECT_EQ(stored.key, 3);
    EXPECT_EQ(stored.timeMs, 5000U);
    EXPECT_NE(Title().find('*'), std::string::npos) << Title();
}
