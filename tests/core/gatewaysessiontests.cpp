// gatewaysessiontests.cpp — the gateway session against the loopback JXT gateway; its line codec and timing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>

#include "buscommunication/busconnection.h"
#include "buscommunication/connectiondefaults.h"
#include "buscommunication/ipsession.h"
#include "buscommunication/jxtlines.h"
#include "buscommunication/requestqueue.h"
#include "common/base64.h"
#include "common/errormessage.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "protocol/telegramframe.h"
#include "tests/sim/couplerinterface.h"
#include "tests/sim/jxtgateway.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/loopbacklistener.h"
#include "tests/support/languagefixture.h"
#include "tests/support/postederrors.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

// Logs an IpSession in against a simulated gateway in the same process and checks both ends: the
// lines and telegrams the gateway collected, and the session state, posted errors and reconnect
// request on the program's side. The current session, request queue, mailboxes and settings are
// shared between cases, so leftovers are drained or restored around a check. Session time comes
// from the fixture's clock, which cases advance by hand, while socket traffic runs in real time
// and is awaited with Eventually. The closing tests need no gateway and call the time-out formula,
// line buffer, telegram codec and option word directly.
constexpr std::uint8_t kGatewayOwnId = kLinkOwnId;
constexpr std::uint8_t kGatewayModule = 20;
// First byte by which the tests pick measurement telegrams out of those the gateway saw: ten or
// more mean the login measured, none means it skipped the measurement.
constexpr std::uint8_t kMeasurementSource = 3;

// The module behind the gateway answers its 0x6E requests.
std::vector<Telegram> AnswerGatewayModule(std::span<const std::uint8_t> request)
{
    // Byte 4 is the addressed module and byte 5 the command. A request for module 30, for example,
    // gets an empty list and so no answer from here.
    if (request[4] != kGatewayModule || request[5] != 0x6E)
        return {};
    // Sender and receiver are swapped against the request: module 20 answers to the own id, under
    // the same command 0x6E.
    return {MakeRequest(kGatewayModule, kLengthBits12, 0, kGatewayOwnId, {0x6E, 0x78, 1, 2, 3})};
}

// Empties the whole mailbox even when it finds the event, so a second call reports only what was
// posted since. Cases that expect false must drain older events before they connect.
bool ReconnectAsked()
{
    for (const AwakeEvent& event : DrainAll(AwakeMailbox))
        if (event.code == AwakeCode::kArmReconnectTimer)
            return true;
    return false;
}

// Keeps vrtkDelay at 0 around each case, since the setting is global and a case that fixes a delay
// would otherwise change how the next one logs in.
class GatewaySessionTest : public BusLinkTest {
protected:
    void SetUp() override
    {
        // Zero makes the login measure the round trip. It is set before the base sets up, so
        // nothing started there sees a value left by another test.
        Settings().vrtkDelay = 0;
        BusLinkTest::SetUp();
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        Settings().vrtkDelay = 0;
    }

    // Neither the pointer nor the type is checked: call it only while an IpSession is current. A
    // stopped session still counts, but after DisconnectBus the current session is null. The
    // reference does not keep the session alive.
    IpSession& Session() { return static_cast<IpSession&>(*CurrentSession()); }

    // As a member it exists before SetUp runs and goes only after TearDown, so the folder outlasts
    // the session of the case.
    ScopedWorkingFolder folder{"gatewaysession"};
};

}  // namespace

