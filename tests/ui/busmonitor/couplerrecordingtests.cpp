// The coupler's own recording from the monitor's tool bar: the dialog with the coupler's settings,
// sending them, the read-out over the simulated coupler and the merge into the monitor.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <string>
#include <vector>

#include "buscommunication/busconnection.h"
#include "buscommunication/couplerrecording.h"
#include "common/ownsegment.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivtoolbar.h"
#include "protocol/telegram.h"
#include "protocol/telegramframe.h"
#include "tests/support/shownlinetexts.h"
#include "tests/sim/couplerinterface.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/modelfixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/busmonitorfixture.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/onlinemainwindow.h"
#include "tests/ui/uievents.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/couplerrecordingdialog.h"
#include "ui/uitick.h"

namespace {

// The own segment and module 30 are both placed under this number, so the module number in the
// simulated coupler's answer matches an entry in the live model.
constexpr int kRecordingSegment = 5;
// Serial number, firmware 0x210B02 and hardware type 12: the newer USB coupler.
const std::vector<std::uint8_t> kNewerUsbCoupler = {0x7E, 0x21, 0x01, 0x01, 0x44, 0x55, 0x66,
                                                    0x21, 0x0B, 0x02, 0x00, 0x0C};

// The coupler answers its settings request (bits 8 and 2, module 30) and a block request with
// a base, two stored telegrams and the end of its recording.
std::vector<Telegram> AnswerRecordingRequests(std::span<const std::uint8_t> request)
{
    // The size is checked first, so the reads up to byte 7 stay in range. Telegrams that are not
    // 8-byte recording requests, such as the 20-byte one that carries the settings, get an empty
    // answer.
    if (request.size() != 8 || request[5] != 0xFE || request[6] != 0x03)
        return {};
    // All replies share one header, so only the data bytes differ between them.
    const auto report = [](std::initializer_list<std::uint8_t> bytes) {
        return MakeRequest(kSimCouplerId, kLengthBits20, 0, kLinkOwnId, bytes);
    };
    // 255 fills the three module places not in use; the dialog shows such a place as " - ".
    if (request[7] == CouplerRecordingRequest::kSettings)
        return {report({0xFE, 0xFC, 0x0A, 30, 255, 255, 255})};
    // The two replies starting 0xFE, 0x04 are the stored telegrams, and they end up as the two
    // lines the test counts in the monitor.
    if (request[7] == CouplerRecordingRequest::kNextBlock)
        return {report({0xFE, 0xFF, 0x00, 0x00, 0x0A}),
                report({0xFE, 0x04, 10, 0x1E, 0x04, 50, 0x00, 0x0B, 0x01, 0x01, 0x00}),
                report({0xFE, 0x04, 12, 0x1E, 0x04, 20, 0x00, 0x0B, 0x01, 0x02, 0x00}),
                report({0xFE, 0xFF, 0xFF})};
    return {};
}

// Searches a local list fetched at each call, so polling it through Eventually also finds
// telegrams that arrive later. The length tells the two uses apart: at 20 bytes, byte 7 holds the
// recording bits; at 8 bytes, it holds the request code.
bool HasFrame(PtyCoupler& coupler, int length, std::uint8_t byte7)
{
    const std::vector<Telegram> frames = coupler.Frames();
    return std::ranges::any_of(frames, [&](const Telegram& t) {
        return GetTelegramLength(t) == length && t.bytes[5] == 0xFE && t.bytes[6] == 0x03 && t.bytes[7] == byte7;
    });
}

// Counts the lines whose text contains "@B36", the mark by which this test tells merged telegrams
// from live traffic.
int NotLiveLines(BusMonitor& monitor)
{
    return static_cast<int>(std::ranges::count_if(ShownLineTexts(monitor.Lines()), [](const std::string& line) {
        return line.find("@B36") != std::string::npos;
    }));
}

using CouplerRecordingOnlineTest = OnlineMainWindowTest;

}  // namespace

