// keyviewonlinetests.cpp — the key view's test presses over the loopback gateway, sent by the real send-request thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include "buscommunication/busconnection.h"
#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "database/moduleitem.h"
#include "database/access/parameteraccess.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivhoverbutton.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "protocol/commandcodes.h"
#include "protocol/sendrequestkind.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sessionsupport.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/scriptedtoolwindows.h"
#include "tests/ui/uievents.h"
#include "ui/views/modulecommands.h"
#include "ui/views/modulekey.h"
#include "ui/views/moduleoverview.h"
#include "ui/views/modulethreshold.h"
#include "ui/moduleviews.h"
#include "ui/views/overviewkeymenu.h"
#include "ui/services/toolwindows.h"

namespace {

constexpr int kOnlineKeySegment = 5;
constexpr int kOnlineKeyModule = 20;
constexpr int kOnlineKeySub = 0x24;   // C5

KeyEntry OnlineKeyEntry(std::uint8_t target, KeyCommand longPress)
{
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = target;
    entry.commands[0] = KeyCommand{0x10, 9, 9};
    entry.commands[1] = longPress;
    return entry;
}

class KeyViewOnline : public BusLinkTest {
protected:
    void SetUp() override
    {
        BusLinkTest::SetUp();
        StartUi(kLightTheme);
        RegisterModuleViews();
        SetModelQueries({IsConnected, nullptr});
        tools.nextCommand = CommandRecord{0x10, 7, 7};
        SetToolWindows(&tools);
        shown = std::make_unique<ModuleAreaWindow>(800, 700);
        bus.Add(SimulatedModule{});
        sendRequests = std::thread(SendRequestThread);
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        SendRequestMailbox.Push({SendRequestKind::StopSendRequestThread, 0, 0, 0, 0});
        sendRequests.join();
        shown.reset();
        Pump(0.01);
        ViewPool().clear();
        SetModelQueries({});
        SetToolWindows(nullptr);
        LiveModel().Clear();
    }
    // The telegrams the gateway got whose command bytes are the record, sent to the target.
    int SentTo(int target, const KeyCommand& command)
    {
        int count = 0;
        for (const Telegram& t : gateway->Telegrams())
            count += t.bytes[4] == target && t.bytes[5] == command.code && t.bytes[6] == command.param1 &&
                     t.bytes[7] == command.param2;
        return count;
    }

    // Telegrams the gateway got to the module with the command byte.
    int SentToModule(int module, std::uint8_t command)
    {
        int count = 0;
        for (const Telegram& t : gateway->Telegrams())
            count += t.bytes[4] == module && t.bytes[5] == command;
        return count;
    }

    // The module of the firmware, found on the bus.
    void AddPresentModule(std::int32_t firmware)
    {
        ModuleData& module = AddKnownModule(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 1, firmware);
        auto lock = LiveModel().Lock();
        module.flags |= ModuleFlag::kPresent;
    }
    // Connects over a loopback gateway the simulated modules answer behind.
    void ConnectThroughGateway()
    {
        gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
        gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
        ConnectOverGateway(gateway->Port());
        // The program counts as connected once logged in; the gateway takes telegrams only after
        // the handshake, and a busy machine may finish it after the test has begun to send.
        for (int i = 0; i < 500 && !gateway->NativeMode(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A press posted before the session is online may be emptied out of the request mailbox
        // with what the last connection left there.
        EventuallyOnline();
    }
    // Runs the send-request clock on until `done` holds, for 20 seconds at the most.
    void AdvanceUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && !done()) {
            clock.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    ScriptedToolWindows tools;
    SimulatedModules bus{kLinkOwnId};
    std::unique_ptr<JxtGateway> gateway;
    std::thread sendRequests;
    std::unique_ptr<ModuleAreaWindow> shown;
};

TEST_F(KeyViewOnline, LongTestPressSendsTheKeysLongCommandsToTheirTargets)
{
    AddPresentModule(0x160119);
    KeyCommandList list{};
    list[0] = OnlineKeyEntry(21, {0x10, 1, 2});
    list[1] = OnlineKeyEntry(22, {0x10, 3, 4});
    SetKeyCommands(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 2, 4, list);
    auto* view =
        OpenModuleView<ModuleKey>(shown->area, kOnlineKeySegment, kOnlineKeyModule, kKeyViewKind, kOnlineKeySub);
    ASSERT_NE(view, nullptr);

    ConnectThroughGateway();
    ASSERT_TRUE(IsSessionOnline());

    view->testButtons[1]->do_callback();
    AdvanceUntil([&] { return SentTo(21, list[0].commands[1]) != 0 && SentTo(22, list[1].commands[1]) != 0; });
    EXPECT_GE(SentTo(21, list[0].commands[1]), 1);
    EXPECT_GE(SentTo(22, list[1].commands[1]), 1);
    EXPECT_EQ(SentTo(21, list[0].commands[0]), 0) << "only the long commands";

    // An edited key stored with Ctrl+S: the model holds the view's entry marked to be written,
    // and the programming starts by asking the module for its change stamp.
    view->rows[1]->commands[2]->do_callback();
    ASSERT_TRUE(view->changed);
    Fl::e_state = FL_CTRL;
    Fl::e_keysym = 's';
    EXPECT_EQ(view->handle(FL_SHORTCUT), 1);
    Fl::e_state = 0;
    EXPECT_FALSE(view->changed);
    KeyEntry stored;
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 2, 4, 1, stored));
    EXPECT_EQ(stored.commands[2], (KeyCommand{0x10, 7, 7}));
    EXPECT_NE(GetItemStatus(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, KeyEntryItem(2, 4, 1), ItemStatus::kToWrite), 0);
    AdvanceUntil([&] { return SentToModule(kOnlineKeyModule, Command::kText) != 0; });
    EXPECT_GE(SentToModule(kOnlineKeyModule, Command::kText), 1);
}

// The commands view's test rows press keys of table E the same way: the release row of E1 sends
// the release commands of both slots.
TEST_F(KeyViewOnline, CommandsViewTestRowSendsItsKeysCommandsToBothTargets)
{
    AddPresentModule(0x200515);
    KeyEntry first = OnlineKeyEntry(21, {0x10, 1, 2});
    first.commands[2] = {0x10, 5, 5};
    KeyEntry second = OnlineKeyEntry(22, {0x10, 3, 4});
    second.commands[2] = {0x10, 6, 6};
    SetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 4, 0, 0, first);
    SetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 4, 0, 1, second);
    auto* view = OpenModuleView<ModuleCommands>(shown->area, kOnlineKeySegment, kOnlineKeyModule, kCommandsViewKind);
    ASSERT_NE(view, nullptr);

    ConnectThroughGateway();
    ASSERT_TRUE(IsSessionOnline());

    view->testButtons[kCommandRows - 1]->do_callback();
    AdvanceUntil([&] { return SentTo(21, first.commands[2]) != 0 && SentTo(22, second.commands[2]) != 0; });
    EXPECT_GE(SentTo(21, first.commands[2]), 1);
    EXPECT_GE(SentTo(22, second.commands[2]), 1);
    EXPECT_EQ(SentTo(21, first.commands[0]), 0) << "only the release commands";
}

}  // namespace