TEST_F(GatewaySessionTest, SecureLoginMeasuresAndTelegramsRoundTripEncrypted)
{
    JxtGateway gateway({});
    gateway.SetResponder(AnswerGatewayModule);
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    EXPECT_TRUE(Session().IsSecure());
    EXPECT_TRUE(gateway.NativeMode());
    // The session itself sets the pause in the global queue when it logs in securely; nothing in
    // the test does so.
    EXPECT_EQ(GlobalRequestQueue().SendPauseMs(), IpSession::kSecureSendPauseMs);
    // The measured time varies from run to run, so only the fixed part of the time-out, 500 ms,
    // can be relied on here.
    EXPECT_GE(Session().GetAnswerTimeout(), 500);
    // The coupler behind the gateway is asked for its id once the segment scan starts.
    EXPECT_TRUE(Eventually([] { return GetInterfaceId() == kSimCouplerId; }));

    const std::vector<Telegram> seen = gateway.Telegrams();
    // The time-out formula takes ten round trips, hence at least ten telegrams with the
    // measurement source.
    EXPECT_GE(std::ranges::count_if(seen, [](const Telegram& t) { return t.bytes[0] == kMeasurementSource; }), 10);
    const std::vector<std::string> lines = gateway.Lines();
    // Stops the test before the fixed indexes below could reach past the end.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "@secure");
    EXPECT_EQ(lines[1].size(), 28u);   // the HMAC answer, never the password
    EXPECT_EQ(lines[2], "^ping0");
    EXPECT_EQ(lines[3], "!NAE");
    // Only the prefix is fixed, as a key value follows it. This line depends on the gateway's
    // reaction to "!NAE": under KeyMode::Ignore the login stalls after four lines.
    EXPECT_TRUE(lines[4].starts_with("!NAK"));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("bus-pass"), std::string::npos);
        EXPECT_EQ(line.find("gateway-secret"), std::string::npos);
    }

    // Address and command are exactly those AnswerGatewayModule reacts to, so this request gets
    // its answer and can leave the queue.
    GlobalRequestQueue().Append(MakeRequest(kGatewayOwnId, 0x05, 0, kGatewayModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    ASSERT_TRUE(Eventually([] { return GlobalRequestQueue().IsEmpty(); }));
    const std::vector<Telegram> after = gateway.Telegrams();
    // Looks at the telegram as the gateway decoded it: bytes 4 and 5 come out right only if both
    // ends agreed on the same key.
    EXPECT_TRUE(std::ranges::any_of(after, [](const Telegram& t) { return t.bytes[4] == kGatewayModule && t.bytes[5] == 0x6E; }));
    EXPECT_TRUE(TakeErrorTexts().empty());
}

TEST_F(GatewaySessionTest, AFixedDelaySkipsTheMeasurement)
{
    // Has to be set before the connect, because the login decides then whether to measure. The 100
    // does not show up in the answer timeout, which is expected to be exactly 500.
    Settings().vrtkDelay = 100;
    JxtGateway gateway({});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    EXPECT_EQ(Session().GetAnswerTimeout(), 500);
    const std::vector<Telegram> seen = gateway.Telegrams();
    EXPECT_TRUE(std::ranges::none_of(seen, [](const Telegram& t) { return t.bytes[0] == kMeasurementSource; }));
}

TEST_F(GatewaySessionTest, RefusalsEndTheLoginWithTheirMessage)
{
    // One refusal per row: how the gateway is set up, the password the session uses, and the
    // message it must end with. Only the row where the gateway asks for a plain password expects
    // the reconnect timer to be armed.
    struct Case {
        const char* what;
        JxtGateway::Options options;
        std::string password;
        int category;
        int code;
        bool reconnects;
    };
    JxtGateway::Options plain;
    plain.offerSecureLogin = false;
    JxtGateway::Options refuseKey;
    refuseKey.keyMode = JxtGateway::KeyMode::Refuse;
    JxtGateway::Options keyInClear;
    keyInClear.keyMode = JxtGateway::KeyMode::Already;
    const Case cases[] = {
        {"plain password asked", plain, "bus-pass", kSessionCategory, 211, true},
        {"wrong password", {}, "not-the-pass", kSessionCategory, 212, false},
        {"key refused", refuseKey, "bus-pass", kSessionCategory, 225, false},
        {"unencrypted mode offered", keyInClear, "bus-pass", kSessionCategory, 224, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JxtGateway gateway(c.options);
        // Events and messages of the previous row would otherwise count for this one; a leftover
        // reconnect event would break the rows that expect none.
        DrainAll(AwakeMailbox);
        TakeErrorTexts();
        ConnectOverGateway(gateway.Port(), c.password);
        ASSERT_TRUE(Eventually(IsSessionStopped));
        EXPECT_FALSE(IsConnected());
        EXPECT_TRUE(ShowsError(TakeErrorTexts(), c.category, c.code));
        EXPECT_EQ(ReconnectAsked(), c.reconnects);
        EXPECT_FALSE(Session().IsSecure());
        // Comes last because Session() above still needs the stopped session to be the current
        // one; the next row then starts without a session.
        DisconnectBus();
    }
}

TEST_F(GatewaySessionTest, AGatewayThatAcceptsButNeverAnswersEndsTheLoginWithATimeOutMessage)
{
    // The TCP connect succeeds, but no banner or other line ever follows, so only a time limit can
    // end the login.
    LoopbackListener silent;
    TakeErrorTexts();
    // The login waits on the link's clock, which the connection moves on until the login ends.
    ConnectOverGateway(silent.port);
    EXPECT_FALSE(IsConnected());
    constexpr int kLoginSilent = 1039;
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, kLoginSilent));
}

