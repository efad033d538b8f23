// keyviewonlinetests.cpp — the key view's test presses over the loopback gateway, sent by the real send-request thread.
#include <gtest/gtest.h>

#include <chrono>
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
#include "database/parameteraccess.h"
#include "protocol/commandcodes.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivhoverbutton.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "kivelements/viewpool.h"
#include "protocol/sendrequestkind.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/simulatedmodules.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/modelfixture.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/modulekey.h"
#include "ui/moduleoverview.h"
#include "ui/moduleviews.h"
#include "ui/overviewkeymenu.h"
#include "ui/toolwindows.h"

namespace {

constexpr int kOnlineKeySegment = 5;
constexpr int kOnlineKeyModule = 20;
// The upper four bits hold the table and the lower four the key, both counted from 0: table 2 is C
// and key 4 is the fifth. The model calls below take the same pair as 2, 4.
constexpr int kOnlineKeySub = 0x24;   // C5

// The first command is the same 10 09 09 in every entry and differs from the long commands used
// here, so a telegram carrying the wrong one can be told apart.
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

// The command editor answers with the record the test gives.
class OnlineKeyTools : public ToolWindows {
public:
    bool ShowCommandEditor(int, int, int, int, int, const std::string&, int, CommandRecord& output,
                           const CommandRecord*) override
    {
        output = next;
        return true;
    }
    // Differs from the commands the tests put into the key tables, so finding it in the model
    // proves that the edit was stored.
    CommandRecord next{0x10, 7, 7};
};

class KeyViewOnline : public BusLinkTest {
protected:
    void SetUp() override
    {
        BusLinkTest::SetUp();
        StartUi(kLightTheme);
        RegisterModuleViews();
        // The views ask the real link state, so the tests have to connect before they trigger
        // anything that needs the bus.
        SetModelQueries({IsConnected, nullptr});
        SetToolWindows(&tools);
        shown = std::make_unique<ModuleAreaWindow>(800, 700);
        bus.Add(SimulatedModule{});
        // Started last, when the hooks and the simulated module are in place. TearDown must join
        // it, because destroying a joinable std::thread ends the program.
        sendRequests = std::thread(SendRequestThread);
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        // The thread leaves its loop on this request; without it the join below would wait
        // forever.
        SendRequestMailbox.Push({static_cast<std::int32_t>(SendRequestKind::StopSendRequestThread), 0, 0, 0, 0});
        // Joined before the window, the views and the model are cleared, so the thread cannot be
        // using them while they go.
        sendRequests.join();
        shown.reset();
        Pump(0.01);
        ViewPool().clear();
        SetModelQueries({});
        // The tools object is a member of this fixture, so the global pointer must not outlast the
        // test.
        SetToolWindows(nullptr);
        LiveModel().Clear();
    }
    // The telegrams the gateway got whose command bytes are the record, sent to the target.
    int SentTo(int target, const KeyCommand& command)
    {
        // Bytes 4 to 7 of a telegram are the target, the command code and its two parameters: the
        // long command for module 21 is counted when they read 21, 10 hex, 1, 2. Each match adds
        // 1. The gateway must have been created before this is called.
        int count = 0;
        for (const Telegram& t : gateway->Telegrams())
            count += t.bytes[4] == target && t.bytes[5] == command.code && t.bytes[6] == command.param1 &&
                     t.bytes[7] == command.param2;
        return count;
    }

    // Telegrams the gateway got to the module with the command byte.
    int SentToModule(int module, std::uint8_t command)
    {
        // Leaves the parameters out of the comparison, for telegrams whose exact content the test
        // does not fix.
        int count = 0;
        for (const Telegram& t : gateway->Telegrams())
            count += t.bytes[4] == module && t.bytes[5] == command;
        return count;
    }

    OnlineKeyTools tools;
    // Declared before the gateway and so destroyed after it, because the gateway's responder
    // answers through this object.
    SimulatedModules bus{kLinkOwnId};
    std::unique_ptr<JxtGateway> gateway;
    std::thread sendRequests;
    std::unique_ptr<ModuleAreaWindow> shown;
};

TEST_F(KeyViewOnline, LongTestPressSendsTheKeysLongCommandsToTheirTargets)
{
    ModuleData& module = AddKnownModule(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 1, 0x160119);
    {
        // The send-request thread is already running, so the flag is changed under the model's
        // lock. The block releases it before the calls that follow.
        auto lock = LiveModel().Lock();
        module.flags |= ModuleFlag::kPresent;   // found on the bus
    }
    // Two entries with different targets and different long commands, so that each telegram can be
    // traced back to its entry.
    KeyCommandList list{};
    list[0] = OnlineKeyEntry(21, {0x10, 1, 2});
    list[1] = OnlineKeyEntry(22, {0x10, 3, 4});
    SetKeyCommands(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 2, 4, list);
    OpenAllocPoolGroup(kOnlineKeySegment, kOnlineKeyModule, kKeyViewKind, 0, kOnlineKeySub, shown->area, kOnlineKeySub);
    // The pool is emptied in TearDown, so its front is the view just opened. The cast gives null
    // if another kind of view was created.
    auto* view = dynamic_cast<ModuleKey*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);

    gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
    // Set before connecting, so that frames arriving during the connection are already answered.
    gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
    ConnectOverGateway(gateway->Port());
    ASSERT_TRUE(IsConnected());

    view->testButtons[1]->do_callback();
    // The deadline runs on real time while the loop pushes the test clock forward, so waits based
    // on that clock pass quickly. The short sleep lets the other threads work. Running out of time
    // is reported by the checks after the loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end &&
           (SentTo(21, list[0].commands[1]) == 0 || SentTo(22, list[1].commands[1]) == 0)) {
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // At least one and not exactly one, so a repeated telegram does not fail the test.
    EXPECT_GE(SentTo(21, list[0].commands[1]), 1);
    EXPECT_GE(SentTo(22, list[1].commands[1]), 1);
    EXPECT_EQ(SentTo(21, list[0].commands[0]), 0) << "only the long commands";

    // An edited key stored with Ctrl+S: the model holds the view's entry marked to be written,
    // and the programming starts by asking the module for its change stamp.
    view->rows[1]->commands[2]->do_callback();
    ASSERT_TRUE(view->changed);
    // FLTK keeps the current key event in these static variables, so setting them lets handle()
    // see Ctrl+S without a real key press.
    Fl::e_state = FL_CTRL;
    Fl::e_keysym = 's';
    EXPECT_EQ(view->handle(FL_SHORTCUT), 1);
    // Cleared so that later event handling does not take Ctrl as still held.
    Fl::e_state = 0;
    EXPECT_FALSE(view->changed);
    KeyEntry stored;
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 2, 4, 1, stored));
    EXPECT_EQ(stored.commands[2], (KeyCommand{0x10, 7, 7}));
    EXPECT_NE(GetItemStatus(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, KeyEntryItem(2, 4, 1), ItemStatus::kToWrite), 0);
    // A fresh deadline, since the first wait may have used up part of its own.
    const auto stampEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < stampEnd && SentToModule(kOnlineKeyModule, Command::kText) == 0) {
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(SentToModule(kOnlineKeyModule, Command::kText), 1);
}

// The overview's key menu online: a pasted key is programmed into the module at once.
TEST_F(KeyViewOnline, KeyPastedFromTheOverviewMenuIsProgrammedAtOnce)
{
    ModuleData& module = AddKnownModule(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 1, 0x160119);
    {
        auto lock = LiveModel().Lock();
        module.flags |= ModuleFlag::kPresent;
    }
    // The source key A1 gets a single entry, which is why the pasted key is later expected in the
    // colour for one entry.
    KeyCommandList list{};
    list[0] = OnlineKeyEntry(21, {0x10, 1, 2});
    SetKeyCommands(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 0, 0, list);
    OpenAllocPoolGroup(kOnlineKeySegment, kOnlineKeyModule, kOverviewViewKind, 0, 0, shown->area, 0);
    auto* view = dynamic_cast<ModuleOverview*>(ViewPool().front().view);
    ASSERT_NE(view, nullptr);

    gateway = std::make_unique<JxtGateway>(JxtGateway::Options{});
    gateway->SetResponder([this](std::span<const std::uint8_t> frame) { return bus.AnswerFrame(frame); });
    ConnectOverGateway(gateway->Port());
    ASSERT_TRUE(IsConnected());

    // The menu value packs the action above the low byte and the key into it: 00 is A1, 24 hex is
    // C5. Copy has to come first, as paste takes what it left.
    RunOverviewKeyMenuEntry(*view, kCopyKey * 256 + 0x00);
    RunOverviewKeyMenuEntry(*view, kPasteKey * 256 + kOnlineKeySub);
    KeyEntry stored;
    ASSERT_TRUE(GetKeyCommand(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, 2, 4, 0, stored));
    // Target 21 was set for A1 alone, so finding it in C5 shows that the entry was carried over.
    EXPECT_EQ(stored.target, 21);
    EXPECT_NE(GetItemStatus(LiveModel(), kOnlineKeySegment, kOnlineKeyModule, KeyEntryItem(2, 4, 0), ItemStatus::kToWrite), 0);
    EXPECT_EQ(view->keyButtons[2][4]->color(), kKeyOneEntryColor) << "the overview shows the pasted key";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the key-table command itself, since a change in the model alone would not show
    // that programming had started.
    while (std::chrono::steady_clock::now() < end && SentToModule(kOnlineKeyModule, Command::kKeyTable) == 0) {
        clock.Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(SentToModule(kOnlineKeyModule, Command::kKeyTable), 1) << "the key went to the module";
}

}  // namespace
