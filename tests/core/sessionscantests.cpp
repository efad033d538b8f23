// sessionscantests.cpp — the bus scans over a scripted link: segment scan, module searches and the read scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/projecttreenotifier.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelreading.h"
#include "protocol/sendrequestkind.h"
#include "tests/support/faketransport.h"
#include "tests/support/queuepump.h"
#include "tests/support/sendrequests.h"
#include "tests/support/sessionsupport.h"
#include "tests/support/workingfolder.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kScanOwnId = 1;
// Neither segment is number 5, the one the scan gives its placeholder, so a check on segment 5
// cannot be satisfied by a segment that a case created itself.
constexpr int kScanOwnSegment = 7;
constexpr int kOtherSegment = 9;
// Every reading of the session's clock moves it on by this much, so the scans' waits pass
// without the test sleeping.
constexpr std::int64_t kClockStepMs = 5;

// ScanTest registers this with SetProjectTreeNotifier. The scan calls it from the thread
// RunBounded starts, hence the atomic counters; the plain vector has to be read or cleared while
// no scan runs.
struct RecordingTree : ProjectTreeNotifier {
    void MarkForRebuild() override { ++rebuilds; }
    void ExpandSegmentsIfNoneExpanded() override { ++expansions; }
    void SetSearchSegment(int segment) override { searchSegments.push_back(segment); }
    std::atomic<int> rebuilds{0};
    std::atomic<int> expansions{0};
    std::vector<int> searchSegments;
};

// The command is in byte 5, but the group bit in byte 1 has to be set as well, so a 0x70 telegram
// to a single module is not counted.
bool IsScanBroadcast(const Telegram& t)
{
    return t.bytes[5] == 0x70 && (t.bytes[1] & kHeaderGroupTarget);
}

// The module-search step a written telegram belongs to; 0 for any other telegram.
int ScanStepOf(const Telegram& t)
{
    const bool group3 = (t.bytes[1] & kHeaderGroupTarget) && t.bytes[4] == 3;
    if (group3 && t.bytes[5] == 0x78)
        return 2;
    // Step 4 shares command 0x78 with the identity request to a single module. Target 255 and 0xFE
    // in byte 6 tell it apart; a request to one module with 0xFF in byte 6 gives 0.
    if (!(t.bytes[1] & kHeaderGroupTarget) && t.bytes[4] == 255 && t.bytes[5] == 0x78 && t.bytes[6] == 0xFE)
        return 4;
    // Byte 7 selects among the 0x7E steps: 1 to 5 give 8, 16, 32, 64 and 128, for example 8 << (3
    // - 1) = 32. The value 6 stands for step 1 and has to be picked out first, since the shift
    // would make 256 of it.
    if (group3 && t.bytes[5] == 0x7E && t.bytes[6] == 0xFF)
        return t.bytes[7] == 6 ? 1 : 8 << (t.bytes[7] - 1);
    return 0;
}

