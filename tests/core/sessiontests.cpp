// sessiontests.cpp — the bus session: sending steps, received-frame filtering, states, reconnection and thread teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "buscommunication/busconnection.h"
#include "buscommunication/commandgenerator.h"
#include "buscommunication/couplerrecording.h"
#include "buscommunication/requestqueue.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/kivprojects.h"
#include "database/modelbusoperations.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"
#include "tests/support/faketransport.h"
#include "tests/support/languagefixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/recordingui.h"
#include "tests/support/recordinguitimer.h"
#include "tests/support/sendrequests.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSegment = 7;
constexpr std::uint8_t kOwnId = 1;
constexpr std::uint8_t kModule = 20;

// Empties the error messages as it reads them, so a loop over several cases finds no more than the
// texts of its own case.
std::vector<std::string> DrainErrorTexts()
{
    std::vector<std::string> texts;
    DrainErrorMessages([&](const std::string& text) { texts.push_back(text); });
    return texts;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        Settings().vekPlusId = kOwnId;
        LiveModel().Clear();
        LiveModel().CreateSegment(kSegment, 0);
        LiveModel().SetOwnSegment(kSegment);
        SetOwnSegmentId(kSegment);
        ResetBusSide();
        // Unlike the stepping clock of the scan tests, this one stands still until a test advances
        // it, so a hold or an answer time runs out at a chosen point.
        GlobalRequestQueue().SetClock(clock.AsClock());
        GlobalRequestQueue().SetRetryCount(0);
        session.SetClock(clock.AsClock());
        session.SetLinkUp(true);
        transport->Open();
        transport->SetEcho(true);
    }
    void TearDown() override
    {
        ResetBusSide();
        LiveModel().Clear();
        SetOwnSegmentId(0);
    }

    // The returned reference outlives the lock taken here, so the tests take the lock again before
    // they change the record through it.
    ModuleData& AddModule(std::uint8_t id)
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(kSegment, id);
        m->identity.serial = {0x21, 0x01, 0x01, 0x44, 0x55, 0x66};
        m->flags = ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded;
        return *m;
    }

    // Sending steps until the request is given up, with the answer time running meanwhile.
    void StepUntilGivenUp()
    {
        // failedCount has to be 0 on entry, which a test with several cases gets from ResetTiming;
        // otherwise no step is made. The 60 rounds advance the clock by 6060 ms at most, which
        // keeps a request that is not given up from looping for ever.
        for (int i = 0; i < 60 && session.Statistics().failedCount == 0; ++i) {
            session.SendNext();
            clock.Advance(101);
        }
    }

    ScopedWorkingFolder folder{"session"};
    FakeClock clock;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    ScriptedSession session{transport};
};

// Source and target are both the own id. Byte 7 tells a probe (0) from the answer to one (0xFF).
Telegram OwnProbe(std::uint8_t byte7)
{
    return MakeTelegram(kOwnId, kLengthBits8, 0, kOwnId, {0x00, 0x00, byte7});
}

// The listed values start at byte 5, so kind is byte 6 and the six serial bytes fill 7 to 12;
// 0x66, in byte 12, is what the test finds again as serial[5].
Telegram InterfaceReport(std::uint8_t source, std::uint8_t kind)
{
    return MakeTelegram(source, kLengthBits20, 0, kOwnId, {0xFE, kind, 0x21, 0x01, 0x01, 0x44, 0x55, 0x66, 0x0C});
}

}  // namespace

// ---- Sending

TEST_F(SessionTest, WhileHeldNothingIsSentButReceivingGoesOn)
{
    GlobalRequestQueue().HoldSending(1000);
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    // One SendNext both sends and receives. This telegram waits in the transport to show that the
    // hold stops the sending half alone.
    transport->InjectTelegram(MakeRequest(kModule, 0x04, 0, kOwnId, {0x10, 0x01, 0x02}));
    session.SendNext();
    EXPECT_TRUE(transport->Written().empty());
    EXPECT_EQ(SessionReceiveMailbox.Count(), 1);   // the device was still read

    clock.Advance(1001);
    session.SendNext();
    ASSERT_EQ(transport->Written().size(), 1u);
    EXPECT_EQ(transport->Written()[0].bytes[5], 0x6E);
}

