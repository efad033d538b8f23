// doubleidtests.cpp — two components under one module id, modules without data, and the take-over check.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "buscommunication/doubleid.h"
#include "buscommunication/requestqueue.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/livebus.h"
#include "tests/support/queuedframes.h"
#include "tests/support/sendrequests.h"

namespace {

// The tests drive the investigation of two components that answer under one module id, using the
// program-wide model, request queue and mailboxes. Storing an identity answer whose serial differs
// from the module's posts a request to investigate; each pass may then queue an identity request,
// and the answers fed back decide whether the second component is kept apart or the module is
// dropped. Time comes from a clock that the tests move by hand. As the state is shared, the
// fixture resets it before each test and releases it afterwards.
constexpr int kDoubleIdSegment = 5;   // the own segment
constexpr int kId = 20;
// The test clock counts 10,000,000 ticks a second, so one tick is 100 ns.
constexpr std::int64_t kSecond = 10'000'000;
const std::array<std::uint8_t, 6> kFirst{0x11, 0x12, 0x13, 0x14, 0x15, 0x16};
const std::array<std::uint8_t, 6> kSecondComponent{0x21, 0x22, 0x23, 0x24, 0x25, 0x26};

// A component's serial-number answer under `id`, as the session receives it.
Telegram DoubleIdAnswer(int id, const std::array<std::uint8_t, 6>& serial)
{
    Telegram t;
    t.bytes = {static_cast<std::uint8_t>(id), 0x0D, 0, 0, 1, 0x78, 0x7F};
    // The serial fills bytes 7 to 12, directly before the firmware year in byte 13.
    std::copy(serial.begin(), serial.end(), t.bytes.begin() + 7);
    t.bytes[13] = 21;   // firmware year
    t.bytes[14] = 1;
    t.bytes[15] = 1;
    t.bytes[17] = 1;    // hardware type
    return t;
}

class DoubleId : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLiveBus(kDoubleIdSegment, queueMs_);
        // The clock reads the member at each call, so a test lets time pass just by adding to it.
        SetDoubleIdClock([this] { return now_.load(); });
        // Events left from earlier would spoil the tests that count them.
        DrainAwakeEvents();
    }
    void TearDown() override
    {
        // The clock function holds a pointer to this fixture, so it must be gone before the
        // fixture is.
        SetDoubleIdClock({});
        // A question still waiting has a serial to be taken with it; taking it here leaves none
        // over for the next test.
        for (AwakeEvent& event : DrainAwakeEvents())
            if (event.code == AwakeCode::kComponentQuestion)
                TakeDoubleIdSerial(event);
        ReleaseLiveBus();
    }

    // A module whose identity came from the bus, with the given serial.
    void AddModule(int id, const std::array<std::uint8_t, 6>& serial, int knownItems = 419)
    {
        model_.CreateModule(kDoubleIdSegment, id);
        auto lock = model_.Lock();
        ModuleData* m = model_.GetModuleUnlocked(kDoubleIdSegment, id);
        m->flags |= ModuleFlag::kPresent;
        // The default marks items 0 to 418 as received; the check for modules without data goes by
        // how many are known.
        for (int i = 0; i < knownItems; ++i)
            m->items[static_cast<std::size_t>(i)].status = ItemStatus::kReceived;
        // Item 0 is laid out like the identity answer from byte 6 on: 0x7F first, then the six
        // bytes of the serial.
        m->items[0].data[0] = 0x7F;
        std::copy(serial.begin(), serial.end(), m->items[0].data.begin() + 1);
    }

    // Runs the investigation pass by pass, one second and a bit apart; `answers` says for the
    // n-th identity request which components answer (bit 0 the first, bit 1 the second).
    // Returns the number of identity requests that went out.
    int Investigate(const std::vector<int>& answers)
    {
        int requests = 0;
        // The limit ends the loop even if the investigation keeps asking for another pass.
        for (int pass = 0; pass < 20; ++pass) {
            InvestigateDoubleId();
            // A pass that wants to be followed by another posts a request; draining it here keeps
            // it from counting for the next pass.
            const bool again = !DrainRequests().empty();
            // The frames are read before the queue is cleared, and it is cleared so that the next
            // pass shows only its own request.
            const std::vector<std::string> frames = QueuedFrames(queue_.TableEntries(0));
            queue_.Clear();
            if (!frames.empty()) {
                // Requests beyond the end of the list stay unanswered. With {3, 1}, both
                // components answer the first, only the first component the second, and nobody a
                // third.
                const int answer = requests < static_cast<int>(answers.size()) ? answers[static_cast<std::size_t>(requests)] : 0;
                ++requests;
                if (answer & 1)
                    StoreSerialNumberAnswer(model_, kDoubleIdSegment, kId, DoubleIdAnswer(kId, kFirst));
                if (answer & 2)
                    StoreSerialNumberAnswer(model_, kDoubleIdSegment, kId, DoubleIdAnswer(kId, kSecondComponent));
            }
            if (!again)
                break;
            // One tick more than a second, because after exactly one second no request is due yet.
            now_ += kSecond + 1;
        }
        return requests;
    }

    AllModuleData& model_ = LiveModel();
    RequestQueue& queue_ = GlobalRequestQueue();
    std::atomic<std::int64_t> now_{1'000 * kSecond};
    std::atomic<std::int64_t> queueMs_{1'000'000'000};
};

}  // namespace

