// updateintervaltests.cpp — the update thread's registry and schedule, the tick's walk with its deferred hides, the worker's stop, and the status window's bus work against simulated modules.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "buscommunication/statusrequests.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/queries/statusvalues.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"

namespace {

// Tests the mutex by taking it without waiting and giving it back at once. The answer holds only
// for that moment.
bool IsFree(std::mutex& mutex)
{
    if (!mutex.try_lock())
        return false;
    mutex.unlock();
    return true;
}

// Counts its slow and fast work at the registry's ticks; hides as the screen side would.
struct CountingWindow : UpdateIntervalBase {
    // The defaults describe one module, so windows of the same module are told apart by their
    // kind.
    CountingWindow(UpdateIntervalThread& registry, int kind = 0, int segment = 0, int module = 20)
        : UpdateIntervalBase(kind, segment, module), registry(registry)
    {
    }
    // The probe is queued and not run here, so it sees the mutex as it stands when the registry
    // sends the gathered requests.
    void Update(int flag, GatheredRequests& requests) override
    {
        updateTicks.push_back(registry.Tick());
        flags.push_back(flag);
        if (gatherLockProbe)
            requests.push_back([this] { mutexFreeWhenSent = IsFree(WindowMutex()); });
    }
    // AskToHide only records the wish. HideWindow follows later, once the walk is over.
    void RefreshView() override
    {
        ++refreshes;
        if (wantsHide)
            AskToHide();
    }
    // Leaving the registry changes the list of entries, which is why a hide must not happen while
    // a walk is still going through it.
    void HideWindow() override
    {
        mutexFreeWhenHidden = IsFree(WindowMutex());
        ++hides;
        registry.Unregister(this);
    }

