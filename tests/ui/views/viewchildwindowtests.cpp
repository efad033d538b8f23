// viewchildwindowtests.cpp — a window a module view opens never outlives the view: closing the view closes it, and an Escape afterwards finds nothing of the view.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "ui/viewframe/poolgroup.h"
#include "common/viewkinds.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/uievents.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/views/modulecommands.h"
#include "ui/views/modulekey.h"
#include "ui/views/modulelamps.h"
#include "ui/views/moduleoutputs.h"
#include "ui/views/modulethreshold.h"
#include "ui/views/viewelementcomment.h"

namespace {

// Checks that a child window opened by a module view closes together with that view. The test
// saves a small project, starts the program on it and runs a table of openers, each of which waits
// inside its call until its window is gone. A timeout armed beforehand therefore does the work
// from within that wait: it finds the child, closes the views and notes whether the child is still
// shown.
constexpr int kChildSeg = 9;
constexpr int kChildModule = 10;
constexpr int kIPortModule = 11;   // an I-Port module with a device in its first slot

struct ChildWindowCase {
    const char* name;
    int kind;
    std::function<void(PoolGroup&)> open;   // opens the child window and waits for it
    // The outputs, key, lamp and similar cases use this default; the I-Port row names its own
    // module.
    int module = kChildModule;
};

// While the opener waits: the views close, then Escape goes to the window the view opened.
struct CloseThenEscape {
    // Left out of the search for the child, since the main window is also among the shown windows.
    const Fl_Window* main = nullptr;
    bool childSeen = false;
    bool childOutlivedView = false;

    static void Act(void* data)
    {
        auto& self = *static_cast<CloseThenEscape*>(data);
        // A modal child is found at once. For one that is not modal the loop walks the shown
        // windows and takes the first that is not the main window.
        Fl_Window* child = Fl::modal();
        for (Fl_Window* w = Fl::first_window(); child == nullptr && w != nullptr; w = Fl::next_window(w))
            if (w != self.main)
                child = w;
        if (child == nullptr) {
            // The child may not be up yet, so the search runs again after 0.05 s. It goes on until
            // the test removes the timeout.
            Fl::repeat_timeout(0.05, Act, data);
            return;
        }
        self.childSeen = true;
        CloseAllModuleViews();
        Pump(0.2);
        if (!child->shown())
            return;
        self.childOutlivedView = true;
        PressKey(child, FL_Escape, "");
        ReleaseKey(child, FL_Escape);
        // A last resort after Escape: a child still shown would keep the opener waiting and the
        // test would hang instead of reporting the failure.
        if (child->shown())
            child->hide();
    }
};

class ViewChildWindows : public AssembledProgram {
protected:
    MainWindow& StartWithModule()
    {
        const std::string path = (MakeTestFolder("childwindows") / "children.kve").string();
        AllModuleData& live = LiveModel();
        live.SetOwnSegment(kChildSeg);
        EXPECT_TRUE(live.CreateSegment(kChildSeg, 0));
        AddKnownModule(live, kChildSeg, kChildModule, 26, 0x200515);
        AddKnownModule(live, kChildSeg, kIPortModule, 1, 0x160901);
        SetIPortDevice(live, kChildSeg, kIPortModule, 0, 5);
        EXPECT_TRUE(live.SaveProjectFile(path, "tester"));
        // The modules now live in the project file alone, so what the program shows was loaded
        // from there and not left over in memory.
        live.Clear();
        live.ClearFlags(~0u);
        return Start({path});
    }
};

// Turns an opener for one view class into one for PoolGroup. The class is named at the call
// because a lambda converts to a function pointer only when the parameter type is not being
// deduced.
template <typename View>
std::function<void(PoolGroup&)> OnView(void (*open)(View&))
{
    return [open](PoolGroup& view) {
        auto* typed = dynamic_cast<View*>(&view);
        // Leaves just the lambda on failure. No child opens then, so the case also fails on
        // childSeen.
        ASSERT_NE(typed, nullptr);
        open(*typed);
    };
}

}  // namespace

TEST_F(ViewChildWindows, ClosingTheViewClosesWhatItOpenedAndEscapeThereAfterIsHarmless)
{
    const ChildWindowCase cases[] = {
        {"dimming-curve editor", kOutputsViewKind, OnView<ModuleOutputs>([](ModuleOutputs& v) { v.OnCurveButton(0); })},
        {"DALI settings", kOutputsViewKind, OnView<ModuleOutputs>([](ModuleOutputs& v) { v.OnDaliButton(); })},
        {"key view's command editor", kKeyViewKind, OnView<ModuleKey>([](ModuleKey& v) { v.EditCommand(0, 0); })},
        {"key view's target", kKeyViewKind, OnView<ModuleKey>([](ModuleKey& v) { (void)v.EditTarget(0); })},
        {"commands view's target", kCommandsViewKind,
         OnView<ModuleCommands>([](ModuleCommands& v) { v.EditTarget(0, 0); })},
        {"threshold view's command editor", kThresholdViewKind,
         OnView<ModuleThreshold>([](ModuleThreshold& v) { v.EditCommand(0, 0, true); })},
        {"LED view's target", kLampsViewKind, OnView<ModuleLamps>([](ModuleLamps& v) { v.OnTargetClicked(0); })},
        {"comment dialog", kLampsViewKind, [](PoolGroup& v) { (void)EditViewElementComment(v, 1, 0, 0); }},
        {"I-Port device's row target", kIPortDeviceViewKind,
         OnView<ModuleIPortDevice>([](ModuleIPortDevice& v) { v.PickRowTarget(0); }), kIPortModule},
    };
    MainWindow& main = StartWithModule();
    for (const ChildWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAllocPoolGroup(kChildSeg, c.module, c.kind, 0, 0, nullptr, 0);
        Pump(0.01);
        ASSERT_FALSE(ViewPool().empty());
        PoolGroup* view = ViewPool().front().view;
        ASSERT_EQ(view->kind, c.kind);
        CloseThenEscape act;
        act.main = &main;
        // Must come before the opener, which does not return while its window is open.
        Fl::add_timeout(0.05, CloseThenEscape::Act, &act);
        c.open(*view);
        // act lives on the stack of this pass, so a timeout still pending when no child appeared
        // would later reach a dead object.
        Fl::remove_timeout(CloseThenEscape::Act, &act);
        Pump(0.05);
        EXPECT_TRUE(act.childSeen);
        EXPECT_FALSE(act.childOutlivedView);
        // An empty pool is also what the next case relies on, as it takes the front entry for its
        // own view.
        EXPECT_TRUE(ViewPool().empty());
    }
}