// A gateway that logs in but never returns the round-trip measurement ends the connection,
// and the user reads why.
TEST_F(GatewaySessionTest, AGatewayThatNeverReturnsTheMeasurementEndsTheLoginSayingWhy)
{
    JxtGateway gateway({});
    // The gateway still goes through password and key exchange but no longer sends telegrams back,
    // so the login gets as far as the measurement and fails there.
    gateway.SetEcho(false);
    TakeErrorTexts();
    ConnectOverGateway(gateway.Port());
    // Needs no Eventually, since ConnectOverGateway returns only once the login has ended.
    EXPECT_FALSE(IsSessionOnline());
    constexpr int kNoRoundTrip = 1043;
    const std::vector<std::string> texts = TakeErrorTexts();
    EXPECT_TRUE(ShowsError(texts, kConnectionCategory, kNoRoundTrip)) << ::testing::PrintToString(texts);
}

TEST_F(GatewaySessionTest, TheStatisticsCountTheTimeSinceThisSessionConnected)
{
    JxtGateway gateway({});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    // Taken as a base value because the login itself may already have moved the session's clock.
    const std::int64_t before = CurrentSession()->Statistics().connectedForMs;
    EXPECT_LT(before, 60000) << "the login took no minute of the session's clock";
    clock.Advance(65000);
    // Exact equality holds because the clock stands still between the two readings except for the
    // Advance of 65000 ms.
    EXPECT_EQ(CurrentSession()->Statistics().connectedForMs - before, 65000);
}

TEST_F(GatewaySessionTest, CouplerNoticesOnlineChangeTheConnectionButNotTheSocket)
{
    JxtGateway gateway({});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    TakeErrorTexts();
    // A ping answer nobody is waiting for goes first; it must not disturb the notice behind it.
    gateway.SendLine("^pong");
    gateway.SendLine("$io:#KIV:disconnected");
    ASSERT_TRUE(Eventually([] { return !IsConnected(); }));
    // Only IsConnected drops with the coupler. Socket and session state stay as they are, which
    // lets the later "connected" notice bring the link back without a new login.
    EXPECT_TRUE(Session().Transport().IsOpen());
    EXPECT_EQ(CurrentSession()->GetState(), SessionState::kOnline);
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kSessionCategory, 213));
    gateway.SendLine("$io:#KIV:connected");
    ASSERT_TRUE(EventuallyOnline());
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kSessionCategory, 214));
}