    UpdateIntervalThread& registry;
    std::vector<int> updateTicks;
    std::vector<int> flags;
    int refreshes = 0;
    int hides = 0;
    bool wantsHide = false;
    bool gatherLockProbe = false;
    bool mutexFreeWhenSent = false;
    bool mutexFreeWhenHidden = false;
};

// Stops with the given tick still to come: Sweep works at the current tick and then advances it.
// The limit of 70000 is more than one full run of 65536 ticks, so any 16-bit tick can be reached.
void SweepUntilTick(UpdateIntervalThread& registry, int tick)
{
    for (int i = 0; i < 70000 && registry.Tick() != tick; ++i)
        registry.Sweep();
}

TEST(UpdateIntervalThread, SlowWorkFollowsTheThreadsPhaseAndTheCurrentInterval)
{
    UpdateIntervalThread registry;
    CountingWindow sixty(registry);
    CountingWindow paused(registry, 1);
    CountingWindow changed(registry, 2);
    registry.Register(&paused, UpdateIntervalThread::kPaused);
    SweepUntilTick(registry, 7);
    registry.Register(&changed, 60);
    ASSERT_TRUE(registry.SetInterval(&changed, 5));
    SweepUntilTick(registry, 45);
    // Registered at tick 45, it is first due at 60 and not at 105, because due ticks are multiples
    // of the interval and not counted from the registration.
    registry.Register(&sixty, 60);
    SweepUntilTick(registry, 121);

    EXPECT_EQ(sixty.updateTicks, (std::vector<int>{60, 120})) << "the phase counts from the thread's start";
    EXPECT_TRUE(paused.updateTicks.empty());
    ASSERT_FALSE(changed.updateTicks.empty());
    // The 60 given at registration no longer matters: the next multiple of 5 after tick 7 is 10.
    EXPECT_EQ(changed.updateTicks.front(), 10) << "interval 5 set at tick 7";
    EXPECT_EQ(sixty.flags.front(), 0);
}

// 65535 is 7 times 9362 plus 1, so nothing is due there. The next tick wraps to 0, a multiple of
// every interval, and the work comes one tick later.
TEST(UpdateIntervalThread, TheTickWrapsAtSixteenBitsToAPhaseEveryIntervalDivides)
{
    UpdateIntervalThread registry;
    CountingWindow seven(registry);
    SweepUntilTick(registry, 65535);
    registry.Register(&seven, 7);
    registry.Sweep();   // 65535 is no multiple of 7
    registry.Sweep();   // the wrap gives 0
    EXPECT_EQ(seven.updateTicks, (std::vector<int>{0}));
}

TEST(UpdateIntervalThread, RegistryOperationsOnUnknownWindowsChangeNothing)
{
    UpdateIntervalThread registry;
    CountingWindow a(registry, 0, 0, 20);
    CountingWindow b(registry, 0, 0, 21);
    EXPECT_TRUE(registry.StopRequested()) << "stopped until the first registration";
    EXPECT_FALSE(registry.SetInterval(&a, 5));
    EXPECT_FALSE(registry.Unregister(&a));
    registry.Register(&a, 1);
    registry.Register(&b, 1);
    EXPECT_FALSE(registry.StopRequested());
    // The order is segment, module, kind here, while the constructor takes the kind first.
    EXPECT_EQ(registry.FindWindow(0, 21, 0), &b);
    EXPECT_EQ(registry.FindWindow(0, 21, 1), nullptr) << "another kind of the same module";
    EXPECT_TRUE(registry.Unregister(&a));
    ASSERT_EQ(registry.Entries().size(), 1u);
    EXPECT_EQ(registry.Entries()[0].window, &b);
}

// Pausing stops only the slow work, so the paused window is still refreshed. The leaving window
// stands between two others, so that removing it too early would upset the rest of the walk.
TEST(UpdateIntervalThread, TheWalkRefreshesPausedWindowsAndHidesOnlyAfterReleasingTheMutex)
{
    UpdateIntervalThread registry;
    CountingWindow paused(registry);
    CountingWindow leaving(registry, 1);
    CountingWindow after(registry, 2);
    registry.Register(&paused, UpdateIntervalThread::kPaused);
    registry.Register(&leaving, 1);
    registry.Register(&after, 1);
    leaving.wantsHide = true;

    // In this first walk the leaving window asks to hide and is refreshed for the last time. The
    // second walk shows that it is gone and the others remain.
    RefreshIntervalWindows(registry);
    RefreshIntervalWindows(registry);

    EXPECT_EQ(paused.refreshes, 2);
    EXPECT_EQ(leaving.refreshes, 1) << "a hidden window gets no further fast work";
    EXPECT_EQ(leaving.hides, 1);
    EXPECT_TRUE(leaving.mutexFreeWhenHidden);
    EXPECT_EQ(after.refreshes, 2) << "the hide during the walk does not disturb it";
}

// The flag starts as false, so the test also fails if the gathered request is never run.
TEST(UpdateIntervalThread, GatheredRequestsRunAfterTheWindowMutexIsReleased)
{
    UpdateIntervalThread registry;
    CountingWindow window(registry);
    window.gatherLockProbe = true;
    registry.Register(&window, 1);
    registry.Sweep();
    EXPECT_TRUE(window.mutexFreeWhenSent);
}

TEST(UpdateIntervalThread, StopWakesTheWaitHidesEveryWindowAndEndsTheRun)
{
    UpdateIntervalThread registry;
    CountingWindow a(registry);
    CountingWindow b(registry, 1);
    registry.Register(&a, 1);
    registry.Register(&b, 1);
    std::atomic<bool> waiting{false};
    // Waits for the stop alone: the run can only end through Stop's wake-up.
    const UpdateIntervalThread::Wait untilStop = [&](std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                                     const std::atomic<bool>& stop) {
        waiting = true;
        // The wait gives up the lock while it sleeps, and rechecks the stop flag when it wakes.
        wake.wait(lock, [&] { return stop.load(); });
    };
    std::thread worker([&] { registry.Run(untilStop); });
    // Stop should meet a worker that is already waiting, or its wake-up would not be tested. The
    // loop gives up after about ten seconds.
    for (int i = 0; i < 10000 && !waiting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    registry.Stop();
    worker.join();
    EXPECT_EQ(a.hides + b.hides, 2);
    EXPECT_TRUE(registry.Entries().empty());
    // Interval 1 is due at every tick, so a single sweep is enough to leave a mark.
    EXPECT_FALSE(a.updateTicks.empty());
}

// The worker sweeps while the user-interface side registers, changes, walks and closes windows.
TEST(UpdateIntervalThread, SweepsRaceNeitherRegistrationsNorTheWalk)
{
    UpdateIntervalThread registry;
    CountingWindow anchor(registry);
    registry.Register(&anchor, 1);
    std::atomic<int> sweeps{0};
    // Returns at once, so the worker sweeps without a pause and meets the other thread as often as
    // possible.
    const UpdateIntervalThread::Wait spin = [&](std::unique_lock<std::mutex>&, std::condition_variable&,
                                                const std::atomic<bool>&) { ++sweeps; };
    std::thread worker([&] { registry.Run(spin); });
    for (int round = 0; round < 200; ++round) {
        CountingWindow passing(registry, 1, 0, round);
        registry.Register(&passing, 1 + round % 3);
        registry.SetInterval(&passing, UpdateIntervalThread::kPaused);
        RefreshIntervalWindows(registry);
        // The window lives only for this round, so it must be out of the registry before it is
        // destroyed, or the worker would reach a dead object.
        registry.Unregister(&passing);
    }
    // The 200 rounds may be over before the worker has really started, so it gets time for at
    // least three sweeps.
    for (int i = 0; i < 10000 && sweeps < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    registry.Stop();
    worker.join();
    // Read only after the join, when the worker can no longer add to the list.
    EXPECT_GE(anchor.updateTicks.size(), 1u);
}

// ---- The status window's bus work, against simulated modules.

constexpr int kModule = 20;

struct Request {
    int command;
    int byte6;
    int byte7;
    friend bool operator==(const Request&, const Request&) = default;
};

// GoogleTest calls this to print a failed comparison. All three numbers appear in hex, so a byte
// written as 84 in a test shows as 54.
void PrintTo(const Request& r, std::ostream* os)
{
    *os << std::hex << r.command << " " << r.byte6 << " " << r.byte7;
}

// The own segment's table from its head.
std::vector<Request> QueuedRequests()
{
    std::vector<Request> out;
    // Table 0 belongs to the own segment. Of each telegram only the command in byte 5 and the two
    // bytes after it are kept for comparison.
    for (const RequestEntry& e : GlobalRequestQueue().TableEntries(0))
        out.push_back({e.telegram.bytes[5], e.telegram.bytes[6], e.telegram.bytes[7]});
    return out;
}

class StatusRequests : public ::testing::Test {
protected:
    // The module must exist twice: as a simulated one that can answer, and in the live model,
    // where the requests look up its type and firmware.
    ModuleData& AddModule(std::uint8_t type, std::int32_t firmware)
    {
        SimulatedModule sim;
        sim.id = kModule;
        sim.hardwareType = type;
        sim.firmware = firmware;
        rig.modules.Add(sim);
        return AddKnownModule(LiveModel(), PipelineRig::kSegment, kModule, type, firmware);
    }
    // Does by hand what a tick does for a window: gather first, then send, so the queue is filled
    // in the calling thread.
    void Update(ModuleStatusRequests& requests)
    {
        GatheredRequests gathered;
        requests.Update(gathered);
        SendGatheredRequests(gathered);
    }
    PipelineRig rig;
};

TEST_F(StatusRequests, AFreshWindowAsksForEverythingEachToTheHeadThenWaitsForTheAnswers)
{
    AddModule(11, 0x1E0B18);
    ModuleStatusRequests status(0, kModule);
    Update(status);
    // Each went to the head, so the table lists them last first.
    const std::vector<Request> expected{
        {0x12, 0xFD, 84}, {0x12, 0xFD, 81}, {0x12, 0xFD, 57}, {0x12, 0xFD, 54}, {0x12, 0xFD, 51},
        {0x12, 0xFD, 27}, {0x12, 0xFD, 24}, {0x12, 0xFD, 21}, {0x12, 0xFD, 4},  {0x12, 0xFD, 1},
        {0x6E, 0xFB, 2},  {0x6E, 0xFB, 1},  {0x6E, 0xFD, 0},  {0x6E, 0xFE, 0},
    };
    EXPECT_EQ(QueuedRequests(), expected);
    EXPECT_EQ(status.Tick(), 1);

    Update(status);
    EXPECT_EQ(QueuedRequests().size(), expected.size()) << "nothing new while a 0x6E request is queued";
    // With the four 0x6E requests gone, ten of the fourteen stay. The queued 0x1A request now has
    // to hold back new ones by itself.
    GlobalRequestQueue().RemoveModuleRequests(0, kModule, 0x6E);
    GlobalRequestQueue().AddDeferred(StatusTelegram(0, kModule, false, 0x1A, 0xE3, 0), 0, 0, 0);
    Update(status);
    // The 0x1A request waits among the deferred entries and is not part of this count.
    EXPECT_EQ(QueuedRequests().size(), 10u) << "nor while a 0x1A request is";
}

// The first request list depends on type and firmware: 0x090101 gets none, while 0x110101 gets
// three but not the one for {0xFB, 2}.
TEST_F(StatusRequests, FirmwareAndPPortChooseTheRequests)
{
    struct Case {
        const char* what;
        std::uint8_t type;
        std::int32_t firmware;
        std::vector<Request> fresh;   // the first slow work, from the head
    };
    const Case cases[] = {
        {"old firmware: no lamp states, no clock", 11, 0x090101, {}},
        {"outputs before their values", 11, 0x110101, {{0x6E, 0xFB, 1}, {0x6E, 0xFD, 0}, {0x6E, 0xFE, 0}}},
        {"a coupler keeps no counters", 12, 0x1E0B18, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue and the live model outlast a case, so both are emptied. The new status object
        // then starts with its first slow work again.
        GlobalRequestQueue().Clear();
        LiveModel().DeleteModule(PipelineRig::kSegment, kModule);
        AddModule(c.type, c.firmware);
        ModuleStatusRequests status(0, kModule);
        Update(status);
        std::vector<Request> queued = QueuedRequests();
        // This case is only about the counters asked for with 0x12, so the other requests are
        // taken out before comparing.
        if (c.type == 12)
            std::erase_if(queued, [](const Request& r) { return r.command == 0x6E; });
        EXPECT_EQ(queued, c.fresh);
    }
}

// The module is never added, so there is no type or firmware to choose requests by, and the
// identity stays empty.
TEST_F(StatusRequests, AnUnknownModuleGetsNoRequests)
{
    ModuleStatusRequests status(0, kModule);
    Update(status);
    EXPECT_FALSE(status.Identity().has_value());
    EXPECT_TRUE(QueuedRequests().empty());
}

TEST_F(StatusRequests, ACommandDropsQueuedStatusRequestsAndAsksForItsFollowUp)
{
    AddModule(11, 0x1E0B18);
    ModuleStatusRequests status(0, kModule);
    Update(status);
    // The last two bytes name the follow-up: they return as bytes 6 and 7 of a new 0x6E request.
    // The four 0x6E requests queued by the update are dropped, so exactly one is left, at the
    // head.
    SendStatusCommand(0, kModule, 0x23, 0xFD, 0x04, std::array<std::uint8_t, 2>{0xFB, 0x01});
    EXPECT_EQ(QueuedRequests().front(), (Request{0x6E, 0xFB, 1}));
    EXPECT_EQ(std::ranges::count(QueuedRequests(), 0x6E, &Request::command), 1);
    // The command itself waits among the deferred entries, apart from the table that holds the
    // follow-up.
    const auto deferred = GlobalRequestQueue().DeferredEntries(0);
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].telegram.bytes[1] & 0x0F, 0x05) << "commands want their answer";

    // This takes the remaining 0x12 requests as well, not just the follow-up.
    RemoveStatusRequests(0, kModule);
    EXPECT_TRUE(QueuedRequests().empty());
}

// Both output answers of code 123 keep their own values, and the counters land where the
// window reads them.
TEST_F(StatusRequests, AnswersReachTheStatusValues)
{
    SimulatedModule sim;
    sim.id = 21;
    sim.firmware = 0x1E0B18;
    sim.hardwareType = 11;
    // The key joins bytes 6 and 7 of the request. After the first byte come groups of three: 10,
    // 20, 3 puts 10 into levelA and 20 into levelB.
    sim.statusValues[0xFB01] = {1, 10, 20, 3, 11, 21, 4, 12, 22, 5, 13, 23, 6};
    // The numbers lie far from those of 0xFB01, so an answer stored in the other one's place would
    // show.
    sim.statusValues[0xFB02] = {2, 100, 110, 0, 101, 111, 0, 102, 112, 0, 103, 113, 0};
    // 0x15 is 21, the first byte of the answer. Four-byte numbers follow with the high byte first,
    // so 0, 0, 0, 7 is read as 7.
    sim.statusValues[0xFD15] = {21, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9};
    rig.modules.Add(sim);
    AddKnownModule(LiveModel(), PipelineRig::kSegment, 21, 11, 0x1E0B18);
    ModuleStatusRequests status(0, 21);
    Update(status);
    // The values exist only after the requests have gone out and the answers have come back, so
    // the rig runs until nothing is left to do.
    ASSERT_TRUE(rig.RunUntilQuiet(5000));

    ModuleStatusValues values;
    ASSERT_TRUE(GetModuleStatusValues(LiveModel(), 0, 21, values));
    EXPECT_EQ(values.levelA, (std::array<std::uint8_t, 4>{10, 11, 12, 13}));
    EXPECT_EQ(values.levelB, (std::array<std::uint8_t, 4>{20, 21, 22, 23}));
    EXPECT_EQ(values.valueD, (std::array<std::uint8_t, 4>{100, 101, 102, 103}));
    EXPECT_EQ(values.valueE, (std::array<std::uint8_t, 4>{110, 111, 112, 113}));
    EXPECT_EQ(values.blockA[0], 7u);
    EXPECT_EQ(values.blockA[1], 8u);
}

}  // namespace
