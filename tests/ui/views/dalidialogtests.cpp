// dalidialogtests.cpp — the DALI settings dialog: what each section sends, what it refuses, the blink.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/moduleflags.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestkind.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sessionsupport.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modellinks.h"
#include "tests/support/queuedframes.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/programservices.h"
#include "tests/ui/uievents.h"
#include "ui/kit/identifyblink.h"
#include "ui/views/moduleoutsetdali.h"
#include "ui/programseams.h"

namespace {

constexpr int kDaliSeg = 5;
constexpr int kDaliModule = 20;

// The DALI bytes (command, address, data) of the frames queued at the front and deferred.
std::vector<std::string> DaliBodies(const std::vector<RequestEntry>& entries)
{
    std::vector<std::string> bodies;
    for (const std::string& frame : QueuedFrames(entries))
        bodies.push_back(frame.size() > 15 ? frame.substr(15) : frame);
    return bodies;
}

class DaliDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        InstallProgramServices();
        queue.Clear();
        queue.SetPerSegmentMode(false);
        UiIdentifyBlink() = IdentifyBlink{};
        dialog = std::make_unique<ModuleOutSetDali>(10, 10, kDaliSeg, kDaliModule);
        dialog->show();
    }
    void TearDown() override
    {
        dialog.reset();
        UiIdentifyBlink() = IdentifyBlink{};
        queue.Clear();
        RemoveProgramServices();
        InstallLiveModelLinks();
    }
    std::vector<std::string> Front() { return DaliBodies(queue.TableEntries(0)); }
    std::vector<std::string> Deferred() { return DaliBodies(queue.DeferredEntries(0)); }
    bool NothingQueued() { return Front().empty() && Deferred().empty(); }

    // Presses the button; a box that appears is answered with OK, and its text recorded.
    std::string PressExpectingBox(void (ModuleOutSetDali::*press)())
    {
        std::string shown;
        ModalRobot robot({[&shown](Fl_Window& box) {
            for (int text : {2097, 2098})
                if (FindByLabel(box, FixtureText(text)))
                    shown = FixtureText(text);
            Click("OK")(box);
        }});
        (dialog.get()->*press)();
        EXPECT_TRUE(robot.Done()) << "no box was shown";
        return shown;
    }

    RequestQueue& queue = GlobalRequestQueue();
    std::unique_ptr<ModuleOutSetDali> dialog;
};

TEST_F(DaliDialogTest, NumbersOutsideTheirRangeAreRefusedWithTheirTextAndSendNothing)
{
    struct Case {
        const char* name;
        void (ModuleOutSetDali::*press)();
        std::function<void(ModuleOutSetDali&)> fill;
        int text;
    };
    const Case cases[] = {
        {"address 0", &ModuleOutSetDali::OnShortAddressButton,
         [](ModuleOutSetDali& d) { d.addressNumber->value("0"); }, 2097},
        {"address 65", &ModuleOutSetDali::OnShortAddressButton,
         [](ModuleOutSetDali& d) { d.addressNumber->value("65"); }, 2097},
        {"delete group 17", &ModuleOutSetDali::OnShortAddressButton,
         [](ModuleOutSetDali& d) {
             d.addressAction->value(2);
             d.addressNumber->value("17");
         },
         2098},
        {"empty group field", &ModuleOutSetDali::OnGroupButton,
         [](ModuleOutSetDali& d) { d.groupNumber->value(""); }, 2098},
        {"group member 65", &ModuleOutSetDali::OnGroupButton,
         [](ModuleOutSetDali& d) { d.groupAddress->value("65"); }, 2097},
        {"fade to group 0", &ModuleOutSetDali::OnFadeButton,
         [](ModuleOutSetDali& d) {
             d.fadeTarget->value(1);
             d.fadeNumber->value("0");
         },
         2098},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog = std::make_unique<ModuleOutSetDali>(10, 10, kDaliSeg, kDaliModule);
        c.fill(*dialog);
        EXPECT_EQ(PressExpectingBox(c.press), FixtureText(c.text));
        EXPECT_TRUE(NothingQueued());
    }
}