// Runs a scan on a thread of its own; a scan that does not end in time is stopped, so a fault
// fails the test instead of hanging it.
bool RunBounded(ScriptedSession& session, void (ScriptedSession::*scan)(), std::chrono::seconds limit = 20s)
{
    // std::launch::async is needed: wait_for on a deferred call reports deferred, not ready, and
    // the scan would not have started. The captured references stay valid because both ways out
    // follow the end of the scan.
    auto done = std::async(std::launch::async, [&] { (session.*scan)(); });
    if (done.wait_for(limit) == std::future_status::ready)
        return true;
    // The scan has to notice kStop and return, as the second wait has no limit. The result is
    // false even though the scan has ended by then, so the caller can fail the test.
    session.SetState(SessionState::kStop);
    done.wait();
    return false;
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings().vekPlusId = kScanOwnId;
        Settings().testSegPresentRetry = 2;
        ClearModel();
        SetOwnSegmentId(0);
        ResetBusSide();
        // Queue, session and scans share this one clock, so a reading by one of them also shortens
        // the waits of the others: a wait of 1000 ms is over after at most 200 readings. The
        // function holds the fixture's address and may not be called once the fixture is gone.
        const RequestQueue::Clock stepping = [this] {
            clock.Advance(kClockStepMs);
            return clock.Now();
        };
        GlobalRequestQueue().SetClock(stepping);
        GlobalRequestQueue().SetRetryCount(0);
        session.SetClock(stepping);
        session.SetScanClock(stepping);
        session.SetLinkUp(true);
        transport->Open();
        transport->SetEcho(true);
        SetProjectTreeNotifier(&tree);
    }
    void TearDown() override
    {
        // The responder goes first: those set by the tests write to the global model or change the
        // session, and a telegram answered during the rest of the teardown could fill the model
        // again.
        transport->SetResponder({});
        SetProjectTreeNotifier(nullptr);
        ResetBusSide();
        ClearModel();
        SetOwnSegmentId(0);
    }

    // Clearing keeps the flags word: each case starts from an empty project's.
    static void ClearModel()
    {
        LiveModel().Clear();
        // The complement clears all flags except kEmpty, so kLoaded or kSearch set by one case
        // cannot change which way the next scan takes.
        LiveModel().ClearFlags(~ModelFlag::kEmpty);
    }

    // This sets the own segment in the model; the id given to SetOwnSegmentId stays 0. In the
    // telegrams the own segment appears as 0, not as 7.
    void UseSegment(int segment)
    {
        LiveModel().CreateSegment(segment, 0);
        LiveModel().SetOwnSegment(segment);
    }

    // The lock is held until the record is filled, because the pointer comes from an unlocked
    // call. The given flags replace the old ones, with kIdentityDecoded added. Hardware type 12
    // makes the segment scan of a new project read the module as a coupler; the default 1 does
    // not.
    void AddModule(int segment, int id, std::uint32_t flags, std::uint8_t hardwareType = 1)
    {
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        ModuleData* m = model.CreateModuleUnlocked(segment, id);
        m->identity.hardwareType = hardwareType;
        m->flags = flags | ModuleFlag::kIdentityDecoded;
    }

    // The segment's coupler answers every segment broadcast, as the receive side records it.
    void AnswerBroadcasts(int segment)
    {
        // The segment number is copied into the function, which stays installed after this method
        // has returned. From the second broadcast on the segment already exists, so the number of
        // segments no longer changes.
        transport->SetResponder([segment](const Telegram& t) {
            if (IsScanBroadcast(t)) {
                LiveModel().CreateSegment(segment, 0);
                SetSegmentFlags(LiveModel(), segment, SegmentFlag::kAnswered);
            }
        });
    }

    std::vector<Telegram> WrittenWhere(bool (*keep)(const Telegram&))
    {
        std::vector<Telegram> kept;
        for (const Telegram& t : transport->Written())
            if (keep(t))
                kept.push_back(t);
        return kept;
    }

    // Step 0 means no search step and is left out, so other telegrams between the steps do not
    // disturb the comparison. Repeats stay in the list, as in {1, 1, 4}.
    std::vector<int> ScanSteps()
    {
        std::vector<int> steps;
        for (const Telegram& t : transport->Written())
            if (const int step = ScanStepOf(t))
                steps.push_back(step);
        return steps;
    }

    ScopedWorkingFolder folder{"scans"};
    FakeClock clock;
    RecordingTree tree;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    ScriptedSession session{transport};
};

}  // namespace

// ---- Segment scan

TEST_F(ScanTest, ASilentBusLeavesOneBroadcastAndAPlaceholderSegment5)
{
    // The tests call the scan methods themselves, without the session's thread, so they also have
    // to enter the matching state first. A change of that state from outside is how a scan is
    // cancelled.
    session.SetState(SessionState::kSegmentBroadcast);
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::SegmentBroadcast));

    EXPECT_EQ(WrittenWhere(IsScanBroadcast).size(), 1u);
    EXPECT_EQ(session.GetState(), SessionState::kOnline);
    AllModuleData& model = LiveModel();
    EXPECT_EQ(model.OwnSegment(), 5);
    EXPECT_EQ(GetSegmentCouplerId(model, 5), kPlaceholderId);
    EXPECT_EQ(GetSegmentFlags(model, 5, SegmentFlag::kPlaceholderCoupler | SegmentFlag::kAnswered),
              SegmentFlag::kPlaceholderCoupler | SegmentFlag::kAnswered);
    EXPECT_EQ(tree.expansions, 1);
    EXPECT_GE(tree.rebuilds, 1);
}

