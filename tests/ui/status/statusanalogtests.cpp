// statusanalogtests.cpp — the analog status window: its threshold and value requests by firmware, how it shows values that are missing or in error, and where it places limits and setpoints.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include "buscommunication/requestqueue.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/uievents.h"
#include "ui/status/statusanalogwindow.h"
#include "ui/services/toolwindows.h"

namespace {

// Drives one analog status window through the live model, the request queue and the update thread,
// without running the bus. Open puts a module into the model, then makes, shows and registers the
// window, and by then its requests are queued. A test changes the model and calls
// RefreshIntervalWindows, which makes the window show the new state. The window learns whether it
// is online from this flag through AnalogConnected. Model, queue and update thread are reached
// through global functions, so what one step leaves there the next one sees.
bool analogOnline = true;
bool AnalogConnected() { return analogOnline; }
constexpr int kAnalogModule = 20;

// Takes the entries in queue order, so comparing the returned vector checks the order of the
// requests as well as their number.
std::vector<int> DeferredByte7Of(int command)
{
    std::vector<int> out;
    for (const RequestEntry& e : GlobalRequestQueue().DeferredEntries(0))
        if (e.telegram.bytes[5] == command)
            out.push_back(e.telegram.bytes[7]);
    return out;
}

class StatusAnalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        SetModelQueries({AnalogConnected, nullptr});
        // A test that went offline leaves the flag false, and the next window would then hide at
        // its first refresh.
        analogOnline = true;
    }
    void TearDown() override
    {
        // Hiding takes a window out of the update thread. One left behind could be the entry that
        // front() returns in a later test.
        for (const auto& entry : ProgramUpdateThread().Entries())
            entry.window->HideWindow();
        Pump(0.01);
        SetModelQueries({});
    }
    StatusAnalog& Open(std::int32_t firmware)
    {
        // The requests depend on the firmware, so the module must carry it before the window
        // opens.
        module = &AddKnownModule(LiveModel(), PipelineRig::kSegment, kAnalogModule, 11, firmware);
        ToolWindows program;
        UpdateIntervalWindow* window =
            program.MakeStatusWindow(kAnalogStatusWindowKind, 0, kAnalogModule, "analog", 10, 10);
        window->Show();
        program.Register(window, 60);
        return dynamic_cast<StatusAnalog&>(*window);
    }
    void SetRegister(int reg, std::uint8_t variable, std::uint16_t limit)
    {
        ThresholdRegisterRecord record;
        // Read first, so that the fields other than the mode and the first limit go back as they
        // were.
        GetThresholdRegister(LiveModel(), 0, kAnalogModule, reg, record);
        record.mode = variable;
        record.limits[0] = limit;
        SetThresholdRegister(LiveModel(), 0, kAnalogModule, reg, record);
    }

    PipelineRig rig;
    ModuleData* module = nullptr;
};

TEST_F(StatusAnalogTest, ThresholdRequestsFollowTheVariableModel)
{
    Open(0x160901);
    EXPECT_EQ(DeferredByte7Of(0x2B), (std::vector<int>{0x80, 0x81, 0x82, 0x83}));
    EXPECT_EQ(DeferredByte7Of(0x28), (std::vector<int>{0x06, 0xFF, 0xFF}));
    // Window, requests and module all go, so the second Open adds the module with the older
    // firmware and the queue holds the older window's requests alone.
    for (const auto& entry : ProgramUpdateThread().Entries())
        entry.window->HideWindow();
    GlobalRequestQueue().Clear();
    LiveModel().DeleteModule(PipelineRig::kSegment, kAnalogModule);
    StatusAnalog& older = Open(0x150901);
    EXPECT_EQ(DeferredByte7Of(0x2B), (std::vector<int>{0xFF}));
    EXPECT_EQ(DeferredByte7Of(0x28), (std::vector<int>{0x06, 0x00, 0x00, 0x01}));
    RefreshIntervalWindows(ProgramUpdateThread());
    // With start 0, rfind can match at the first character or not at all, so this tests the prefix
    // alone.
    EXPECT_EQ(std::string(older.variables[1]->label()).rfind("R1Var: ", 0), 0u) << "the row prefix, then the source";
    EXPECT_FALSE(older.variables[3]->visible()) << "three variables in the older model";
}

TEST_F(StatusAnalogTest, MissingValuesShowDashesInRedAndUnreportedOnesGoInactive)
{
    StatusAnalog& window = Open(0x160901);
    {
        auto lock = LiveModel().Lock();
        module->liveValues[0] = 0x8181;
        module->liveValues[1] = 0xFFFF;
    }
    window.variables[1]->value("12.5");
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_STREQ(window.variables[0]->value(), "---");
    EXPECT_EQ(window.variables[0]->textcolor(), 88u);
    EXPECT_FALSE(window.variables[1]->active());
    EXPECT_STREQ(window.variables[1]->value(), "12.5") << "keeps its text";
}

TEST_F(StatusAnalogTest, ASecondRegisterOnOneVariableInsertsARowBelowIt)
{
    StatusAnalog& window = Open(0x160901);
    SetRegister(0, 2, 100);
    SetRegister(1, 2, 200);
    RefreshIntervalWindows(ProgramUpdateThread());
    const int row = window.variables[2]->y();
    // With row at 100 the groups stand at 92 and 116, and the next variable at 148, two rows of 24
    // below.
    EXPECT_EQ(window.thresholdGroups[0]->y(), row - 8);
    EXPECT_EQ(window.thresholdGroups[1]->y(), row + 24 - 8) << "a new row right below the variable's";
    EXPECT_EQ(window.variables[3]->y(), row + 48) << "the following rows move down";
    EXPECT_FALSE(window.thresholdGroups[2]->visible());

    analogOnline = false;
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_TRUE(ProgramUpdateThread().Entries().empty()) << "offline the window hides";
}

TEST_F(StatusAnalogTest, PauseAndResumeChangeTheRequestPeriodFromSixtyToFive)
{
    StatusAnalog& window = Open(0x160901);
    // Setting the value does not run the callback, so the test calls it as a click would.
    window.pause->value(1);
    window.pause->do_callback();
    EXPECT_EQ(ProgramUpdateThread().Entries().front().interval, UpdateIntervalThread::kPaused);
    window.pause->value(0);
    window.pause->do_callback();
    // Open registered the window with 60, so the end of a pause sets a period of its own and does
    // not restore the earlier one.
    EXPECT_EQ(ProgramUpdateThread().Entries().front().interval, 5);
}

}  // namespace