TEST_F(DaliDialogTest, AssignmentAsksFirstAndTheOtherSectionsSendAtOnce)
{
    dialog->addressNumber->value("4");
    {
        ModalRobot robot({Click(FixtureText(241))});
        dialog->OnShortAddressButton();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(NothingQueued()) << "the second button still assigned the address";
    {
        ModalRobot robot({Click(FixtureText(240))});
        dialog->OnShortAddressButton();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(Deferred().back(), "21 07 20") << "short address 3 stored by broadcast";

    // All devices: the address field goes, the group still counts.
    queue.Clear();
    dialog->groupTarget->value(1);
    dialog->groupTarget->do_callback();
    EXPECT_FALSE(dialog->groupAddress->visible());
    dialog->groupNumber->value("10");
    dialog->OnGroupButton();
    EXPECT_EQ(Deferred(), std::vector<std::string>{"21 FF 69"});

    struct FadeCase {
        int kind;
        const char* value;
        std::vector<std::string> sent;
    };
    for (const FadeCase& c : {FadeCase{1, "0", {"21 A3 01", "21 FF 2F"}}, FadeCase{0, "0", {"21 A3 00", "21 FF 2E"}}}) {
        queue.Clear();
        dialog->fadeKind->value(c.kind);
        dialog->fadeValue->value(c.value);
        dialog->fadeTarget->value(2);
        dialog->OnFadeButton();
        EXPECT_EQ(Deferred(), c.sent) << (c.kind == 1 ? "fade rate " : "fade time ") << c.value;
    }
}

TEST_F(DaliDialogTest, BlinkStepsEveryEleventhTickUntilALevelTestStopsIt)
{
    dialog->testNumber->value("6");
    dialog->testAction->value(3);
    dialog->testAction->do_callback();
    EXPECT_EQ(dialog->testAction->value(), 0) << "the choice returns to its first entry";
    EXPECT_EQ(UiIdentifyBlink().state, 0);
    EXPECT_EQ(UiIdentifyBlink().address, 5);
    EXPECT_TRUE(NothingQueued()) << "arming the blink sends nothing by itself";
    for (int tick = 0; tick < 12; ++tick)
        IdentifyBlinkTick();
    // Each step goes to the head of the queue: the later level 0 stands before level 254.
    EXPECT_EQ(Front(), (std::vector<std::string>{"21 0A 00", "21 0A FE"}));

    queue.Clear();
    dialog->testAction->value(2);
    dialog->testAction->do_callback();
    EXPECT_EQ(UiIdentifyBlink().state, -1);
    EXPECT_EQ(Front(), std::vector<std::string>{"21 0A FE"});
    for (int tick = 0; tick < 30; ++tick)
        IdentifyBlinkTick();
    EXPECT_EQ(Front().size(), 1u) << "the stopped blink went on";

    queue.Clear();
    dialog->testTarget->value(1);
    dialog->testNumber->value("3");
    dialog->testAction->value(1);
    dialog->testAction->do_callback();
    EXPECT_EQ(Front(), std::vector<std::string>{"21 84 00"}) << "level 0 to group 3";
}

// The dialog's level test over the loopback gateway, sent by the real send-request thread.
class DaliDialogOnline : public BusLinkTest {
protected:
    void SetUp() override
    {
        BusLinkTest::SetUp();
        StartUi(kLightTheme);
        UseFixtureLanguageTexts();
        SetModelQueries({IsConnected, nullptr});
        bus.Add(SimulatedModule{});
        sendRequests = std::thread(SendRequestThread);
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        SendRequestMailbox.Push({SendRequestKind::StopSendRequestThread, 0, 0, 0, 0});
        sendRequests.join();
        SetModelQueries({});
        UiIdentifyBlink() = IdentifyBlink{};
        LiveModel().Clear();
    }
    // Telegrams the gateway got to the module that carry the DALI address byte and level.
    int DaliLevelsSent(std::uint8_t address, std::uint8_t level)
    {
        int count = 0;
        for (const Telegram& t : gateway->Telegrams())
            count += t.bytes[4] == kDaliModule && t.bytes[5] == 0x21 && t.bytes[6] == address && t.bytes[7] == level;
        return count;
    }

    SimulatedModules bus{kLinkOwnId};
    std::unique_ptr<JxtGateway> gateway;
    std::thread sendRequests;
};

TEST_F(DaliDialogOnline, LevelTestOnDeviceSixReachesTheLineAsAddressByteTen)
{
    ModuleData& module = AddKnownModule(LiveModel(), kDaliSeg, kDaliModule, 26, 0x1F0101);
    {
        auto lock = LiveModel().Lock();
        module.flags |= ModuleFlag::kPresent;
    }
    gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
    gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
    ConnectOverGateway(gateway->Port());
    ASSERT_TRUE(EventuallyOnline());

    ModuleOutSetDali dialog(10, 10, kDaliSeg, kDaliModule);
    dialog.testNumber->value("6");
    dialog.testAction->value(2);
    dialog.testAction->do_callback();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && DaliLevelsSent(0x0A, 0xFE) == 0) {
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(DaliLevelsSent(0x0A, 0xFE), 1);
}

}  // namespace