// The coupler answers the broadcasts, so the count goes from 0 to 1 segment after the first one
// and then stays the same. The scan repeats its question before it settles for that: 3 broadcasts
// on a local link, 5 through a gateway.
TEST_F(ScanTest, AnUnchangedSegmentCountIsAskedAgainByLinkKind)
{
    struct Case {
        const char* name;
        bool local;
        std::size_t broadcasts;
    };
    for (const Case& c : {Case{"USB coupler", true, 3}, Case{"gateway", false, 5}}) {
        SCOPED_TRACE(c.name);
        ClearModel();
        transport->ClearWritten();
        session.SetLocal(c.local);
        AnswerBroadcasts(kOtherSegment);
        session.SetState(SessionState::kSegmentBroadcast);
        ASSERT_TRUE(RunBounded(session, &ScriptedSession::SegmentBroadcast));
        EXPECT_EQ(WrittenWhere(IsScanBroadcast).size(), c.broadcasts);
        EXPECT_EQ(session.GetState(), SessionState::kOnline);
        EXPECT_EQ(GetSegmentCouplerId(LiveModel(), 5), 0) << "no placeholder when a coupler answered";
    }
}

TEST_F(ScanTest, AnEmptyPlaceholderSegmentGivesWayToTheAnsweringSegments)
{
    // The scan starts with segment 5 alone, whose coupler is a mere placeholder. Segment 9 answers
    // and segment 5 has no modules, so the model goes from {5} to {9}.
    LiveModel().CreateSegment(5, kPlaceholderId);
    SetSegmentFlags(LiveModel(), 5, SegmentFlag::kPlaceholderCoupler);
    AnswerBroadcasts(kOtherSegment);
    session.SetState(SessionState::kSegmentBroadcast);
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::SegmentBroadcast));
    EXPECT_EQ(GetSegmentIdsLocked(LiveModel(), 0), 1);
    EXPECT_EQ(GetSegmentCouplerId(LiveModel(), 5), 0);
}

TEST_F(ScanTest, ALoadedProjectAsksKnownModulesOnlyForWhatIsNotValid)
{
    UseSegment(kScanOwnSegment);
    AllModuleData& model = LiveModel();
    model.SetFlags(ModelFlag::kLoaded | ModelFlag::kSearch);
    AddModule(kScanOwnSegment, 20, ModuleFlag::kPresent);
    // AddModule marks all three identities as decoded, so this status bit is the whole difference
    // between 20 and 21: module 20 is asked with 0x7E alone, while 21 is first asked for its
    // identity with 0x78.
    SetItemStatusBits(model, kScanOwnSegment, 20, Item::kIdentity, ItemStatus::kFromFile);
    AddModule(kScanOwnSegment, 21, ModuleFlag::kPresent);
    AddModule(kScanOwnSegment, 22, 0);   // not on the bus: not asked
    AnswerBroadcasts(kScanOwnSegment);
    session.SetState(SessionState::kSegmentBroadcast);
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::SegmentBroadcast));

    // Per module the requests in sending order: {command, byte 6, byte 7}.
    std::map<int, std::vector<std::vector<std::uint8_t>>> asked;
    for (const Telegram& t : transport->Written())
        if (!IsScanBroadcast(t))
            asked[t.bytes[4]].push_back({t.bytes[5], t.bytes[6], t.bytes[7]});
    using Requests = std::vector<std::vector<std::uint8_t>>;
    EXPECT_EQ(asked[20], (Requests{{0x7E, 0xFF, 0x06}})) << "a known identity is not asked again";
    ASSERT_FALSE(asked[21].empty());
    EXPECT_EQ(asked[21].front(), (std::vector<std::uint8_t>{0x78, 0xFF, 0x00}));
    EXPECT_FALSE(asked.contains(22));
    EXPECT_TRUE(DrainRequests().empty()) << "a loaded project reads no coupler";
    EXPECT_EQ(session.GetState(), SessionState::kModuleBroadcast);
}