TEST_F(GatewaySessionTest, PingsEveryTenSecondsOfTheSessionClock)
{
    JxtGateway gateway({});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    // Counts by prefix because a number follows the word, as in the "^ping0" of the login.
    const auto pings = [&] {
        const std::vector<std::string> lines = gateway.Lines();
        return std::ranges::count_if(lines, [](const std::string& l) { return l.starts_with("^ping"); });
    };
    // This one ping belongs to the login, so the periodic one below makes two.
    EXPECT_EQ(pings(), 1);
    // One millisecond past the interval, so the ping is due whether the session compares with
    // "greater" or "greater or equal".
    clock.Advance(IpSession::kPingEveryMs + 1);
    ASSERT_TRUE(Eventually([&] { return pings() == 2; }));
    EXPECT_TRUE(IsSessionOnline());
}

TEST_F(GatewaySessionTest, AGatewayThatClosesEndsTheSessionWithoutSigpipe)
{
    JxtGateway gateway({});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    TakeErrorTexts();
    gateway.SetEcho(false);
    gateway.DropClient();
    // Five requests to modules 30 to 34 make the session write to a socket whose other end is
    // closing. On POSIX systems such a write raises SIGPIPE, which by default kills the process,
    // so getting past this point is part of the check.
    for (int m = 0; m < 5; ++m)
        GlobalRequestQueue().Append(MakeRequest(kGatewayOwnId, 0x05, 0, static_cast<std::uint8_t>(30 + m), {0x6E, 0xF8, 0x00}), 1,
                                    0, 0, 0);
    ASSERT_TRUE(Eventually(IsSessionStopped));
    // The gateway closes with our requests possibly still unread, which resets the connection:
    // the end then shows as a failed receive or send instead of a closed connection.
    const std::vector<std::string> texts = TakeErrorTexts();
    constexpr int kReceiveFailed = 1017;
    constexpr int kClosedByPeer = 1019;
    constexpr int kSendFailed = 1021;
    EXPECT_TRUE(std::ranges::any_of(std::array{kReceiveFailed, kClosedByPeer, kSendFailed},
                                    [&](int code) { return ShowsError(texts, kConnectionCategory, code); }))
        << ::testing::PrintToString(texts);
    // Unlike a refused password, a lost gateway must lead to a new attempt.
    EXPECT_TRUE(ReconnectAsked());
}

// Lines that hold no telegram, or a telegram that is no frame, are passed over online; the
// requests behind them still get their answers.
TEST_F(GatewaySessionTest, GarbageLinesOnlineAreSurvived)
{
    JxtGateway gateway({});
    gateway.SetResponder(AnswerGatewayModule);
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    Telegram badChecksum = MakeRequest(kGatewayModule, kLengthBits8, 0, kGatewayOwnId, {0x10, 0x01, 0x02});
    // XOR with a non-zero value changes the byte whatever it was, so the checksum is certain to be
    // wrong while the line itself still decodes.
    badChecksum.bytes[2] ^= 0x5A;
    gateway.SendTelegram(badChecksum);
    // Each line fails differently: NUL bytes, "#" with text that is no Base64, "#QUJD" with only 3
    // bytes, forty A's with 30 bytes (40 / 4 * 3), and a line without the "#" of a telegram.
    for (const std::string& line : {std::string(3, '\0'), std::string("#!!!!!!!!"), std::string("#QUJD"),
                                    std::string("#") + std::string(40, 'A'), std::string("(unknown)")})
        gateway.SendLine(line);
    // An answered request shows that the receiving side still works after the garbage; the online
    // state alone would not prove it.
    GlobalRequestQueue().Append(MakeRequest(kGatewayOwnId, 0x05, 0, kGatewayModule, {0x6E, 0xF8, 0x00}), 1, 0, 0, 0);
    ASSERT_TRUE(Eventually([] { return GlobalRequestQueue().IsEmpty(); }));
    EXPECT_TRUE(IsSessionOnline());
    EXPECT_TRUE(TakeErrorTexts().empty());
}