TEST_F(SessionTest, TooManyRequestsInFlightHoldSendingFor300Ms)
{
    GlobalRequestQueue().SetLink(false, 0);
    // Without echoes or answers the written requests pile up in flight. They go to 22 different
    // modules, 30 to 51, because a second request to the same module would wait for the first
    // one's answer.
    transport->SetEcho(false);
    for (int m = 0; m < 22; ++m)
        GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, static_cast<std::uint8_t>(30 + m), {0x6E, 0xF8, 0}),
                                    1, 0, 0, 0);
    for (int m = 0; m < 22; ++m)
        session.SendNext();
    // The 22 steps write 21 telegrams: the limit is met before the last request can go, and a hold
    // starts. The remaining time is in microseconds, so 300 ms reads as 300000.
    EXPECT_EQ(transport->Written().size(), 21u);
    EXPECT_TRUE(GlobalRequestQueue().IsSendingHeld());
    EXPECT_GT(GlobalRequestQueue().UsUntilSendingAllowed(), 250000);
    EXPECT_LE(GlobalRequestQueue().UsUntilSendingAllowed(), 301000);
}

// The answer that completes a module's request lets its next one go at once: the session does
// not sleep until its next look at the queue.
TEST_F(SessionTest, AnAnswerLetsTheModulesNextRequestGoWithoutAWait)
{
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF7, 0x00}), 1, 0, 0, 0);
    session.SendNext();   // the first goes out and its echo comes back
    session.SendNext();   // the second waits for the first one's answer
    ASSERT_EQ(transport->Written().size(), 1u);
    EXPECT_GT(session.NextStepDueInUs(), 0);   // nothing came in: the next look comes later

    transport->InjectTelegram(MakeRequest(kModule, 0x04, 0, kOwnId, {0x6E, 0x78, 0x01}));
    session.SendNext();   // the answer comes in after this step's pick
    ASSERT_EQ(transport->Written().size(), 1u);
    EXPECT_EQ(session.NextStepDueInUs(), 0);
    session.SendNext();
    ASSERT_EQ(transport->Written().size(), 2u);
    EXPECT_EQ(transport->Written()[1].bytes[6], 0xF7);
}

TEST_F(SessionTest, UnansweredRequestsAreReportedByTheirTarget)
{
    AddModule(kModule);
    struct Case {
        const char* name;
        Telegram request;
        const char* text;        // nullptr: no message
        bool modelChanged;
    };
    // The second request differs in header bit 0x02, which makes its target 7 a group; it is
    // reported but leaves the model alone. The third goes to module 20 and still counts as failed,
    // without a message or a change.
    const Case cases[] = {
        {"module", MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF8, 0x00}), "S0 M20", true},
        {"group in own segment", MakeRequest(kOwnId, 0x07, 0, 7, {0x6E, 0xF8, 0x00}), "S0 G7", false},
        {"status control", MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xFA, 0x00}), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets failedCount back to 0, without which StepUntilGivenUp would return at once from the
        // second case on.
        session.ResetTiming();
        LiveModel().ClearFlags(ModelFlag::kChanged);
        GlobalRequestQueue().Append(c.request, 1, 0, 0, 0);
        StepUntilGivenUp();
        EXPECT_EQ(session.Statistics().failedCount, 1u);
        const std::vector<std::string> texts = DrainErrorTexts();
        if (c.text) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find(c.text), std::string::npos) << texts[0];
        } else {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(LiveModel().GetFlags(ModelFlag::kChanged) != 0, c.modelChanged);
    }
}