// The send-request thread's part in the coupler read of a new project: every read it is asked
// for ends at once, as `settle` leaves the module.
std::vector<SendRequestItem> RunCouplerReadScan(ScriptedSession& session, const std::function<void(int)>& settle,
                                                bool& ended)
{
    // The reader thread and this one both append here without a lock. That works because this
    // thread touches the list after reader.join().
    std::vector<SendRequestItem> posted;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        for (int i = 0; i < 2000 && !stop; ++i) {
            SendRequestItem item;
            if (SendRequestMailbox.TryPop(item)) {
                posted.push_back(item);
                settle(item.module);
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    session.SetState(SessionState::kSegmentBroadcast);
    ended = RunBounded(session, &ScriptedSession::SegmentBroadcast);
    stop = true;
    reader.join();
    // A read that was complete at once may end the scan before the reader took its request.
    for (SendRequestItem item; SendRequestMailbox.TryPop(item);)
        posted.push_back(item);
    return posted;
}

TEST_F(ScanTest, ANewProjectReadsItsSegmentCouplersUntilComplete)
{
    UseSegment(kScanOwnSegment);
    // Not yet present, so no stamp is asked: the coupler read alone is seen.
    AddModule(kScanOwnSegment, 20, 0, 12);
    AddModule(kScanOwnSegment, 30, 0, 1);
    AnswerBroadcasts(kScanOwnSegment);
    bool ended = false;
    const std::vector<SendRequestItem> posted = RunCouplerReadScan(
        session,
        [](int module) {
            // These are two separate model calls, so the order counts: with the marks cleared
            // first, the scan could find the coupler idle while its outcome is still missing.
            SetModuleFlags(LiveModel(), kScanOwnSegment, module, ModuleFlag::kReadComplete);
            ClearModuleFlags(LiveModel(), kScanOwnSegment, module, ModuleFlag::kMarkedForRead | ModuleFlag::kReadRunning);
        },
        ended);
    ASSERT_TRUE(ended);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, SendRequestKind::RequestAllData);
    EXPECT_EQ(posted[0].module, 20);
    EXPECT_EQ(session.GetState(), SessionState::kOnline);
}

// Requests whose answers come without their echoes fail after their repeats, every time: the
// coupler is read again only as often as the read scan would.
TEST_F(ScanTest, ACouplerWhoseReadKeepsFailingIsGivenUpAfterItsRereads)
{
    UseSegment(kScanOwnSegment);
    AddModule(kScanOwnSegment, 20, ModuleFlag::kPresent, 12);
    AnswerBroadcasts(kScanOwnSegment);
    constexpr int kCouplerItem = 37;
    bool ended = false;
    const std::vector<SendRequestItem> posted = RunCouplerReadScan(
        session,
        [](int module) {
            AllModuleData& model = LiveModel();
            auto lock = model.Lock();
            ModuleData* record = model.GetModuleUnlocked(kScanOwnSegment, module);
            record->items[kCouplerItem].status = ItemStatus::kStale;   // its request went unanswered
            // Failure and idleness are written in one assignment under the model's lock, so a
            // reader that takes the lock cannot see one without the other. kReadComplete stays
            // unset, which keeps the coupler due for another read.
            record->flags = (record->flags | ModuleFlag::kRequestFailed) &
                            ~(ModuleFlag::kMarkedForRead | ModuleFlag::kReadRunning);
        },
        ended);
    ASSERT_TRUE(ended);
    // One first read plus kRereadPasses further ones. Other kinds of request are not counted, and
    // the end of the scan checked above shows that the failing coupler does not keep it going.
    EXPECT_EQ(std::ranges::count_if(posted, [](const SendRequestItem& item) {
                  return item.kind == SendRequestKind::RequestAllData && item.module == 20;
              }),
              1 + SessionBase::kRereadPasses);
    EXPECT_EQ(session.GetState(), SessionState::kOnline);
}

// ---- Module searches

TEST_F(ScanTest, TheModuleSearchSendsItsStepsByProjectKind)
{
    struct Case {
        const char* name;
        std::uint32_t modelFlags;
        std::vector<int> steps;
    };
    // Nothing answers in either case, so these are the full lists. A new project runs through the
    // steps from 2 to 128 once; a loaded one sends step 1 twice and then step 4.
    const Case cases[] = {
        {"new project", 0, {2, 4, 8, 16, 32, 64, 128}},
        {"loaded project", ModelFlag::kLoaded, {1, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        UseSegment(kScanOwnSegment);
        SetSegmentFlags(LiveModel(), kScanOwnSegment, SegmentFlag::kAnswered);
        LiveModel().SetFlags(c.modelFlags);
        transport->ClearWritten();
        session.SetState(SessionState::kModuleBroadcast);
        ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleBroadcast));
        EXPECT_EQ(ScanSteps(), c.steps);
        EXPECT_EQ(session.GetState(), SessionState::kOnline);
        EXPECT_EQ(GetSegmentFlags(LiveModel(), kScanOwnSegment, SegmentFlag::kSearchRunning), 0u);
    }
}

TEST_F(ScanTest, SegmentsAreSearchedTogetherOnlyWithATablePerSegment)
{
    for (const bool perSegment : {false, true}) {
        SCOPED_TRACE(perSegment);
        ClearModel();
        UseSegment(kScanOwnSegment);
        LiveModel().CreateSegment(kOtherSegment, 0);
        SetSegmentFlags(LiveModel(), kScanOwnSegment, SegmentFlag::kAnswered);
        SetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kAnswered);
        LiveModel().SetFlags(ModelFlag::kLoaded);
        GlobalRequestQueue().SetPerSegmentMode(perSegment);
        transport->ClearWritten();
        session.SetState(SessionState::kModuleBroadcast);
        ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleBroadcast));
        std::vector<int> segments;   // the segment byte of each step telegram, in sending order
        for (const Telegram& t : transport->Written())
            if (ScanStepOf(t))
                segments.push_back(t.bytes[3]);
        // Segment byte 0 stands for the own segment 7. Without a table per segment, its three
        // steps 1, 1 and 4 are finished before segment 9 gets the same three.
        const std::vector<int> oneAfterTheOther = {0, 0, 0, kOtherSegment, kOtherSegment, kOtherSegment};
        if (perSegment) {
            // Each step goes to both segments before the next step starts.
            ASSERT_EQ(segments.size(), 6u);
            // The six telegrams are compared in pairs, 0 with 1, 2 with 3 and 4 with 5. The order
            // inside a pair is left open: 0, 9, 9, 0, 0, 9 passes, while 0, 0, 0, 9, 9, 9 fails at
            // the first pair.
            for (std::size_t step = 0; step < 3; ++step)
                EXPECT_NE(segments[2 * step], segments[2 * step + 1]);
        } else {
            EXPECT_EQ(segments, oneAfterTheOther);
        }
    }
}