TEST_F(GatewaySessionTest, AnOverLongLineEndsTheConnectionWithItsOwnError)
{
    JxtGateway gateway({});
    ConnectOverGateway(gateway.Port());
    ASSERT_TRUE(EventuallyOnline());
    TakeErrorTexts();
    // More text than the line buffer holds before any line feed. A full buffer without a complete
    // line has no free space left, so reading could never go on.
    gateway.SendLine(std::string(JxtLineBuffer::kCapacity + 100, 'x'));
    ASSERT_TRUE(Eventually(IsSessionStopped));
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1028));
}

TEST_F(GatewaySessionTest, ASecondConnectWhileTheLoginRunsIsRefused)
{
    JxtGateway gateway({});
    gateway.SetSilent(true);   // the banner comes, the login goes no further
    // UseGateway with ConnectBus leaves the login running; ConnectOverGateway would move the clock
    // on until it ended.
    UseGateway(gateway.Port());
    ConnectBus();
    // Holding the pointer keeps the first session alive, so a replacement could not get the same
    // address and pass the comparison below.
    const std::shared_ptr<SessionBase> first = CurrentSession();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Eventually([&] { return !gateway.Lines().empty(); }));
    EXPECT_EQ(first->GetState(), SessionState::kConnect);
    ConnectBus();
    EXPECT_EQ(CurrentSession(), first);
    DisconnectBus();
    EXPECT_EQ(CurrentSession(), nullptr);
    // The refused attempt did not even open a socket: the gateway counted a single connection.
    EXPECT_EQ(gateway.Connections(), 1);
}

// Lines that keep coming restart the silence watchdog; the login's own limit still ends it.
TEST_F(GatewaySessionTest, ALoginThatNeverFinishesFailsAfterTheLoginLimit)
{
    JxtGateway::Options options;
    // The gateway ignores the key exchange, so the login can neither finish nor be refused.
    options.keyMode = JxtGateway::KeyMode::Ignore;
    JxtGateway gateway(options);
    UseGateway(gateway.Port());
    ConnectBus();
    ASSERT_TRUE(Eventually([&] { return gateway.Lines().size() >= 4; }));   // up to "!NAE"
    TakeErrorTexts();
    const auto connecting = [] { return CurrentSession()->GetState() == SessionState::kConnect; };
    // Five simulated seconds more than the limit, so the loop ends even if the session never gives
    // up.
    constexpr int kSecondsLooked = IpSession::kLoginLimitMs / 1000 + 5;
    for (int second = 0; second < kSecondsLooked && connecting(); ++second) {
        gateway.SendLine("(busy)");
        // Real time for the session to read the line before the clock moves. If the clock went
        // first, the silence watchdog could fire and the test would no longer show the login
        // limit.
        std::this_thread::sleep_for(30ms);
        clock.Advance(1000);
    }
    ASSERT_TRUE(Eventually(IsSessionStopped)) << "state " << CurrentSession()->GetState();
    EXPECT_TRUE(ReconnectAsked());
    // The user reads the same time-out as after a silent gateway.
    constexpr int kLoginTimedOut = 1039;
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, kLoginTimedOut));
}