TEST_F(SessionTest, ALoginDemandSendsTheProgrammingTelegramFirst)
{
    struct Case {
        const char* name;
        ModulePassword password;
        std::uint8_t loginCommand;
        int loginLength;
    };
    // A password of five 0xFF bytes counts as none: the login is then the 12-byte 0x78 telegram
    // instead of the 20-byte 0x7F telegram that carries the password.
    const Case cases[] = {
        {"with password", {1, 2, 3, 4, 5}, 0x7F, 20},
        {"without password", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x78, 12},
    };
    ModuleData& m = AddModule(kModule);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = LiveModel().Lock();
            m.password = c.password;
            // The first login sets kLoginAsked, as the last check shows. The flag is cleared here,
            // and the queue below, so that the second case starts like the first.
            m.flags &= ~ModuleFlag::kLoginAsked;
        }
        transport->ClearWritten();
        GlobalRequestQueue().Clear();
        GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x63, 0x01, 0x00}), 0, 0,
                                    RequestFlag::kNeedsProgMode, 0);
        // A single step writes two telegrams, the login and then the request that asked for
        // programming mode.
        session.SendNext();
        const std::vector<Telegram> written = transport->Written();
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written[0].bytes[5], c.loginCommand);
        EXPECT_EQ(GetTelegramLength(written[0]), c.loginLength);
        EXPECT_EQ(written[0].bytes[4], kModule);
        EXPECT_EQ(written[1].bytes[5], 0x63);
        // The password starts at byte 13; a login of 12 bytes has no such byte.
        if (c.loginLength == 20) {
            EXPECT_EQ(written[0].bytes[13], 1);
        }
        EXPECT_NE(GetModuleFlags(LiveModel(), kSegment, kModule, ModuleFlag::kLoginAsked), 0u);
    }
}

TEST_F(SessionTest, AModuleStillLoggedInGetsNoSecondLogin)
{
    ModuleData& m = AddModule(kModule);
    {
        auto lock = LiveModel().Lock();
        m.password = {1, 2, 3, 4, 5};
        // The flag and a running login time together stand for a login that still holds. The
        // request carries kNeedsProgMode as in the test above, yet goes out alone.
        m.flags |= ModuleFlag::kLoggedIn;
        m.loginTimer.Start(60000);
    }
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x63, 0x01, 0x00}), 0, 0,
                                RequestFlag::kNeedsProgMode, 0);
    session.SendNext();
    ASSERT_EQ(transport->Written().size(), 1u);
    EXPECT_EQ(transport->Written()[0].bytes[5], 0x63);
}

// ---- Receiving

TEST_F(SessionTest, OwnProbeEchoClearsTheMarkAndShowsNothing)
{
    // The mark tells the session that a probe of its own is under way. FilterReceived returns
    // false for a telegram it has dealt with itself, and that telegram is still counted as
    // received.
    session.SetProbePending(true);
    EXPECT_FALSE(session.FilterReceived(OwnProbe(0)));
    EXPECT_FALSE(session.ProbePending());
    EXPECT_EQ(AwakeMailbox.Count(), 0);
    EXPECT_EQ(session.Statistics().receivedCount, 1u);
}

TEST_F(SessionTest, AForeignProbeWithTheOwnIdIsShownAndAnsweredOnce)
{
    SetOwnSegmentId(3);   // the answer stays in the own segment, so its echo has the probe's form
    // The same telegram as in the test above, but with no mark set, so it is taken as coming from
    // another station that uses the own id.
    EXPECT_FALSE(session.FilterReceived(OwnProbe(0)));
    const std::vector<AwakeEvent> events = DrainAll(AwakeMailbox);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 2);
    EXPECT_EQ(events[0].argument[0], kOwnId);
    ASSERT_EQ(transport->Written().size(), 1u);
    Telegram answer = transport->Written()[0];
    int length = 0;
    ASSERT_TRUE(ValidateTelegram(answer.bytes, length));
    EXPECT_EQ(answer.bytes[6], 0x00);
    EXPECT_EQ(answer.bytes[7], 0xFF);

    // The answer's own echo ends the exchange: no further answer, no further event.
    session.ReceiveLoop();
    EXPECT_FALSE(session.ProbePending());
    EXPECT_EQ(transport->Written().size(), 1u);
    EXPECT_EQ(AwakeMailbox.Count(), 0);
    // A foreign answer (byte 7 set) is shown but not answered.
    EXPECT_FALSE(session.FilterReceived(OwnProbe(0xFF)));
    // Answering an answer would have two stations with the same id reply to each other without
    // end.
    EXPECT_EQ(transport->Written().size(), 1u);
}

