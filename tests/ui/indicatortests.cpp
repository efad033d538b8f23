// indicatortests.cpp — the busy window driven from a worker, the bus load bars and the progress bar.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "kivelements/colortheme.h"
#include "kivelements/kivbusywindow.h"
#include "kivelements/kivonlinebutton.h"
#include "kivelements/kivprogressbar.h"
#include "tests/support/languagefixture.h"
#include "tests/ui/uievents.h"

namespace {

std::string MessageText()
{
    const char* label = BusyWindow().message->label();
    return label ? label : "";
}

void Ticks(int count)
{
    for (int i = 0; i < count; ++i)
        BusyWindowTick();
}

class BusyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
    }
    void TearDown() override
    {
        ShowBusyMessage(nullptr, 0);
        BusyWindowTick();
        Pump(0.01);
    }
};

TEST_F(BusyWindowTest, TimedMessageFromWorkerShowsOnNextTickAndHidesAfterItsTicks)
{
    std::thread worker([] { ShowBusyMessage("x", 30); });
    worker.join();
    EXPECT_FALSE(BusyWindow().shown());   // nothing touches widgets before the tick

    BusyWindowTick();
    ASSERT_TRUE(BusyWindow().shown());
    EXPECT_EQ(MessageText(), "x");
    EXPECT_FALSE(BusyWindow().busyBox->visible());
    EXPECT_EQ(std::string(BusyWindow().label()), "T383");

    Ticks(29);
    EXPECT_EQ(MessageText(), "x");
    BusyWindowTick();   // the 30th tick ends the message
    EXPECT_EQ(MessageText(), "");
    BusyWindowTick();
    EXPECT_FALSE(BusyWindow().shown());
}

TEST_F(BusyWindowTest, BlockBouncesAndASecondCallDoesNotRestartIt)
{
    ShowBusyMessage("busy", 0);
    BusyWindowTick();   // shows
    EXPECT_TRUE(BusyWindow().busyBox->visible());
    Ticks(2);
    EXPECT_EQ(BusyWindow().busyBox->position, 2);
    ShowBusyMessage("busy", 0);
    BusyWindowTick();
    EXPECT_EQ(BusyWindow().busyBox->position, 3);
    Ticks(6);
    EXPECT_EQ(BusyWindow().busyBox->position, 9);
    EXPECT_EQ(BusyWindow().busyBox->mode, -1);
    BusyWindowTick();
    EXPECT_EQ(BusyWindow().busyBox->position, 8);

    // A mode of 1 is the bouncing mode: the text stays until it is cleared.
    ShowBusyMessage("held", 1);
    Ticks(50);
    EXPECT_EQ(MessageText(), "held");
    EXPECT_FALSE(BusyWindow().busyBox->visible());
    ShowBusyMessage(nullptr, 0);
    BusyWindowTick();
    EXPECT_FALSE(BusyWindow().shown());
}

std::int64_t fakeTicks = 0;
std::int64_t FakeIndicatorClock() { return fakeTicks; }

constexpr int kTicksPerMs = 10000;

TEST(OnlineButton, SamplesAreTimedByTheClock)
{
    KIVOnlineButton button(0, 0, 60, 20);
    button.clock = FakeIndicatorClock;
    fakeTicks = 500 * kTicksPerMs;
    button.lastSampleTicks = 400 * kTicksPerMs;
    EXPECT_EQ(button.AddTrafficSample(8), 100);
    EXPECT_EQ(button.samples.back().count, 8);
    EXPECT_EQ(button.samples.back().milliseconds, 100);
    EXPECT_EQ(button.AddTrafficSample(-1), 1);   // right after a sample: nothing recorded
    EXPECT_EQ(button.samples[KIVOnlineButton::kSampleCount - 2].count, 0);
    EXPECT_EQ(button.samples.back().count, 8);
    fakeTicks += 50 * kTicksPerMs;
    EXPECT_EQ(button.AddTrafficSample(3), 50);   // the older sample moves one place
    EXPECT_EQ(button.samples[KIVOnlineButton::kSampleCount - 2].count, 8);
}

TEST(OnlineButton, EightTelegramsIn100MsOnOneSegmentDrawAFullBarAsTheGivenStateSays)
{
    StartUi(kLightTheme);
    Fl_Window window(100, 40);
    auto* button = new KIVOnlineButton(0, 0, 60, 20);
    button->color(FL_WHITE);
    auto* half = new KIVOnlineButton(0, 20, 60, 20);
    half->color(FL_WHITE);
    window.end();
    button->samples.back() = {8, 100};
    half->samples.back() = {4, 100};
    button->ShowBusState(true, 0);   // no busy segment still counts as one
    half->ShowBusState(true, 1);
    window.show();
    Pump();
    const int barX = KIVOnlineButton::kSampleCount - 1;
    auto dark = [&window](int x, int y) { return WindowPixels(window, x, y, 1, 1)[0] < 200; };
    EXPECT_TRUE(dark(barX, 1));
    EXPECT_TRUE(dark(barX, 18));
    EXPECT_FALSE(dark(barX, 21));   // half height: the top stays light
    EXPECT_TRUE(dark(barX, 38));
    EXPECT_FALSE(dark(barX - 1, 10));   // an empty sample draws nothing

    // Each state handed over redraws the button by itself.
    button->ShowBusState(true, 2);   // the same load over two segments: half a bar
    Pump();
    EXPECT_FALSE(dark(barX, 1));
    EXPECT_TRUE(dark(barX, 18));
    button->ShowBusState(false, 2);   // offline: no bars
    Pump();
    EXPECT_FALSE(dark(barX, 18));
    EXPECT_DOUBLE_EQ(KIVOnlineButton::Load({8, 100}, 2), 0.5);
}

TEST(ProgressBar, FillsItsPercentOfTheInside)
{
    StartUi(kLightTheme);
    Fl_Window window(120, 20);
    auto* bar = new KIVProgressBar(0, 0, 102, 20);
    bar->color(FL_WHITE);
    bar->percent = 50;
    window.end();
    window.show();
    Pump();
    auto green = [&window](int x) {
        const auto p = WindowPixels(window, x, 10, 1, 1);
        return p[1] > 200 && p[0] < 100 && p[2] < 100;
    };
    EXPECT_TRUE(green(1));
    EXPECT_TRUE(green(50));
    EXPECT_FALSE(green(52));
}

}  // namespace
