// couplersessiontests.cpp — the USB coupler session against the pseudo-terminal coupler, with the session thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "buscommunication/busconnection.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/rs232session.h"
#include "buscommunication/sendrequesthandlers.h"
#include "common/errormessage.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "protocol/telegramframe.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/postederrors.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

// Connects the bus session to a simulated coupler on a pseudo-terminal and checks line rates,
// keep-alive timing, recovery from garbage, adapter choice and clean-up. The session works on its
// own thread, so the tests wait with Eventually for a state and then look at the coupler's
// received frames, the request queue or the mailboxes. Session timeouts follow the fixture's
// clock, moved with clock.Advance; the real sleeps just give the other threads time to act. A test
// that loops over several couplers disconnects before it builds the next one.
constexpr std::uint8_t kCouplerOwnId = kLinkOwnId;

bool IsKeepAliveProbe(const Telegram& t)
{
    // The probe carries the own id in both byte 0 and byte 4. The length test keeps out longer
    // telegrams that begin the same way.
    return GetTelegramLength(t) == 6 && t.bytes[0] == kCouplerOwnId && t.bytes[4] == kCouplerOwnId && t.bytes[5] == 0;
}

bool IsSwitchTelegram(const Telegram& t)
{
    // Byte 0 is left out of the comparison, so the sender does not matter.
    return GetTelegramLength(t) == 8 && t.bytes[4] == 0xFF && t.bytes[5] == 0xFE && t.bytes[6] == 0x01 &&
           t.bytes[7] == 0x04;
}

// Rate of the chunk in which the coupler received the first frame that matches.
template <typename Match>
int BaudOfFirst(PtyCoupler& coupler, Match match)
{
    for (const PtyCoupler::Chunk& chunk : coupler.Received()) {
        // FindTelegram works on a copy because the chunk is const. found.start points into that
        // copy, so it has to live until the bytes are in the telegram.
        std::vector<std::uint8_t> bytes = chunk.bytes;
        FoundTelegram found;
        if (FindTelegram(bytes, found)) {
            Telegram t;
            std::copy_n(found.start, found.length, t.bytes.begin());
            if (match(t))
                return chunk.baud;
        }
    }
    // 0 equals none of the expected rates, so a frame that did not arrive fails the caller's
    // comparison.
    return 0;
}

class CouplerSessionTest : public BusLinkTest {
protected:
    void SetUp() override
    {
        // Set before any connection is made. The same 7 is expected back as the send pause of the
        // couplers that switch the line, while the plain one gets 0.
        Settings().vhzDelay = 7;
        BusLinkTest::SetUp();
    }

    ScopedWorkingFolder folder{"couplersession"};
};

}  // namespace