// A station that keeps probing under the own id is told of once a session; the probes are counted.
TEST_F(SessionTest, RepeatedForeignProbesAreShownOnceAndCounted)
{
    SetOwnSegmentId(3);
    // Byte 7 is 0xFF, so the session sends no answers, and no echo of its own mixes into the count
    // of 5.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(session.FilterReceived(OwnProbe(0xFF)));
    EXPECT_EQ(DrainAll(AwakeMailbox).size(), 1u);
    EXPECT_EQ(session.ForeignProbeCount(), 5);
}

TEST_F(SessionTest, InterfaceReportsComeOnlyFromTheCoupler)
{
    // Before the own identity request nobody is the interface: the report is an ordinary telegram.
    EXPECT_TRUE(session.FilterReceived(InterfaceReport(9, 0x7F)));
    // 255 means that no interface is known yet; the 0x7F report that follows QueryInterface sets
    // the id from its source byte.
    EXPECT_EQ(session.InterfaceId(), 255);

    session.QueryInterface();
    EXPECT_FALSE(session.FilterReceived(InterfaceReport(3, 0x7F)));
    EXPECT_EQ(session.InterfaceId(), 3);
    ASSERT_TRUE(session.InterfaceIdentity().has_value());
    EXPECT_EQ(session.InterfaceIdentity()->serial[5], 0x66);

    // Another station's report of the same form changes nothing; the coupler's settings report is taken.
    EXPECT_TRUE(session.FilterReceived(InterfaceReport(9, 0x7E)));
    EXPECT_EQ(session.InterfaceId(), 3);
    // The recording state is global, so the flag is cleared to prove that this report sets it. Of
    // the report's data, 0x1A in byte 7 becomes 0x0A in checkBits, and 33 in byte 11 becomes
    // moduleInputs[3].
    CouplerRecording().settingsReceived = false;
    EXPECT_FALSE(session.FilterReceived(
        MakeTelegram(3, kLengthBits20, 0, kOwnId, {0xFE, 0xFC, 0x1A, 30, 31, 32, 33})));
    EXPECT_TRUE(CouplerRecording().settingsReceived.load());
    EXPECT_EQ(CouplerRecording().checkBits, 0x0A);
    EXPECT_EQ(CouplerRecording().moduleInputs[3], 33);
}

TEST_F(SessionTest, TheEndOfTheCouplerReadOutIsAnnouncedAndAcknowledged)
{
    session.QueryInterface();
    // Makes station 3 the interface; from a station that is not the interface, the end report
    // below would not be taken.
    session.FilterReceived(InterfaceReport(3, 0x7F));
    {
        std::lock_guard lock(CouplerRecording().mutex);
        CouplerRecording().recordsRead = 12;
    }
    DrainAll(AwakeMailbox);
    EXPECT_FALSE(session.FilterReceived(MakeTelegram(3, kLengthBits20, 0, kOwnId, {0xFE, 0xFF, 0xEE})));
    const std::vector<AwakeEvent> events = DrainAll(AwakeMailbox);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 6);
    // The argument is a byte: -12 is stored as 244 and has to be read as signed. The amount is the
    // 12 records set above.
    EXPECT_EQ(static_cast<std::int8_t>(events[0].argument[0]), -12);
    const std::vector<SendRequestItem> requests = DrainRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (SendRequestItem{SendRequestKind::BusRecording, 0, 0, 0xFF, 8}));
}