// Wherever the gateway stops in the login, its silence ends the attempt, long before a working
// link would count as lost.
TEST_F(GatewaySessionTest, ALoginStalledAtAnyStepEndsAfterTheLoginAnswerLimit)
{
    // linesBeforeStall is how many lines the gateway has received when the login gets stuck: 1 is
    // "@secure" alone, 4 reaches "!NAE".
    struct Case {
        const char* what;
        bool silent;
        JxtGateway::KeyMode keyMode;
        std::size_t linesBeforeStall;
    } const cases[] = {
        {"after the banner", true, JxtGateway::KeyMode::Exchange, 1},
        {"at the key exchange", false, JxtGateway::KeyMode::Ignore, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JxtGateway::Options options;
        options.keyMode = c.keyMode;
        JxtGateway gateway(options);
        gateway.SetSilent(c.silent);
        UseGateway(gateway.Port());
        ConnectBus();
        ASSERT_TRUE(Eventually([&] { return gateway.Lines().size() >= c.linesBeforeStall; }));
        EXPECT_EQ(CurrentSession()->GetState(), SessionState::kConnect);
        // Three answer limits stay well within the whole login's own limit.
        constexpr int kLimits = 3;
        // Guarantees at compile time that three waits, each a millisecond over the answer limit,
        // cannot reach the login limit. A stop within them can therefore only come from the
        // silence.
        static_assert(kLimits * (IpSession::kLoginAnswerLimitMs + 1) < IpSession::kLoginLimitMs);
        ASSERT_TRUE(AdvancePastWaitUntil(IpSession::kLoginAnswerLimitMs, IsSessionStopped, kLimits))
            << "state " << CurrentSession()->GetState();
        EXPECT_TRUE(ReconnectAsked());
        DisconnectBus();
    }
}

TEST_F(GatewaySessionTest, ConnectAndDisconnectCyclesLeaveDescriptorsAndThreadsAsTheyWere)
{
    JxtGateway gateway({});
    // The gateway is created before the cycles and outlives them, so its own socket and threads do
    // not look like a leak.
    ExpectConnectCyclesLeaveTheProcessAsItWas(10, [&] { ConnectOverGateway(gateway.Port()); });
}

TEST_F(GatewaySessionTest, ConnectionDefaultsRefuseShortSecurityPasswordsAndUnusablePorts)
{
    ConnectionDefaults& defaults = GetConnectionDefaults();
    // GetConnectionDefaults returns a reference to shared state, so a copy is kept and written
    // back at the end.
    const ConnectionDefaults saved = defaults;
    defaults.overLan = true;
    // One character under the minimum of eight; the value set further down just meets it. With the
    // short one no session is created at all.
    defaults.securePassword = "7-chars";
    ConnectBus();
    EXPECT_EQ(CurrentSession(), nullptr);
    EXPECT_FALSE(IsConnected());
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kSecurityCategory, 3017));

    defaults.securePassword = "8-chars!";
    // An unusable port is handled more mildly than a short password: the message is shown, but the
    // session is still made, with port 7126.
    defaults.port = 0xFFFF;
    const std::shared_ptr<SessionBase> session = MakeSessionFromDefaults();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(static_cast<IpSession&>(*session).Transport().Port(), 7126);
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kConnectionCategory, 1173));

    // Without one of its own the connection takes the settings' security password.
    defaults.securePassword.clear();
    Settings().gatewaySecurityPassword = "from-settings";
    EXPECT_NE(MakeSessionFromDefaults(), nullptr);
    Settings().gatewaySecurityPassword.clear();
    // With both passwords empty there is nothing to fall back on, so no session is made.
    EXPECT_EQ(MakeSessionFromDefaults(), nullptr);
    TakeErrorTexts();
    defaults = saved;
}