TEST_F(CouplerRecordingOnlineTest, TheDialogShowsSendsAndReadsOutAndTheReadOutIsMerged)
{
    SetOwnSegmentId(kRecordingSegment);
    AddKnownModule(LiveModel(), kRecordingSegment, 30, 1, 0x160119);
    // The name shows up again in the dialog, where module 30 has to read "30 Hall".
    SetModuleName(LiveModel(), kRecordingSegment, 30, "Hall");
    PtyCoupler coupler("TFZ2", "123");
    coupler.SetInterfaceIdentity(kNewerUsbCoupler);
    coupler.SetResponder(AnswerRecordingRequests);
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    // Being online is not enough: the interface identity is awaited separately, and the button is
    // pressed only once it is known.
    ASSERT_TRUE(Eventually([] { return GetInterfaceIdentity().has_value(); }));
    window->show();
    BusMonitor& monitor = *window->busMonitor;

    // The robot has to exist before the button's callback runs, because the dialog is handled
    // inside that callback and Done() is checked as soon as it returns.
    ModalRobot dialogRobot({[&](Fl_Window& shown) {
        CouplerRecordingDialog* dialog = OpenCouplerRecordingDialog();
        ASSERT_EQ(dialog, &shown);
        EXPECT_TRUE(std::string(dialog->label()).ends_with(" T1570")) << dialog->label();
        // The boxes run from the highest bit down: 0x0A is 8 + 2, so box 0 (8) is on, box 1 (4) is
        // off and box 2 (2) is on.
        EXPECT_EQ(dialog->recordingBits[0]->value(), 1);
        EXPECT_EQ(dialog->recordingBits[1]->value(), 0);
        EXPECT_EQ(dialog->recordingBits[2]->value(), 1);
        EXPECT_STREQ(dialog->moduleInputs[0]->value(), "30 Hall");
        EXPECT_STREQ(dialog->moduleInputs[1]->value(), " - ");
        EXPECT_EQ(dialog->restrictModules->value(), 1);

        // Box 3 stands for bit value 1, so the settings sent become 0x0A + 0x01 = 0x0B, the value
        // HasFrame looks for in byte 7 below.
        dialog->recordingBits[3]->value(1);
        // The two clicks together must lead to the 20-byte settings telegram and the 8-byte block
        // request checked after the callback.
        Click("T61")(shown);
        Click("T63")(shown);
        shown.hide();
    }});
    // The first step lets one window pass untouched; the second presses "T69".
    ModalRobot mergeRobot({[](Fl_Window&) {}, Click("T69")});
    monitor.CouplerRecordingButton()->do_callback();
    EXPECT_TRUE(dialogRobot.Done());
    EXPECT_TRUE(Eventually([&] { return HasFrame(coupler, 20, 0x0B); }));
    // Each round runs one tick and then up to 10 ms of event handling, so the wait is bounded at
    // roughly four seconds. If the lines never arrive, the count below fails instead of the test
    // hanging.
    for (int i = 0; i < 400 && NotLiveLines(monitor) < 2; ++i) {
        RefreshMainWindow();
        Fl::wait(0.01);
    }
    EXPECT_TRUE(HasFrame(coupler, 8, CouplerRecordingRequest::kNextBlock));
    // The loop also stops above two, so the exact comparison catches a telegram merged twice.
    EXPECT_EQ(NotLiveLines(monitor), 2);
    // The recording is guarded by its own mutex. It is locked only after the loop, so the test
    // does not hold it while the read-out and the merge still need it.
    std::lock_guard lock(CouplerRecording().mutex);
    EXPECT_TRUE(CouplerRecording().records.empty());
}

TEST_F(BusMonitorTest, CouplerRecordingOfflineOnlySaysTheModuleKeepsNone)
{
    // The fixture makes no connection, so the button must lead to a box with "T75" and the
    // settings dialog must not be open afterwards.
    ModalRobot robot({[](Fl_Window& box) {
        EXPECT_NE(FindByLabel(box, "T75"), nullptr);
        box.hide();
    }});
    monitor->CouplerRecordingButton()->do_callback();
    EXPECT_TRUE(robot.Done());
    EXPECT_EQ(OpenCouplerRecordingDialog(), nullptr);
}

TEST_F(BusMonitorTest, WithoutAnAnswerTheDialogShowsNothingAndClearingTheModulesEmptiesThem)
{
    ModalRobot robot({[](Fl_Window& shown) {
        CouplerRecordingDialog& dialog = static_cast<CouplerRecordingDialog&>(shown);
        for (Fl_Check_Button* bit : dialog.recordingBits)
            EXPECT_EQ(bit->value(), 0);
        EXPECT_EQ(dialog.restrictModules->value(), 0);
        // 255 is the stored value of an empty place, the same one the coupler sends. The inputs
        // are inactive because the restriction box is off.
        for (KIVIndexedInput* input : dialog.moduleInputs) {
            EXPECT_STREQ(input->value(), " - ");
            EXPECT_EQ(input->selectedValue, 255);
            EXPECT_FALSE(input->active());
        }
        // Setting a value in FLTK does not run the callback, so it is called by hand to make the
        // inputs active.
        dialog.restrictModules->value(1);
        dialog.restrictModules->do_callback();
        EXPECT_TRUE(dialog.moduleInputs[0]->active());
        shown.hide();
    }});
    // Opened directly, since the tool bar button would only show the message box while offline.
    ShowCouplerRecordingDialog(5, 212);
    EXPECT_TRUE(robot.Done());
    // Takes out any requests still in the mailbox, so they do not outlast this test.
    DrainAll(SendRequestMailbox);
}