TEST_F(SessionTest, OnlyTelegramsForTheProgramArePassedOnButAllAreRecorded)
{
    struct Case {
        const char* name;
        Telegram telegram;
        bool passed;
    };
    // Telegrams to the own id and to group 4 are passed on and counted as received. The other two
    // go to a module, so they reach the monitor mailbox alone and leave receivedCount at 0.
    const Case cases[] = {
        {"to the own id", MakeRequest(kModule, 0x04, 0, kOwnId, {0x10, 0x01, 0x02}), true},
        {"to group 4", MakeRequest(kModule, 0x06, 0, 4, {0x10, 0x01, 0x02}), true},
        {"module to module", MakeRequest(30, 0x04, 0, kModule, {0x10, 0x01, 0x02}), false},
        {"from another segment to another module", MakeRequest(30, 0x44, 9, kModule, {0x10, 0x01, 0x02}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.ResetTiming();
        transport->InjectTelegram(c.telegram);
        session.ReceiveLoop();
        EXPECT_EQ(SessionReceiveMailbox.Count(), c.passed ? 1 : 0);
        EXPECT_EQ(session.Statistics().receivedCount, c.passed ? 1u : 0u);
        EXPECT_EQ(BusMoniMailbox.Count(), 1);
        DrainAll(SessionReceiveMailbox);
        DrainAll(BusMoniMailbox);
    }
}

TEST_F(SessionTest, MonitorRecordsHideLoginPasswordsAndKeepGarbage)
{
    Telegram login;
    FillProgModePasswordTelegram(login, 0, kModule, kOwnId, {0x21, 0x01, 0x01, 0x44, 0x55, 0x66}, {9, 8, 7, 6, 5}, 0);
    const std::uint8_t noise[] = {0x00, 0x13, 0x37};
    // Three bytes that form no telegram. They become a record of their own, ahead of the login
    // that follows, with 0xFF in byte 1, the length 3 in byte 2 and the bytes themselves further
    // on, the second of them, 0x13, in byte 7.
    session.Feed(noise);
    session.Feed(login.bytes);
    const std::vector<MonitorRecord> records = DrainAll(BusMoniMailbox);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].telegram.bytes[1], 0xFF);
    EXPECT_EQ(records[0].telegram.bytes[2], 3);
    EXPECT_EQ(records[0].telegram.bytes[7], 0x13);
    const auto& shown = records[1].telegram.bytes;
    EXPECT_EQ(shown[5], 0x7F);
    EXPECT_EQ(shown[12], 0x66);   // the serial stays
    // The password 9, 8, 7, 6, 5 starts at byte 13, and byte 18 must read 0 as well. Command and
    // serial stay readable, so the record can still be recognised as a login.
    for (int i = 13; i <= 18; ++i)
        EXPECT_EQ(shown[static_cast<std::size_t>(i)], 0) << i;
}

// ---- States and statistics

TEST_F(SessionTest, TheFirstRateFillsAllSlots)
{
    session.ResetTiming();
    for (int i = 0; i < 10; ++i)
        session.CountReceived();
    // The rate is formed by the first telegram counted after more than a second: 10 before and the
    // next one make 11. That first value goes into all five slots, so the mean does not start from
    // four zeros.
    clock.Advance(1001);
    session.CountReceived();   // 11 in 1.001 s
    EXPECT_EQ(session.Statistics().lastRates, (std::array<std::int32_t, 5>{11, 11, 11, 11, 11}));
    clock.Advance(1001);
    session.CountReceived();   // 1 in 1.001 s
    const SessionStatistics s = session.Statistics();
    EXPECT_EQ(s.lastRates[4], 1);
    // Slot 4 holds the newest rate. The integer mean is (44 + 1) / 5 = 9, while the maximum keeps
    // the 11.
    EXPECT_EQ(s.averageRate, (4 * 11 + 1) / 5);
    EXPECT_EQ(s.maxRate, 11);
}

