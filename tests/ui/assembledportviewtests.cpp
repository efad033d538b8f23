// assembledportviewtests.cpp — the threshold, T-Port and motor-port views reached in the program main starts: by view kind on the real view pool and by the core's request to open a module view.
#include <gtest/gtest.h>

#include <string>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/userinterface.h"
#include "database/allmoduledata.h"
#include "ui/viewframe/poolgroup.h"
#include "kivelements/uicallqueue.h"
#include "ui/viewframe/viewpool.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/assembledprogram.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulepport.h"
#include "ui/views/modulethreshold.h"
#include "ui/views/moduletport.h"

namespace {

constexpr int kReachSegment = 5;
constexpr int kReachModule = 20;

// Compares kind, sub-index and module number only. Neither the segment nor visibility is checked,
// so a non-null result means the pool holds such a view, not that it is on screen.
PoolGroup* ShownView(int kind, int subIndex)
{
    for (const PoolEntry& entry : ViewPool())
        if (entry.view->kind == kind && entry.view->subIndex == subIndex && entry.view->module == kReachModule)
            return entry.view;
    return nullptr;
}

}  // namespace

TEST_F(AssembledProgram, ThresholdAndPortViewsOpenByKindInTheModuleArea)
{
    Start();
    AddKnownModule(LiveModel(), kReachSegment, kReachModule, 8, 0x200101);
    OpenAllocPoolGroup(kReachSegment, kReachModule, kThresholdViewKind, 0, 2, ModuleArea(), 2);
    OpenAllocPoolGroup(kReachSegment, kReachModule, kTPortViewKind, 0, 0, ModuleArea(), 0);
    // Unlike the two direct opens above, this goes through the core's interface, so the queued
    // calls are run before the pool is searched.
    Ui().OpenModuleView(kReachSegment, kReachModule, kPPortViewKind, 0);
    RunQueuedUiCalls();   // what the loop's wake-up runs
    Tick();
    // The cast yields null both when no entry matches and when the view has another class, so the
    // assertion below covers both before the pointer is used.
    auto* threshold = dynamic_cast<ModuleThreshold*>(ShownView(kThresholdViewKind, 2));
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->Register(), 2);
    // The title counts registers from one: register 2 appears as 3.
    EXPECT_EQ(threshold->title, "M 20 " + FormatLangText(2318, 3));
    auto* tport = dynamic_cast<ModuleTPort*>(ShownView(kTPortViewKind, 0));
    ASSERT_NE(tport, nullptr);
    EXPECT_EQ(tport->title, "M 20 " + LangText(1945));
    auto* pport = dynamic_cast<ModulePPort*>(ShownView(kPPortViewKind, 0));
    ASSERT_NE(pport, nullptr);
    EXPECT_EQ(pport->title, "M 20 " + LangText(1947));
    // visible_r() also needs every parent widget visible, which finding the view in the pool does
    // not prove.
    EXPECT_TRUE(pport->visible_r()) << "the last view opened is the one shown";
}
