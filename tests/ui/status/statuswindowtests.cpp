// statuswindowtests.cpp — the status window against simulated modules: what its slow work asks, what its fast work shows, its buttons' commands, its hide when offline, and F6 reaching it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "buscommunication/requestqueue.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivinput.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordinguitimer.h"
#include "tests/ui/uievents.h"
#include "ui/kit/powerbutton.h"
#include "ui/status/statuswindow.h"
#include "ui/services/toolwindows.h"

namespace {

// Runs the status window against a simulated module and looks at both ends: the telegrams waiting
// in the request queue and the fields on screen. An answer reaches a field in two steps: the rig
// runs the bus until it is quiet, then RefreshIntervalWindows brings the result into the window.
// Button tests skip the bus and read the queued telegrams through Deferred or Queued. This flag is
// the connection state the window sees through StatusConnected, and SetUp puts it back to true for
// each test.
bool statusOnline = true;
bool StatusConnected() { return statusOnline; }

constexpr int kModule = 20;

// Bytes 5 to 7 of a telegram, as far as these tests compare it. The defaulted equality lets whole
// vectors be compared.
struct Sent {
    int command;
    int byte6;
    int byte7;
    friend bool operator==(const Sent&, const Sent&) = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages. Hexadecimal matches
// the way most expected values are written.
void PrintTo(const Sent& s, std::ostream* os)
{
    *os << std::hex << s.command << " " << s.byte6 << " " << s.byte7;
}

// Keeps the queue's order, so an expected list also fixes which command goes first.
std::vector<Sent> Deferred()
{
    std::vector<Sent> out;
    for (const RequestEntry& e : GlobalRequestQueue().DeferredEntries(0))
        out.push_back({e.telegram.bytes[5], e.telegram.bytes[6], e.telegram.bytes[7]});
    return out;
}

// Looks in the table and among the deferred entries, so a count of 0 means the command waits in
// neither. Each comparison adds 1 or 0.
int Queued(int command)
{
    int count = 0;
    for (const RequestEntry& e : GlobalRequestQueue().TableEntries(0))
        count += e.telegram.bytes[5] == command;
    for (const RequestEntry& e : GlobalRequestQueue().DeferredEntries(0))
        count += e.telegram.bytes[5] == command;
    return count;
}

class StatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        SetModelQueries({StatusConnected, nullptr});
        statusOnline = true;
    }
    void TearDown() override
    {
        for (const auto& entry : ProgramUpdateThread().Entries())
            entry.window->HideWindow();
        Pump(0.01);
        SetModelQueries({});
    }
    // The module in the model and on the simulated bus.
    void AddModule(std::int32_t firmware, const std::map<int, std::array<std::uint8_t, 13>>& answers = {})
    {
        // The simulated module and the model's entry get the same id, type and firmware, so the
        // window's requests find a module that fits what the model says.
        SimulatedModule sim;
        sim.id = kModule;
        sim.hardwareType = 11;
        sim.firmware = firmware;
        sim.statusValues = answers;
        rig.modules.Add(sim);
        AddKnownModule(LiveModel(), PipelineRig::kSegment, kModule, 11, firmware);
    }
    Status& Open()
    {
        ToolWindows program;
        UpdateIntervalWindow* window = program.MakeStatusWindow(kStatusWindowKind, 0, kModule, "status", 10, 10);
        window->Show();
        program.Register(window, 1);
        return dynamic_cast<Status&>(*window);
    }

    PipelineRig rig;
    // Stands in for the real timer: it records what is armed, and a test fires it by hand instead
    // of waiting.
    RecordingUiTimer timer;
};

TEST_F(StatusWindowTest, AnswersOfEveryStatusRequestShowInTheirOwnFields)
{
    // 90061 s = 1501 minutes and 1 second.
    AddModule(0x1E0B18, {{0xFD00, {1501 / 256, 1501 % 256, 1, 0xC0}},
                         {0xFB01, {1, 10, 20, 0, 11, 21, 0, 12, 22, 0, 13, 23, 0}},
                         {0xFB02, {2, 100, 110, 0, 101, 111, 0, 102, 112, 0, 103, 113, 0}}});
    Status& window = Open();
    // The answers must have arrived before the refresh, or the fields would be filled from a model
    // without them.
    ASSERT_TRUE(rig.RunUntilQuiet(5000));
    RefreshIntervalWindows(ProgramUpdateThread());

    EXPECT_STREQ(window.runTime->value(), "1d1h1m1s");
    // After the leading block number each output has three bytes, so the fourth takes the last
    // three. 13 and 23 are half percents, giving 6.5% and 11.5%; 103 gives 51.5% and, being odd,
    // sets the flag, while 113 is shown as it is.
    const Status::OutputRow& fourth = window.outputs[3];
    EXPECT_STREQ(fourth.levelA->value(), "6.5%");
    EXPECT_STREQ(fourth.levelB->value(), "11.5%");
    EXPECT_STREQ(fourth.valueD->value(), "51.5%");
    EXPECT_STREQ(fourth.valueE->value(), "113");
    EXPECT_EQ(fourth.flag->value(), 1) << "bit 0 of D";
    EXPECT_EQ(window.keys[0][6]->color(), window.keys[0][7]->color()) << "key locks C0: keys 7 and 8";
    EXPECT_NE(window.keys[0][6]->color(), window.keys[0][5]->color());
}