// The threshold view's test presses send what the threshold's key entries hold, not the view's edits.
TEST_F(KeyViewOnline, ThresholdTestPressSendsTheReleaseCommandsOfItsKeyEntries)
{
    AddPresentModule(0x200101);
    // Register 4, threshold 2: key table 6, key 5, both targets.
    for (int slot = 0; slot < 2; ++slot) {
        KeyEntry entry = OnlineKeyEntry(static_cast<std::uint8_t>(31 + slot), {0x10, 1, 1});
        entry.commands[2] = KeyCommand{0x10, static_cast<std::uint8_t>(5 + slot), 0};
        SetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 6, 5, slot, entry);
    }
    auto* view =
        OpenModuleView<ModuleThreshold>(shown->area, kOnlineKeySegment, kOnlineKeyModule, kThresholdViewKind, 3);
    ASSERT_NE(view, nullptr);
    view->rows[1].below[0]->do_callback();   // an unsaved edit of the first target's command
    ASSERT_TRUE(view->changed);

    ConnectThroughGateway();
    ASSERT_TRUE(IsSessionOnline());

    view->rows[1].testBelow->do_callback();
    const KeyCommand first{0x10, 5, 0};
    const KeyCommand second{0x10, 6, 0};
    AdvanceUntil([&] { return SentTo(31, first) != 0 && SentTo(32, second) != 0; });
    EXPECT_GE(SentTo(31, first), 1);
    EXPECT_GE(SentTo(32, second), 1);
    EXPECT_EQ(SentTo(31, KeyCommand{0x10, 7, 7}), 0) << "the view's unsaved command is not sent";
    EXPECT_EQ(SentTo(31, KeyCommand{0x10, 1, 1}), 0) << "only the release commands";
}

// The overview's key menu online: a pasted key is programmed into the module at once.
TEST_F(KeyViewOnline, KeyPastedFromTheOverviewMenuIsProgrammedAtOnce)
{
    ModuleData& module = AddKnownModule(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 1, 0x160119);
    {
        auto lock = LiveModel().Lock();
        module.flags |= ModuleFlag::kPresent;
    }
    KeyCommandList list{};
    list[0] = OnlineKeyEntry(21, {0x10, 1, 2});
    SetKeyCommands(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 0, 0, list);
    OpenAllocPoolGroup(kOnlineKeySegment, kOnlineKeyModule, kOverviewViewKind, 0, 0, shown->area, 0);
    auto* view = dynamic_cast<ModuleOverview*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);

    gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
    gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
    ConnectOverGateway(gateway->Port());
    ASSERT_TRUE(EventuallyOnline());

    RunOverviewKeyMenuEntry(*view, kCopyKey * 256 + 0x00);
    RunOverviewKeyMenuEntry(*view, kPasteKey * 256 + kOnlineKeySub);
    KeyEntry stored;
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 2, 4, 0, stored));
    EXPECT_EQ(stored.target, 21);
    EXPECT_EQ(view->keyButtons[2][4]->color(), kKeyOneEntryColor) << "the overview shows the pasted key";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && SentToModule(kOnlineKeyModule, Command::kKeyTable) == 0) {
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Its write mark is not looked at in between: the session may take it at any moment.
    EXPECT_GE(SentToModule(kOnlineKeyModule, Command::kKeyTable), 1) << "the key went to the module";
}