TEST_F(ScanTest, ReadingTheFoundModulesEndsInTheReadScanWithAllMarked)
{
    UseSegment(kScanOwnSegment);
    SetSegmentFlags(LiveModel(), kScanOwnSegment, SegmentFlag::kAnswered);
    LiveModel().SetFlags(ModelFlag::kLoaded | ModelFlag::kStampOnly);
    AddModule(kScanOwnSegment, 20, ModuleFlag::kPresent);
    AddModule(kScanOwnSegment, 21, ModuleFlag::kPresent);
    SetItemStatusBits(LiveModel(), kScanOwnSegment, 20, Item::kIdentity, ItemStatus::kFromFile);
    SetItemStatusBits(LiveModel(), kScanOwnSegment, 21, Item::kIdentity, ItemStatus::kFromFile);
    session.SetState(SessionState::kModuleBroadcast);
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleBroadcast));
    EXPECT_EQ(session.GetState(), SessionState::kModuleRead);
    EXPECT_EQ(GetModuleIdsLocked(LiveModel(), kScanOwnSegment, ModuleFlag::kMarkedForRead, 0), 2);
}

TEST_F(ScanTest, ASegmentSearchReadsOnlyASegmentMarkedForReading)
{
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        ClearModel();
        UseSegment(kScanOwnSegment);
        LiveModel().CreateSegment(kOtherSegment, 0);
        if (marked)
            SetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kReadPending);
        tree.searchSegments.clear();
        transport->ClearWritten();
        session.searchSegment = kOtherSegment;
        session.SetState(SessionState::kSearchSegmentModules);
        ASSERT_TRUE(RunBounded(session, &ScriptedSession::SearchSegmentModules));
        EXPECT_EQ(ScanSteps(), (std::vector<int>{2, 4, 8, 16, 32, 64, 128}));
        EXPECT_EQ(session.GetState(), marked ? SessionState::kModuleRead : SessionState::kOnline);
        EXPECT_EQ(tree.searchSegments, (std::vector<int>{kOtherSegment, 0}));
        EXPECT_EQ(GetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kSearchRunning), 0u);
    }
}