TEST_F(DoubleId, TwoReliableComponentsUnderOneIdKeepTheSecondApartAndAskTheUser)
{
    AddModule(kId, kFirst);
    // The model already holds the first serial under this id, so this other one starts the
    // investigation.
    StoreSerialNumberAnswer(model_, kDoubleIdSegment, kId, DoubleIdAnswer(kId, kSecondComponent));
    const std::vector<SendRequestItem> posted = DrainRequests();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].kind, SendRequestKind::InvestigateDoubleId);

    // Both components answer all five requests, and no sixth goes out: the first keeps the id, the
    // second becomes an unprogrammed component.
    EXPECT_EQ(Investigate({3, 3, 3, 3, 3}), 5);
    EXPECT_EQ(CountUnprogComponents(model_, kDoubleIdSegment), 1);
    UnprogComponent component;
    ASSERT_TRUE(GetUnprogComponent(model_, kDoubleIdSegment, 0, component));
    EXPECT_TRUE(std::ranges::equal(component.Serial(), kSecondComponent));
    EXPECT_TRUE(model_.ModuleExists(kDoubleIdSegment, kId));

    std::vector<AwakeEvent> events = DrainAwakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, AwakeCode::kComponentQuestion);
    EXPECT_EQ(events[0].argument[0], kDoubleIdSegment);
    EXPECT_EQ(events[0].argument[1], kId);
    EXPECT_EQ(*TakeDoubleIdSerial(events[0]), kSecondComponent);
}

TEST_F(DoubleId, ARareComponentDropsTheRecordAndTheIdIsAskedAgain)
{
    // The second component answers only the first request (and not the fifth).
    AddModule(kId, kFirst);
    StoreSerialNumberAnswer(model_, kDoubleIdSegment, kId, DoubleIdAnswer(kId, kSecondComponent));
    DrainRequests();
    // The second component is heard once in five requests. The sixth request asks the id anew and
    // lies beyond the list, so nobody answers and the module stays gone.
    EXPECT_EQ(Investigate({3, 1, 1, 1, 1}), 6) << "five requests, then the id is asked again";
    EXPECT_FALSE(model_.ModuleExists(kDoubleIdSegment, kId));
    EXPECT_EQ(CountUnprogComponents(model_, kDoubleIdSegment), 0);
    EXPECT_TRUE(DrainAwakeEvents().empty());
}

TEST_F(DoubleId, RequestsGoOutOneSecondApartAndTheFifthIsFollowedByTheEvaluation)
{
    AddModule(kId, kFirst);
    StoreSerialNumberAnswer(model_, kDoubleIdSegment, kId, DoubleIdAnswer(kId, kSecondComponent));
    DrainRequests();
    InvestigateDoubleId();
    EXPECT_FALSE(queue_.TableEntries(0).empty()) << "the first request goes out at once";
    queue_.Clear();
    now_ += kSecond;   // exactly one second: not yet
    InvestigateDoubleId();
    EXPECT_TRUE(queue_.TableEntries(0).empty());
    // A single tick past the second makes the next request due.
    now_ += 1;
    InvestigateDoubleId();
    EXPECT_FALSE(queue_.TableEntries(0).empty());
    DrainRequests();
}

TEST_F(DoubleId, CheckDropsModulesWithFewerThanThreeKnownItems)
{
    // Three known items are just enough to stay, two are too few.
    AddModule(kId, kFirst, 3);
    AddModule(30, kSecondComponent, 2);
    SendRequestMailbox.TryPush({SendRequestKind::RequestAllData, kDoubleIdSegment, 30, 0, 0});
    SendRequestMailbox.TryPush({SendRequestKind::RequestAllData, kDoubleIdSegment, kId, 0, 0});
    CheckDoubleId();
    EXPECT_TRUE(model_.ModuleExists(kDoubleIdSegment, kId));
    EXPECT_FALSE(model_.ModuleExists(kDoubleIdSegment, 30));
    // 0x1E is module 30: the dropped id is asked for its identity again.
    EXPECT_EQ(QueuedFrames(queue_.TableEntries(0)), (std::vector<std::string>{"01 04 00 00 1E 78 FF 00"}));
    const std::vector<SendRequestItem> left = DrainRequests();
    ASSERT_EQ(left.size(), 2u);
    // The waiting request for the dropped module keeps its place in the mailbox but is made
    // invalid; the one for module 20 is untouched.
    EXPECT_EQ(left[0].kind, SendRequestKind::InvalidRequestId);
    EXPECT_EQ(left[1].kind, SendRequestKind::RequestAllData);
}

TEST_F(DoubleId, TakingAComponentOverDropsEveryModuleWithItsSerial)
{
    AddModule(kId, kFirst);
    AddModule(30, kFirst);
    AddModule(40, kSecondComponent);
    // Five of the six serial bytes are enough to match; the sixth, 0x16, is not given.
    const std::array<std::uint8_t, 5> serial{0x11, 0x12, 0x13, 0x14, 0x15};
    SendVerifyDoubleId(kDoubleIdSegment, kId, 0, serial, nullptr);
    EXPECT_FALSE(model_.ModuleExists(kDoubleIdSegment, kId));
    EXPECT_FALSE(model_.ModuleExists(kDoubleIdSegment, 30));
    EXPECT_TRUE(model_.ModuleExists(kDoubleIdSegment, 40));
    // Both dropped ids are asked again, 20 (0x14) and 30 (0x1E), so whatever still answers there
    // can be found anew.
    EXPECT_EQ(QueuedFrames(queue_.TableEntries(0)),
              (std::vector<std::string>{"01 04 00 00 14 78 FF 00", "01 04 00 00 1E 78 FF 00"}));

    queue_.Clear();
    SendVerifyDoubleId(kDoubleIdSegment, 40, 0, std::nullopt, nullptr);
    EXPECT_TRUE(model_.ModuleExists(kDoubleIdSegment, 40)) << "neither serial nor component: nothing";
}
