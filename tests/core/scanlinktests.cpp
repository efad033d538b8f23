// scanlinktests.cpp — the segment scan over the real transports: the pty coupler and the loopback gateway.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "buscommunication/busconnection.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/ptycoupler.h"
#include "tests/support/buslinkfixture.h"
#include "tests/support/languagefixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

constexpr std::uint8_t kScanLinkOwnId = kLinkOwnId;
constexpr std::uint8_t kCouplerId = 50;
constexpr int kCouplerSegment = 9;

bool IsLinkSegmentBroadcast(const Telegram& t)
{
    return t.bytes[5] == 0x70 && (t.bytes[1] & kHeaderGroupTarget) && t.bytes[4] == 3;
}

bool IsInterfaceQuery(const Telegram& t)
{
    return t.bytes[0] == kScanLinkOwnId && t.bytes[4] == kScanLinkOwnId && t.bytes[5] == 0xFE && t.bytes[6] == 0x04;
}

bool IsProbe(const Telegram& t)
{
    return t.bytes[0] == kScanLinkOwnId && t.bytes[4] == kScanLinkOwnId && t.bytes[5] == 0x00 && t.bytes[1] == kLengthBits8;
}

// The segment coupler of segment 9 answers every segment broadcast.
std::vector<Telegram> CouplerAnswers(std::span<const std::uint8_t> request)
{
    Telegram t;
    std::copy_n(request.begin(), std::min<std::size_t>(request.size(), t.bytes.size()), t.bytes.begin());
    if (!IsLinkSegmentBroadcast(t))
        return {};
    return {MakeRequest(kCouplerId, kLengthBits8, kCouplerSegment, kScanLinkOwnId, {0x70, 0x01, 0x00})};
}

class ScanLinkTest : public BusLinkTest {
protected:
    void SetUp() override
    {
        Settings().testSegPresentRetry = 2;
        BusLinkTest::SetUp();
        LiveModel().ClearFlags(~ModelFlag::kEmpty);
        // What the answer interpretation records of a coupler's answer.
        SetReceivedTelegramHandler([](const Telegram& t) {
            if (t.bytes[0] == kCouplerId && t.bytes[5] == 0x70) {
                LiveModel().CreateSegment(kCouplerSegment, kCouplerId);
                SetSegmentFlags(LiveModel(), kCouplerSegment, SegmentFlag::kAnswered);
            }
        });
    }
    void TearDown() override
    {
        BusLinkTest::TearDown();
        SetReceivedTelegramHandler({});
        LiveModel().Clear();
        SetOwnSegmentId(0);
    }

    ScopedWorkingFolder folder{"scanlink"};
};

}  // namespace

TEST_F(ScanLinkTest, ASilentBusOverTheCouplerEndsWithAPlaceholderSegmentThenAsksTheInterface)
{
    // A fast coupler: the session knows it as its interface and asks it after the scan.
    PtyCoupler coupler("TFZ2", "123");
    ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
    ASSERT_TRUE(EventuallyOnline());

    // From the broadcast on (the connect's own probe comes before it): the broadcast once
    // (nobody answered, so nothing is repeated), then the interface query and the probe.
    std::vector<int> order;
    const auto frameOrder = [&] {
        order.clear();
        for (const Telegram& t : coupler.Frames()) {
            if (IsLinkSegmentBroadcast(t))
                order.push_back(1);
            else if (order.empty())
                continue;
            else if (IsInterfaceQuery(t))
                order.push_back(2);
            else if (IsProbe(t))
                order.push_back(3);
        }
        return order.size() >= 3;
    };
    ASSERT_TRUE(Eventually(frameOrder));
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::ranges::count(order, 1), 1);

    AllModuleData& model = LiveModel();
    EXPECT_EQ(model.OwnSegment(), 5);
    EXPECT_EQ(GetSegmentCouplerId(model, 5), kPlaceholderId);
    EXPECT_TRUE(GetSegmentFlags(model, 5, SegmentFlag::kPlaceholderCoupler));
    // The placeholder segment is the own one: the probe after the scan stays in it.
    const std::vector<Telegram> frames = coupler.Frames();
    const auto probe = std::find_if(frames.rbegin(), frames.rend(), IsProbe);
    ASSERT_NE(probe, frames.rend());
    EXPECT_EQ(probe->bytes[3], 0);
}

TEST_F(ScanLinkTest, OneAnsweringCouplerIsAskedAgainByLinkKind)
{
    {
        SCOPED_TRACE("USB coupler");
        PtyCoupler coupler("TFZ", "123");
        coupler.SetResponder(CouplerAnswers);
        ConnectOverCoupler(coupler.LinkFolder(), coupler.AdapterName());
        ASSERT_TRUE(EventuallyOnline());
        EXPECT_EQ(std::ranges::count_if(coupler.Frames(), IsLinkSegmentBroadcast), 3);
        EXPECT_TRUE(GetSegmentFlags(LiveModel(), kCouplerSegment, SegmentFlag::kAnswered));
        DisconnectBus();
    }
    LiveModel().Clear();
    ResetBusSide();
    {
        SCOPED_TRACE("gateway");
        JxtGateway gateway({});
        gateway.SetResponder(CouplerAnswers);
        ConnectOverGateway(gateway.Port());
        ASSERT_TRUE(EventuallyOnline());
        EXPECT_EQ(std::ranges::count_if(gateway.Telegrams(), IsLinkSegmentBroadcast), 5);
    }
}