TEST_F(SessionTest, TheRateFallsToNothingOnceTheBusStaysQuiet)
{
    session.ResetTiming();
    for (int i = 0; i < 25; ++i)
        session.CountReceived();
    clock.Advance(1001);
    session.CountReceived();   // 26 in 1.001 s
    clock.Advance(5000);
    // No telegram is counted between the two readings, so the fall to 0 depends on the time at
    // which Statistics() is asked: 5 s of silence here, 60 s below.
    EXPECT_EQ(session.Statistics().averageRate, 26) << "five quiet seconds still show the last mean";
    clock.Advance(55000);
    EXPECT_EQ(session.Statistics().averageRate, 0) << "a minute later the bus is quiet";
}

TEST_F(SessionTest, AWaitWithoutAnyChangeFor20SecondsDeclaresTheLinkLost)
{
    session.SetState(SessionState::kOnline);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        // Nobody sets kStopped in this test, so the wait can end through its own time limit alone.
        // The test thread pushes the clock on by 1000 ms per poll, so the 20 s take about 20
        // polls.
        session.WaitForState(SessionState::kStopped, {});
        done = true;
    });
    ASSERT_TRUE(Eventually([&] {
        clock.Advance(1000);
        return done.load();
    }));
    waiter.join();
    EXPECT_EQ(session.GetState(), SessionState::kConnectionLost);
}

// ---- The session thread

namespace {

// Connection tests with the session thread: real time, every wait bounded.
class SessionThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().vekPlusId = kOwnId;
        LiveModel().Clear();
        ResetBusSide();
        // Reconnections build new sessions over the one transport, so scripted connects and the
        // count of attempts carry on from session to session.
        SetSessionFactory([this] { return std::make_shared<ScriptedSession>(transport); });
    }
    void TearDown() override
    {
        // The session thread has to be ended and joined before the bus side it works on is reset.
        DisconnectBus();
        SetSessionFactory({});
        ResetBusSide();
    }

    // Plays the user-interface tick until the session asks for its reconnection timer.
    bool TickUntilTimerArmed()
    {
        // Compared against the count on entry, so that a timer armed by an earlier loss does not
        // satisfy the wait.
        const std::size_t before = timer.Armed().size();
        return Eventually([&] {
            AwakeEvent event;
            while (AwakeMailbox.TryPop(event))
                HandleSessionAwakeEvent(event);
            return timer.Armed().size() > before;
        });
    }

    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    RecordingUiTimer timer;
    // Standing still, it lets every connection attempt take no time. It outlives TearDown,
    // whose disconnect still reads the time of a session that was given it.
    FakeClock clock;
};

}  // namespace

// The pauses between attempts double up to the longest, so a link that stays away is not tried
// more often than that; a link lost after it was up is tried again after the first pause.
TEST_F(SessionThreadTest, AFailedConnectIsRetriedBackingOffTo2SecondsUntilItSucceeds)
{
    SetSessionFactory([&] {
        auto session = std::make_shared<ScriptedSession>(transport);
        session->SetClock(clock.AsClock());
        return session;
    });
    // Four failures and one success: the pauses are 0.5, 1, 2 and 2 s, so the doubling stops at 2,
    // and the success arms no fifth timer.
    transport->ScriptConnects({false, false, false, false, true});
    ConnectBus();
    for (const double pause : {0.5, 1.0, 2.0, 2.0}) {
        SCOPED_TRACE(pause);
        ASSERT_TRUE(TickUntilTimerArmed());
        EXPECT_EQ(timer.Armed().back().seconds, pause);
        // The failed session is given time to end before the timer is fired, because firing it
        // starts the next session in its place.
        EXPECT_TRUE(Eventually([] { return CurrentSession()->GetState() == SessionState::kStopped; }));
        EXPECT_FALSE(IsConnected());
        EXPECT_TRUE(timer.FirePending());
    }
    ASSERT_TRUE(Eventually([] { return IsConnected(); }));
    EXPECT_EQ(transport->ConnectAttempts(), 5);
    ASSERT_TRUE(Eventually([] { return CurrentSession()->GetState() == SessionState::kOnline; }));
    EXPECT_EQ(timer.Armed().size(), 4u);

    transport->FailWrites(true);
    // A request is queued so that there is something to write; the failing write is what reveals
    // the loss.
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    ASSERT_TRUE(TickUntilTimerArmed());
    EXPECT_EQ(timer.Armed().back().seconds, 0.5);
}