TEST_F(StatusWindowTest, RunTimeNamesOnlyTheUnitsAboveZeroAndAlwaysTheSeconds)
{
    // Milliseconds are cut, not rounded: 59999 gives 59s. A zero unit is left out even between
    // others, so 3600000 is 1h0s without minutes.
    const std::pair<std::int64_t, const char*> cases[] = {
        {90061000, "1d1h1m1s"}, {3600000, "1h0s"}, {5000, "5s"}, {59999, "59s"}, {0, "0s"}, {86400000, "1d0s"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(FormatRunTime(ms), text) << ms;
}

TEST_F(StatusWindowTest, PowerButtonSendsShortPressHoldAndReleaseAsTheTimerDecides)
{
    AddModule(0x1E0B18);
    Status& window = Open();
    RefreshIntervalWindows(ProgramUpdateThread());
    PowerButton& button = *window.outputs[3].power;
    const int x = button.x() + 5;
    const int y = button.y() + 5;

    Mouse(&window, FL_PUSH, x, y);
    Mouse(&window, FL_RELEASE, x, y);   // before the 0.3 s are over
    EXPECT_FALSE(timer.FirePending()) << "the release cancelled the hold";
    // The exact comparison also shows that opening the window left nothing among the deferred
    // entries.
    EXPECT_EQ(Deferred(), (std::vector<Sent>{{0x23, 0xFD, 0x04}}));

    GlobalRequestQueue().Clear();
    Mouse(&window, FL_PUSH, x, y);
    ASSERT_EQ(timer.Armed().back().seconds, PowerButton::kHoldSeconds);
    // Pressing alone sends nothing, since it is not yet known whether this becomes a short press
    // or a hold.
    EXPECT_TRUE(Deferred().empty());
    EXPECT_TRUE(timer.FirePending());
    EXPECT_EQ(Deferred(), (std::vector<Sent>{{0x23, 0xFD, 0x0C}}));
    Mouse(&window, FL_RELEASE, x, y);
    // After a hold the release adds its own command, 0xFE, instead of the short press's 0x04.
    EXPECT_EQ(Deferred(), (std::vector<Sent>{{0x23, 0xFD, 0x0C}, {0x23, 0xFD, 0xFE}}));
}

TEST_F(StatusWindowTest, KeyRelayAndLedButtonsSendTheirCommands)
{
    AddModule(0x1E0B18);
    Status& window = Open();
    RefreshIntervalWindows(ProgramUpdateThread());
    GlobalRequestQueue().Clear();
    window.keys[2][2]->do_callback();
    window.relays[5]->do_callback();
    window.leds[11][3]->do_callback();
    // Relay index 5 becomes the bit 1 << 5 = 0x20. The LED button sends its second index unchanged
    // as 3 and its first counted from one, 11 + 1 = 12.
    EXPECT_EQ(Deferred(), (std::vector<Sent>{{0x0D, 0x00, 0x04}, {0x13, 0x00, 0x20}, {0x16, 3, 12}}));
}

TEST_F(StatusWindowTest, OfflineTheWindowHidesAtTheNextTickAndItsRequestsLeave)
{
    AddModule(0x1E0B18);
    Status& window = Open();
    EXPECT_GT(Queued(0x6E), 0);
    EXPECT_GT(Queued(0x12), 0);
    statusOnline = false;
    RefreshIntervalWindows(ProgramUpdateThread());
    EXPECT_FALSE(window.shown());
    EXPECT_TRUE(ProgramUpdateThread().Entries().empty());
    // Counts cannot be negative, so a sum of 0 means that each of the three commands is gone.
    EXPECT_EQ(Queued(0x6E) + Queued(0x12) + Queued(0x1A), 0);
}

TEST_F(StatusWindowTest, PauseStopsTheSlowWorkAndItsEndSendsEverythingAgain)
{
    AddModule(0x1E0B18);
    Status& window = Open();
    // Emptied so that the later counts cover just what the button and the end of the pause queue.
    GlobalRequestQueue().Clear();
    window.pause->value(1);
    window.pause->do_callback();
    EXPECT_TRUE(window.requestBlocks->active());
    EXPECT_EQ(ProgramUpdateThread().Entries().front().interval, UpdateIntervalThread::kPaused);
    window.requestBlocks->do_callback();
    EXPECT_EQ(Queued(0x12), 10);
    window.pause->value(0);
    window.pause->do_callback();
    EXPECT_EQ(ProgramUpdateThread().Entries().front().interval, 1);
    EXPECT_FALSE(window.requestBlocks->active());
    EXPECT_EQ(Queued(0x6E), 4) << "the schedule starts afresh";
}

}  // namespace