TEST(GatewayTiming, AnswerTimeoutIsThreeSlowestRoundTripsPlus500Ms)
{
    // Round trips are in microseconds, the result in milliseconds. In the first row the slowest is
    // 20000, three times that is 60 ms, and 500 + 60 gives 560. Three times 100 is less than a
    // millisecond and adds nothing; neither do negative entries.
    struct Case {
        std::array<std::int32_t, 10> roundTrips;
        int expected;
    } const cases[] = {
        {{1000, 20000, 3000, 500, 500, 500, 500, 500, 500, 500}, 560},
        {{100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 500},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerTimeoutOfRoundTrips(c.roundTrips), c.expected);
}

TEST(GatewayLines, LinesAreCutAtLineFeedsAcrossReads)
{
    JxtLineBuffer buffer;
    // Fills the buffer as a socket read would: write into the free space, then commit exactly the
    // number of bytes written. The text must fit, as the copy does not check the room.
    const auto feed = [&](std::string_view text) {
        std::span<std::uint8_t> room = buffer.FreeSpace();
        std::ranges::copy(text, room.begin());
        buffer.Commit(text.size());
    };
    std::string_view line;
    feed("OK\n$io:#KIV:conn");
    ASSERT_TRUE(buffer.NextLine(line));
    EXPECT_EQ(line, "OK");
    // The piece after the line feed stays in the buffer until the next read completes it.
    EXPECT_FALSE(buffer.NextLine(line));
    feed("ected\n\n");
    ASSERT_TRUE(buffer.NextLine(line));
    EXPECT_EQ(line, "$io:#KIV:connected");
    // An empty line is still a line: the return value tells whether one was found, not the length
    // of the text.
    ASSERT_TRUE(buffer.NextLine(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(buffer.NextLine(line));

    // Exactly the full capacity fits only if the lines already taken have given up their space.
    feed(std::string(JxtLineBuffer::kCapacity, 'x'));
    EXPECT_FALSE(buffer.NextLine(line));
    EXPECT_TRUE(buffer.FreeSpace().empty());
}

TEST(GatewayLines, OnlyTelegramSizedTextsDecode)
{
    JXTSecurityManager sender;
    JXTSecurityManager receiver;
    std::array<std::uint8_t, kSecurityValueLength> value{};
    ASSERT_TRUE(sender.GetOwnValue(value));
    // The receiver takes over the sender's value, so it can decode what the sender encodes; the
    // test uses this one direction only.
    ASSERT_TRUE(receiver.AcceptPeerValue(value));

    const Telegram telegram = MakeRequest(kGatewayOwnId, kLengthBits8, 0, kGatewayModule, {0x10, 0x01, 0x02});
    const std::string line = EncodeTelegramLine(std::span(telegram.bytes).first(8), sender);
    ASSERT_TRUE(line.starts_with('#') && line.ends_with('\n'));
    Telegram decoded;
    // Drops the leading "#" and the trailing line feed, hence size minus 2. The result is the
    // number of decoded bytes.
    ASSERT_EQ(DecodeTelegramLine(std::string_view(line).substr(1, line.size() - 2), receiver, decoded), 8);
    EXPECT_TRUE(std::equal(decoded.bytes.begin(), decoded.bytes.begin() + 8, telegram.bytes.begin()));

    // Valid Base64 that decodes to 5, 21 or 24 bytes, none of them a telegram size. The longest
    // text has 32 characters, so the zero-filled array of 40 also ends it as a C string.
    for (const std::size_t size : {std::size_t{5}, std::size_t{21}, std::size_t{24}}) {
        const std::vector<std::uint8_t> bytes(size, 0x42);
        std::array<char, 40> text{};
        ASSERT_GT(Base64Encode(bytes, text), 0);
        EXPECT_EQ(DecodeTelegramLine(text.data(), receiver, decoded), 0) << size;
    }
    EXPECT_EQ(DecodeTelegramLine("!!!!!!!!", receiver, decoded), 0);
    // 400 characters stand for 300 bytes, far more than a Telegram could take; the decoder must
    // refuse them rather than write them.
    EXPECT_EQ(DecodeTelegramLine(std::string(400, 'A'), receiver, decoded), 0);
}

TEST(ConnectionOptions, ChoiceAndFlagsMakeTheOptionWord)
{
    // The choice counts in steps of 0x10 and the flags are added, not or-ed. In the last row
    // choice 2 and the first flag bring 0x20 each, making 0x40, and the whole word is 0x1180.
    struct Case {
        int choice;
        bool b, c, d, e;
        std::uint32_t word;
    } const cases[] = {
        {0, false, false, false, false, 0x0},
        {3, false, false, false, false, 0x30},
        {1, true, false, false, false, 0x30},
        {0, false, true, false, false, 0x100},
        {0, false, false, true, false, 0x40},
        {2, true, true, true, true, 0x20 + 0x20 + 0x100 + 0x40 + 0x1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetConnectionOptions(c.choice, c.b, c.c, c.d, c.e), c.word);
        EXPECT_EQ(ConnectionOptionWord(), c.word);
    }
    // The option word is global, so it is put back to 0 for the tests that follow.
    SetConnectionOptionWord(0);
}
