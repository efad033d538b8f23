// programmingsessiontests.cpp — programming a module through the session, with lost and missing acknowledgements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buscommunication/programmingbuilders.h"
#include "buscommunication/requestqueue.h"
#include "buscommunication/sendrequesthandlers.h"
#include "common/errorpost.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "protocol/telegramframe.h"
#include "tests/support/faketransport.h"
#include "tests/support/languagefixture.h"
#include "tests/support/queuepump.h"
#include "tests/support/sendrequests.h"
#include "tests/support/workingfolder.h"

namespace {

constexpr int kProgrammingSegment = 7;
constexpr std::uint8_t kProgrammingOwnId = 1;
constexpr std::uint8_t kProgrammingModule = 20;
// The items to write are 59 to 64, kWrites of them in a row.
constexpr int kFirstKeyItem = 59;
constexpr int kWrites = 6;

std::vector<std::string> DrainProgrammingErrors()
{
    std::vector<std::string> texts;
    DrainErrorMessages([&](const std::string& text) { texts.push_back(text); });
    return texts;
}

// The module on the other side of the session: it acknowledges the writes addressed to it,
// except those that `drop` picks (counted from 1 over every write it sees, repeats included).
class ProgrammingSession : public ::testing::Test {
protected:
    // Brings the global model, queue, settings and mailboxes into a known state before the module
    // is added. Queue and session get the same fake clock, so every wait between them passes only
    // when RunBus moves it on.
    void SetUp() override
    {
        UseFixtureLanguageTexts();
        Settings().vekPlusId = kProgrammingOwnId;
        AllModuleData& model = LiveModel();
        model.Clear();
        model.CreateSegment(kProgrammingSegment, 0);
        model.SetOwnSegment(kProgrammingSegment);
        SetOwnSegmentId(kProgrammingSegment);
        RequestQueue& queue = GlobalRequestQueue();
        queue.Clear();
        queue.SetClock(clock_.AsClock());
        queue.HoldSending(0);
        queue.SetSendPause(0);
        queue.StartSendPause();
        // Fewer repeats than the 6 that TearDown puts back, so an unanswered write is given up
        // after a few steps.
        queue.SetRetryCount(2);
        queue.SetLink(true, 0);
        session_.SetClock(clock_.AsClock());
        session_.SetLinkUp(true);
        transport_->Open();
        transport_->SetEcho(true);
        // The mailboxes are global; whatever was posted before or during the setup would be taken
        // for a result of the test.
        DrainRequests();
        DrainProgrammingErrors();

        // A module logged in, with one key table to write.
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(kProgrammingSegment, kProgrammingModule);
        m->identity.serial = {0x21, 0x01, 0x01, 0x44, 0x55, 0x66};
        // The module counts as logged in from the start, by its flags and the running timer,
        // without a login having gone over the bus.
        m->flags = ModuleFlag::kPresent | ModuleFlag::kIdentityDecoded | ModuleFlag::kLoggedIn;
        m->loginTimer.Start(600000);
        m->items[0].status = ItemStatus::kReceived;
        for (int i = 0; i < kWrites; ++i)
            m->items[static_cast<std::size_t>(kFirstKeyItem + i)].status = ItemStatus::kEdited | ItemStatus::kToWrite;
    }
    // The queue and the mailboxes outlive the fixture. The queue must let go of the clock here,
    // because clock_ is destroyed with this object, and the received and monitored telegrams must
    // not reach the next test.
    void TearDown() override
    {
        ForgetUnconfirmedWrites(kProgrammingSegment, kProgrammingModule);
        GlobalRequestQueue().Clear();
        GlobalRequestQueue().SetClock({});
        GlobalRequestQueue().SetRetryCount(6);
        DrainRequests();
        Telegram t;
        while (SessionReceiveMailbox.TryPop(t)) {
        }
        MonitorRecord r;
        while (BusMoniMailbox.TryPop(r)) {
        }
        DrainProgrammingErrors();
        LiveModel().Clear();
        SetOwnSegmentId(0);
    }