// A module whose read was given up answers the identity request the search sends it after its
// steps: the segment is still being searched for its read, so the answer leaves the module to
// that read. A read of its own would take the segment's pending read, and the search would end
// without reading the segment.
TEST_F(ScanTest, AModuleAnsweringAfterTheStepsOfASegmentSearchedForItsReadIsLeftToThatRead)
{
    constexpr int kLateModule = 12;
    UseSegment(kScanOwnSegment);
    LiveModel().CreateSegment(kOtherSegment, 0);
    SetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kReadPending);
    AddModule(kOtherSegment, kLateModule, 0);
    SetItemStatusBits(LiveModel(), kOtherSegment, kLateModule, Item::kIdentity, ItemStatus::kAwaited | ItemStatus::kStale);
    transport->SetResponder([](const Telegram& t) {
        // Search steps use 0x78 as well, so target, group bit and 0xFF in byte 6 are all tested.
        // The steps themselves stay unanswered, and the module speaks up no earlier than its own
        // identity request.
        const bool identityRequest = !(t.bytes[1] & kHeaderGroupTarget) && t.bytes[4] == kLateModule &&
                                     t.bytes[5] == 0x78 && t.bytes[6] == 0xFF;
        if (!identityRequest)
            return;
        const std::array<std::uint8_t, 14> identity{0x7F, 0x12, 0x03, 0x04, 0x00, 0x01, 0x02, 0x16, 0x09, 0x01, 0x00, 0x0B, 0x00, 0x00};
        // Checks the premise of the case at the moment of the answer: if the search were already
        // over, the checks after the scan would prove nothing.
        EXPECT_EQ(GetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kSearchRunning), SegmentFlag::kSearchRunning);
        ReceiveItem(LiveModel(), kOtherSegment, kLateModule, Item::kIdentity, identity);
    });
    session.searchSegment = kOtherSegment;
    session.SetState(SessionState::kSearchSegmentModules);
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::SearchSegmentModules));
    EXPECT_EQ(session.GetState(), SessionState::kModuleRead);
    const std::vector<SendRequestItem> posted = DrainRequests();
    EXPECT_EQ(CountRequestsOfKind(posted, SendRequestKind::RequestAllData), 0);
    EXPECT_EQ(GetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kSearchRunning), 0u);
    EXPECT_NE(GetModuleFlags(LiveModel(), kOtherSegment, kLateModule, ModuleFlag::kMarkedForRead), 0u) << "the search's end marks it for the read";
}

TEST_F(ScanTest, ScanStepsOutsideTheTableCountAsDone)
{
    UseSegment(kScanOwnSegment);
    // The steps are the powers of two from 1 to 128. 0 and 256 lie outside that range and 3 lies
    // between two steps; none of them may be reported as pending, or a wait for it would have
    // nothing to end it.
    for (const int step : {0, 3, 256})
        EXPECT_FALSE(session.IsScanStepPending(0, step)) << step;
    session.SendScanStep(0, 0, 3);
    EXPECT_TRUE(GlobalRequestQueue().IsEmpty());
    session.SendScanStep(0, 0, 16);
    EXPECT_TRUE(session.IsScanStepPending(0, 16));
    EXPECT_FALSE(session.IsScanStepPending(0, 8));
}

TEST_F(ScanTest, ACancelEndsTheModuleSearchWithoutAFollowingState)
{
    UseSegment(kScanOwnSegment);
    SetSegmentFlags(LiveModel(), kScanOwnSegment, SegmentFlag::kAnswered);
    LiveModel().SetFlags(ModelFlag::kStampOnly);
    transport->SetResponder([this](const Telegram& t) {
        if (ScanStepOf(t) == 8)
            session.SetState(SessionState::kClearQueues);
    });
    session.SetState(SessionState::kModuleBroadcast);
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleBroadcast));
    // The cancel arrives when step 8 is written. The scan may not overwrite the state set from
    // outside with kOnline or kModuleRead, or the cancel would be lost, and steps 16 to 128 must
    // not follow.
    EXPECT_EQ(session.GetState(), SessionState::kClearQueues);
    EXPECT_EQ(ScanSteps(), (std::vector<int>{2, 4, 8}));
}