TEST_F(CouplerSessionTest, FastCouplersSwitchTheLineAndPlainOnesKeepIt)
{
    struct Case {
        const char* product;
        bool switches;
        int lineRate;
        int sendPause;
        bool perSegment;
    } const cases[] = {
        {"TFZ2", true, 115200, 7, false},
        {"VHZ", true, 115200, 7, true},
        {"TFZ", false, 9600, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        // Declared before the connection and destroyed after DisconnectBus at the end of the pass,
        // so the session does not lose its coupler halfway.
        PtyCoupler coupler(c.product, "123");
        ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
        ASSERT_TRUE(Eventually(IsSessionOnline));
        // Online comes as soon as the probe is written; the coupler may read it a little later.
        ASSERT_TRUE(Eventually([&] { return std::ranges::any_of(coupler.Frames(), IsKeepAliveProbe); }));
        // The wait above guarantees at least one frame, which makes front() valid. On a switching
        // coupler the switch telegram has to come before everything else.
        const std::vector<Telegram> frames = coupler.Frames();
        EXPECT_EQ(IsSwitchTelegram(frames.front()), c.switches);
        if (c.switches) {
            // The switch itself still goes out at the old 9600; the probe checked below must
            // already use the new rate.
            EXPECT_EQ(BaudOfFirst(coupler, IsSwitchTelegram), 9600);
            // The coupler answers the id query that follows the switch.
            EXPECT_TRUE(Eventually([] { return GetInterfaceId() == kSimCouplerId; }));
            EXPECT_TRUE(GetInterfaceIdentity().has_value());
        }
        EXPECT_EQ(BaudOfFirst(coupler, IsKeepAliveProbe), c.lineRate);
        EXPECT_EQ(coupler.CurrentBaud(), c.lineRate);
        EXPECT_EQ(GlobalRequestQueue().SendPauseMs(), c.sendPause);
        EXPECT_EQ(GlobalRequestQueue().IsPerSegmentMode(), c.perSegment);
        DisconnectBus();
        EXPECT_EQ(CurrentSession(), nullptr);
    }
}

TEST_F(CouplerSessionTest, SilenceGivesAProbeAt5SecondsAndLosesTheLinkAt6)
{
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    // Waiting for the id answer ends the start-up exchange, so its traffic cannot disturb the
    // silence measured below.
    ASSERT_TRUE(Eventually([] { return GetInterfaceId() == kSimCouplerId; }));
    coupler.SetSilent(true);
    // Echoes already on their way must arrive before the silence starts.
    std::this_thread::sleep_for(100ms);
    // From here an empty frame list means that nothing was sent during the silence. Earlier error
    // texts are taken away for the same reason.
    coupler.ClearReceived();
    TakeErrorTexts();

    clock.Advance(4900);
    // Real time for the session thread to send a probe too early; without it the empty list would
    // prove nothing.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(coupler.Frames().empty());
    // 4900 + 200 = 5100 ms, just past the 5 second mark.
    clock.Advance(200);
    ASSERT_TRUE(Eventually([&] {
        const std::vector<Telegram> frames = coupler.Frames();
        return std::ranges::any_of(frames, IsKeepAliveProbe);
    }));
    EXPECT_TRUE(IsConnected());
    EXPECT_TRUE(TakeErrorTexts().empty());

    // 5100 + 1000 = 6100 ms without an answer, past the 6 second mark, so the session stops and
    // reports the error.
    clock.Advance(1000);
    ASSERT_TRUE(Eventually(IsSessionStopped));
    EXPECT_FALSE(IsConnected());
    EXPECT_TRUE(ShowsError(TakeErrorTexts(), kAdapterCategory, 1027));
}

TEST_F(CouplerSessionTest, GarbageBecomesRawRecordsAndTheFrameBehindItGetsThrough)
{
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    ASSERT_TRUE(Eventually([] { return GetInterfaceId() == kSimCouplerId; }));
    std::this_thread::sleep_for(100ms);
    // Records from the connection phase must go, since the test below counts records and addresses
    // them by index.
    DrainAll(BusMoniMailbox);
    DrainAll(SessionReceiveMailbox);

    const Telegram frame = MakeRequest(30, kLengthBits8, 0, kCouplerOwnId, {0x10, 0x01, 0x02});
    std::vector<std::uint8_t> bytes = {0x00, 0x11};
    // Only the first 8 bytes belong to this telegram, so 2 + 8 = 10 bytes are injected.
    bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.begin() + 8);
    const std::size_t before = coupler.BytesSent();
    coupler.Inject(bytes);

    // 0x11 followed by the frame's first byte reads as the start of a longer frame: the
    // search waits for its end until the line has been quiet.
    std::vector<MonitorRecord> records;
    const auto gathered = [&](std::size_t count) {
        // Draining empties the mailbox, so each poll adds to the shared list instead of starting
        // again. count is captured by value because the parameter is gone once the outer lambda
        // returns.
        return [&records, count] {
            for (const MonitorRecord& r : DrainAll(BusMoniMailbox))
                records.push_back(r);
            return records.size() >= count;
        };
    };
    // The clock may move only after all ten bytes are out; otherwise the quiet time could run out
    // in the middle of the frame.
    ASSERT_TRUE(Eventually([&] { return coupler.BytesSent() == before + bytes.size(); }));
    // 0x00 is given up at once and makes the first record; 0x11 and the frame follow after the
    // quiet time, which makes three.
    ASSERT_TRUE(Eventually(gathered(1)));
    ASSERT_TRUE(AdvancePastWaitUntil(Rs232Session::kQuietLineMs, gathered(3)));
    // Each garbage byte gets a record of its own, marked by 0xFF and 1, with the byte itself at
    // index 6: 0x00 first, then 0x11.
    for (int i : {0, 1}) {
        EXPECT_EQ(records[i].telegram.bytes[1], 0xFF);
        EXPECT_EQ(records[i].telegram.bytes[2], 1);
        EXPECT_EQ(records[i].telegram.bytes[6], bytes[i]);
    }
    EXPECT_EQ(records[2].telegram.bytes[0], 30);
    EXPECT_EQ(records[2].telegram.bytes[5], 0x10);
    // The receive-processing thread takes the frame; it has no handler here, so the mailbox
    // may be empty again, but the frame was counted as received for the program.
    EXPECT_TRUE(Eventually([] { return CurrentSession()->Statistics().receivedCount > 0; }));
}

TEST_F(CouplerSessionTest, WithoutANameOnlyACouplerIsTakenAutomatically)
{
    struct Case {
        const char* product;
        bool connects;
    } const cases[] = {{"TFZ2", true}, {"FT232R_USB_UART", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        PtyCoupler coupler(c.product, "123");
        ConnectOverCoupler(coupler.LinkFolder(), "");
        if (c.connects) {
            ASSERT_TRUE(Eventually(IsSessionOnline));
            EXPECT_FALSE(coupler.Frames().empty());
        } else {
            // A foreign adapter must not receive a single frame; the session stops instead of
            // trying it out.
            ASSERT_TRUE(Eventually(IsSessionStopped));
            EXPECT_FALSE(IsConnected());
            EXPECT_TRUE(coupler.Frames().empty());
        }
        DisconnectBus();
    }
}

TEST_F(CouplerSessionTest, DeletingTheBusInterfaceMakesTheOwnIdTheInterface)
{
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(Eventually(IsSessionOnline));
    // The interface id has to be the coupler's first, so that the own id at the end shows a real
    // change.
    ASSERT_TRUE(Eventually([] { return GetInterfaceId() == kSimCouplerId; }));
    // A bus interface module of the project: deleted, it leaves no component behind.
    const int segment = LiveModel().OwnSegment();
    AddKnownModule(LiveModel(), segment, 30, 16, 0x210B01);
    HandleDeleteModule(segment, 30, false);
    EXPECT_FALSE(LiveModel().ModuleExists(segment, 30));
    EXPECT_EQ(CountUnprogComponents(LiveModel(), segment), 0);
    EXPECT_EQ(GetInterfaceId(), kCouplerOwnId);
}

TEST_F(CouplerSessionTest, ConnectAndDisconnectCyclesLeaveDescriptorsAndThreadsAsTheyWere)
{
    PtyCoupler coupler("TFZ2", "123");
    // The coupler exists before the cycles begin, so its own descriptors belong to the starting
    // state. Over 20 cycles even one descriptor or thread left per connection adds up clearly.
    ExpectConnectCyclesLeaveTheProcessAsItWas(20, [&] { ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName()); });
}