    // Runs the session until the queue is empty; true when it got there in time.
    template <typename Drop>
    bool RunBus(Drop drop)
    {
        // Written() returns everything sent so far, so this index keeps a telegram from being
        // answered twice.
        std::size_t seen = 0;
        int writes = 0;
        // The limit turns a queue that never empties into a failed test and not a hang.
        for (int step = 0; step < 2000; ++step) {
            if (GlobalRequestQueue().IsEmpty())
                return true;
            session_.SendNext();
            const std::vector<Telegram> written = transport_->Written();
            for (; seen < written.size(); ++seen) {
                Telegram t = written[seen];
                t.bytes[0] = ReverseByteBits(t.bytes[0]);
                // Telegrams for other modules, or without the wish for an answer, get no
                // acknowledgement and are not counted for `drop`.
                if (t.bytes[4] != kProgrammingModule || !(t.bytes[1] & kHeaderAnswerWanted))
                    continue;
                // Counted before the question, so the first write is number 1. A dropped one gets
                // no answer and has to be repeated by the queue.
                if (drop(++writes))
                    continue;
                Telegram ack = MakeAck(kProgrammingModule);
                FinaliseTelegram(ack);
                transport_->InjectTelegram(ack);
            }
            Telegram received;
            // Nobody reads the received telegrams here; they are thrown away so the mailbox does
            // not fill up.
            while (SessionReceiveMailbox.TryPop(received)) {
            }
            // Without this step a wait for a missing acknowledgement would never run out. 2000
            // steps move the clock by 202000 at most.
            clock_.Advance(101);
        }
        return false;
    }

    // Counts the marks still on the six items: 0 when every write is confirmed, kWrites when all
    // are still open.
    int MarkedToWrite()
    {
        int marked = 0;
        for (int i = 0; i < kWrites; ++i)
            marked += GetItemStatus(LiveModel(), kProgrammingSegment, kProgrammingModule, kFirstKeyItem + i, ItemStatus::kToWrite) != 0;
        return marked;
    }

    ScopedWorkingFolder folder_{"programmingsession"};
    FakeClock clock_;
    // Declared before session_, which takes it in its initialiser. The fixture shares it to read
    // what was written and to inject the answers.
    std::shared_ptr<FakeTransport> transport_ = std::make_shared<FakeTransport>();
    ScriptedSession session_{transport_};
};

}  // namespace

TEST_F(ProgrammingSession, EveryThirdAcknowledgementLostStillEndsProgrammed)
{
    SendData(kProgrammingSegment, kProgrammingModule, 0, false);
    // Drops the completion request that SendData posted; the test calls its handler itself once
    // the bus has run.
    DrainRequests();
    // Sends 3, 6, 9 and so on go unanswered. Two sends in a row are never both lost, so a write
    // repeated at once, such as 3 repeated as 4, is confirmed well within the retry count.
    ASSERT_TRUE(RunBus([](int n) { return n % 3 == 0; }));
    EXPECT_EQ(MarkedToWrite(), 0);
    EXPECT_TRUE(DrainProgrammingErrors().empty());

    // The completion poller finds every write confirmed and lets the module go.
    HandleSendComplete(kProgrammingSegment, kProgrammingModule, 0);
    EXPECT_TRUE(DrainRequests().empty()) << "complete: no further poll";
    EXPECT_FALSE(RestoreUnconfirmedWrites(kProgrammingSegment, kProgrammingModule)) << "nothing left unconfirmed";
}

TEST_F(ProgrammingSession, AModuleThatNeverAcknowledgesKeepsItsItemsMarkedAndIsReported)
{
    SendData(kProgrammingSegment, kProgrammingModule, 0, false);
    DrainRequests();
    // Even with no answer at all the queue runs empty, because each write is given up after its
    // repeats.
    ASSERT_TRUE(RunBus([](int) { return true; }));
    // SendData had taken these marks off when it queued the writes, so all six being set means
    // that the failure put them back.
    EXPECT_EQ(MarkedToWrite(), kWrites);
    const std::vector<std::string> errors = DrainProgrammingErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("M20"), std::string::npos) << errors[0];
}

// The completion poller still comes round after the writes went unanswered: it ends the
// programming, but what the module never confirmed stays to be written.
TEST_F(ProgrammingSession, TheCompletionAfterUnansweredWritesKeepsTheirMarks)
{
    SendData(kProgrammingSegment, kProgrammingModule, 0, false);
    DrainRequests();
    ASSERT_TRUE(RunBus([](int) { return true; }));
    // The reports are covered by the test before; here only the marks count.
    DrainProgrammingErrors();
    HandleSendComplete(kProgrammingSegment, kProgrammingModule, 0);
    EXPECT_EQ(MarkedToWrite(), kWrites);
    // The module's own flag must agree with its items, or the open writes would not be seen at
    // module level.
    EXPECT_NE(GetModuleFlags(LiveModel(), kProgrammingSegment, kProgrammingModule, ModuleFlag::kHasItemsToWrite), 0u);
}