// ---- Read scan

namespace {

// The send-request thread's part of a read: every read request settles the module's read at
// once, completely or, for the modules in `failing`, with a failed request.
class ReadStandIn {
public:
    // Without `answer` the reads never settle.
    explicit ReadStandIn(std::vector<int> failing, bool answer = true) : failing_(std::move(failing)), answer_(answer)
    {
        thread_ = std::thread([this] { Serve(); });
    }
    // A std::thread that is still joinable when destroyed ends the program, so the thread is
    // joined here even when an ASSERT left the test early.
    ~ReadStandIn() { Stop(); }
    // May be called more than once: the tests call it before they count, the destructor calls it
    // again, and joinable() skips the second join.
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        // What the scan posted just before it ended, when this stand-in no longer took it.
        std::lock_guard lock(mutex_);
        for (SendRequestItem item; SendRequestMailbox.TryPop(item);)
            posted_.push_back(item);
    }
    std::vector<SendRequestItem> Posted()
    {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    // A negative module counts the kind for any module. The comparison adds 0 or 1: after one
    // SegmentLastUpdate and two RequestAllData for module 21, asking for RequestAllData gives 2
    // with 21 as well as with -1.
    int Count(SendRequestKind kind, int module)
    {
        int n = 0;
        for (const SendRequestItem& item : Posted())
            n += item.kind == kind && (module < 0 || item.module == module);
        return n;
    }
private:
    void Serve()
    {
        // With an empty mailbox the 20000 rounds last at least 20 s, the limit RunBounded gives a
        // scan by default. The pause is taken when nothing was waiting, so several requests in a
        // row are served without delay.
        for (int i = 0; i < 20000 && !stop_; ++i) {
            SendRequestItem item;
            if (!SendRequestMailbox.TryPop(item)) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                posted_.push_back(item);
            }
            if (!answer_)
                continue;
            const auto kind = item.kind;
            if (kind == SendRequestKind::SegmentLastUpdate) {
                // One request covers the whole segment, so the marked modules are listed before
                // the first is settled: Settle clears the very mark the list is made from. The
                // array has room for kModuleSlotCount ids.
                std::array<std::uint8_t, kModuleSlotCount> ids{};
                const int n = GetModuleIdsLocked(LiveModel(), item.segment, ModuleFlag::kMarkedForRead, 0, ids);
                for (int k = 0; k < n; ++k)
                    Settle(item.segment, ids[static_cast<std::size_t>(k)]);
            } else if (kind == SendRequestKind::RequestAllData) {
                Settle(item.segment, item.module);
            }
        }
    }
    // A module in failing_ gets kRequestFailed on its first read as on later ones, so it stays
    // incomplete for the whole scan.
    void Settle(int segment, int module)
    {
        // The outcome first: a scan that saw the module idle without it would take the read as done.
        AllModuleData& model = LiveModel();
        const bool fails = std::ranges::find(failing_, module) != failing_.end();
        SetModuleFlags(model, segment, module, fails ? ModuleFlag::kRequestFailed : ModuleFlag::kReadComplete);
        ClearModuleFlags(model, segment, module, ModuleFlag::kMarkedForRead | ModuleFlag::kReadRunning);
    }

    std::vector<int> failing_;
    const bool answer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SendRequestItem> posted_;
    std::thread thread_;
};

}  // namespace

class ReadScanTest : public ScanTest {
protected:
    void SetUp() override
    {
        // The base has to run first because it clears the model. What follows is a segment 7 with
        // two marked modules and a segment 9 that is due for reading but has no modules.
        ScanTest::SetUp();
        UseSegment(kScanOwnSegment);
        LiveModel().CreateSegment(kOtherSegment, 0);
        AddModule(kScanOwnSegment, 20, ModuleFlag::kPresent | ModuleFlag::kMarkedForRead);
        AddModule(kScanOwnSegment, 21, ModuleFlag::kPresent | ModuleFlag::kMarkedForRead);
        SetSegmentFlags(LiveModel(), kScanOwnSegment, SegmentFlag::kReadPending);
        SetSegmentFlags(LiveModel(), kOtherSegment, SegmentFlag::kReadPending);   // nothing of it marked
        session.SetState(SessionState::kModuleRead);
    }
};