TEST_F(SessionThreadTest, ADisconnectDuringTheReconnectWaitCancelsIt)
{
    transport->ScriptConnects({false});
    ConnectBus();
    ASSERT_TRUE(TickUntilTimerArmed());
    // Keeps the ended session alive, since DisconnectBus drops the current one and its state is
    // still checked afterwards.
    const std::shared_ptr<SessionBase> ended = CurrentSession();
    ASSERT_TRUE(Eventually([&] { return ended->GetState() == SessionState::kStopped; }));
    DisconnectBus();
    EXPECT_FALSE(timer.FirePending()) << "the disconnect took the pending reconnection back";
    EXPECT_EQ(CurrentSession(), nullptr);
    // The ended session was only joined: its state was not driven any further.
    EXPECT_EQ(ended->GetState(), SessionState::kStopped);
    ReconnectTimerCallback();   // a timer that fired anyway finds nothing to reconnect
    EXPECT_EQ(CurrentSession(), nullptr);
    EXPECT_EQ(transport->ConnectAttempts(), 1);
}

TEST_F(SessionThreadTest, AWriteFailureEndsTheSessionAndDisconnectStillJoins)
{
    ConnectBus();
    ASSERT_TRUE(Eventually([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }));
    transport->FailWrites(true);
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    ASSERT_TRUE(TickUntilTimerArmed());
    EXPECT_FALSE(IsConnected());
    DisconnectBus();
    EXPECT_EQ(CurrentSession(), nullptr);
}

TEST_F(SessionThreadTest, ConnectAndDisconnectCyclesWithTrafficEndCleanly)
{
    transport->SetEcho(true);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        transport->ClearWritten();
        ConnectBus();
        ASSERT_TRUE(Eventually([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }));
        // Five different modules, 30 to 34, so no request waits for another's answer and all five
        // can go out before any answer is injected.
        for (int m = 0; m < 5; ++m)
            GlobalRequestQueue().Append(
                MakeRequest(kOwnId, 0x05, 0, static_cast<std::uint8_t>(30 + m), {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
        // The five requests go out (beside the scan's, the query's and the probe's telegrams);
        // their echoes come back, then the answers.
        ASSERT_TRUE(Eventually([&] {
            return std::ranges::count_if(transport->Written(), [](const Telegram& t) { return t.bytes[5] == 0x6E; }) == 5;
        }));
        for (int m = 0; m < 5; ++m)
            transport->InjectTelegram(MakeRequest(static_cast<std::uint8_t>(30 + m), 0x0C, 0, kOwnId, {0x6E, 0x78, 1, 2, 3}));
        ASSERT_TRUE(Eventually([] { return GlobalRequestQueue().IsEmpty(); }));
        // Nobody drains the monitor here: a full mailbox must not keep the thread from ending.
        DisconnectBus();
        EXPECT_EQ(CurrentSession(), nullptr);
        EXPECT_FALSE(IsConnected());
        DrainAll(BusMoniMailbox);
    }
}

TEST_F(SessionThreadTest, AFullMonitorMailboxNeitherHoldsTheReadNorTheDisconnectAndCountsWhatDidNotFit)
{
    ConnectBus();
    ASSERT_TRUE(Eventually([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }));
    // Nobody drains the monitor: the screen stands still.
    const Telegram foreign = MakeRequest(30, 0x04, 0, kModule, {0x10, 0x01, 0x02});
    constexpr std::uint64_t kBeyond = 25;
    // The telegram goes from module to module: it is recorded for the monitor but not passed to
    // the program, so the flood fills that mailbox alone. At least the 25 beyond its capacity have
    // to be dropped.
    for (int i = 0; i < BusMoniMailbox.Capacity() + static_cast<int>(kBeyond); ++i)
        transport->InjectTelegram(foreign);
    // The thread reads every telegram: what finds the mailbox full is counted, not waited for.
    std::uint64_t dropped = 0;
    ASSERT_TRUE(Eventually([&] {
        // TakeDropped hands over the number since its last call, so the polls are added up. More
        // than 25 may come together, since the session's own telegrams are recorded too and take
        // up room.
        dropped += BusMoniMailbox.TakeDropped();
        return dropped >= kBeyond;
    })) << dropped;
    EXPECT_EQ(BusMoniMailbox.Count(), BusMoniMailbox.Capacity());
    EXPECT_EQ(BusMoniMailbox.OverflowCount(), 0u) << "the mailbox never grows";

    // A telegram for the program still reaches the receive side behind the full monitor.
    const std::uint64_t received = CurrentSession()->Statistics().receivedCount;
    transport->InjectTelegram(MakeRequest(kModule, 0x04, 0, kOwnId, {0x10, 0x01, 0x02}));
    EXPECT_TRUE(Eventually([&] { return CurrentSession()->Statistics().receivedCount > received; }));
    DisconnectBus();
    EXPECT_EQ(CurrentSession(), nullptr);
}

namespace {

// Its end takes a while: the state already shows the loss while the thread still ends.
class SlowStoppingSession : public ScriptedSession {
public:
    using ScriptedSession::ScriptedSession;
    // The sleep comes before the base call, so for about 300 ms the state shows the lost link
    // while the thread is still running.
    void Disconnect() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ScriptedSession::Disconnect();
    }
};

}  // namespace

TEST_F(SessionThreadTest, ACancelLeavesASessionThatIsLosingItsLinkToEnd)
{
    SetSessionFactory([this] { return std::make_shared<SlowStoppingSession>(transport); });
    ConnectBus();
    ASSERT_TRUE(Eventually([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }));
    const std::shared_ptr<SessionBase> session = CurrentSession();
    transport->FailWrites(true);
    GlobalRequestQueue().Append(MakeRequest(kOwnId, 0x05, 0, kModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    constexpr std::uint32_t kEnding = SessionState::kConnectionLost | SessionState::kStop;
    // The two state bits stand together during the delayed Disconnect. The cancel has to fall into
    // that window: if it replaced the state, the session could miss its way to kStopped and to the
    // reconnection.
    ASSERT_TRUE(Eventually([&] { return session->GetState() == kEnding; }));
    CancelBusScan();
    ASSERT_TRUE(Eventually([&] { return session->GetState() == SessionState::kStopped; }))
        << "state " << session->GetState();
    EXPECT_TRUE(TickUntilTimerArmed()) << "the loss still asks for the reconnection";
}

TEST_F(SessionThreadTest, ClosingTheProjectStartsTheTelegramStatisticsAnewAndStaysConnected)
{
    RecordingUi ui;
    ConnectBus();
    ASSERT_TRUE(Eventually([] { return IsConnected() && CurrentSession()->GetState() == SessionState::kOnline; }));
    for (int i = 0; i < 3; ++i)
        transport->InjectTelegram(MakeRequest(kModule, 0x04, 0, kOwnId, {0x10, 0x01, static_cast<std::uint8_t>(i)}));
    ASSERT_TRUE(Eventually([] { return CurrentSession()->Statistics().receivedCount == 3; }));
    LiveModel().ClearFlags(ModelFlag::kUnsaved);   // nothing to ask about
    EXPECT_TRUE(CloseProject());
    // Read right after closing: the count of 3 is gone while the link is still up, so closing a
    // project does not call for a new connection.
    EXPECT_EQ(CurrentSession()->Statistics().receivedCount, 0u);
    EXPECT_TRUE(IsConnected());
}