TEST_F(ReadScanTest, ACompleteFirstPassEndsWithTheReadFinishedFlag)
{
    ReadStandIn standIn({});
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleRead));
    standIn.Stop();
    EXPECT_EQ(session.GetState(), SessionState::kOnline);
    EXPECT_TRUE(LiveModel().GetFlags(ModelFlag::kReadFinished));
    EXPECT_EQ(standIn.Count(SendRequestKind::RequestAllData, -1), 0);
    // The segment without marked modules is asked nothing and never counts as being read.
    const std::vector<SendRequestItem> posted = standIn.Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, SendRequestKind::SegmentLastUpdate);
    EXPECT_EQ(posted[0].segment, 0);
    // Segment 9 ends with kReadComplete too, although nothing was asked of it. The mask also
    // covers kBeingRead, which the expected value lacks, so that flag has to be clear.
    for (const int segment : {kScanOwnSegment, kOtherSegment})
        EXPECT_EQ(GetSegmentFlags(LiveModel(), segment, SegmentFlag::kBeingRead | SegmentFlag::kReadComplete),
                  SegmentFlag::kReadComplete);
}

TEST_F(ReadScanTest, AModuleWhoseReadStaysIncompleteIsAskedAgainExactlyTwice)
{
    ReadStandIn standIn({21});
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleRead));
    standIn.Stop();
    // The first pass goes out as SegmentLastUpdate and is not counted here, so 2 means two further
    // reads of module 21 after it. Module 20 was complete and is left alone, and the scan still
    // ends as finished.
    EXPECT_EQ(standIn.Count(SendRequestKind::RequestAllData, 21), 2);
    EXPECT_EQ(standIn.Count(SendRequestKind::RequestAllData, 20), 0);
    EXPECT_EQ(session.GetState(), SessionState::kOnline);
    EXPECT_TRUE(LiveModel().GetFlags(ModelFlag::kReadFinished));
}

TEST_F(ReadScanTest, TheDimmingStepSurveyFollowsTheReadWhenAsked)
{
    LiveModel().SetFlags(ModelFlag::kStepQuery);
    ReadStandIn standIn({});
    ASSERT_TRUE(RunBounded(session, &ScriptedSession::ModuleRead));
    standIn.Stop();
    EXPECT_EQ(standIn.Count(SendRequestKind::RequestAllProperties, -1), 1);
}

TEST_F(ReadScanTest, ACancelDuringTheWaitEndsWithoutTheReadFinishedFlag)
{
    ReadStandIn standIn({}, false);
    auto scan = std::async(std::launch::async, [this] { session.ModuleRead(); });
    for (int i = 0; i < 2000 && standIn.Posted().empty(); ++i)
        std::this_thread::sleep_for(1ms);
    session.SetState(SessionState::kClearQueues);
    ASSERT_EQ(scan.wait_for(20s), std::future_status::ready);
    standIn.Stop();
    EXPECT_EQ(session.GetState(), SessionState::kClearQueues);
    EXPECT_FALSE(LiveModel().GetFlags(ModelFlag::kReadFinished));
}

TEST_F(ReadScanTest, AProjectClosedDuringTheReadEndsIt)
{
    ReadStandIn standIn({}, false);
    auto scan = std::async(std::launch::async, [this] { session.ModuleRead(); });
    for (int i = 0; i < 2000 && standIn.Posted().empty(); ++i)
        std::this_thread::sleep_for(1ms);
    // Both segments and their modules disappear while the scan waits for them. It has to notice
    // that, since nobody will settle them any more.
    LiveModel().Clear();
    const bool ended = scan.wait_for(10s) == std::future_status::ready;
    // The scan has to be stopped before the ASSERT below can leave the test: the destructor of a
    // future from std::async waits for its thread and would hang.
    if (!ended) {
        session.SetState(SessionState::kStop);
        scan.wait();
    }
    standIn.Stop();
    ASSERT_TRUE(ended) << "the read scan waited for segments that are gone";
    EXPECT_EQ(session.GetState(), SessionState::kOnline);
}
