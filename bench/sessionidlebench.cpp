// sessionidlebench.cpp — what an online, idle session costs per second over the pseudo-terminal
// coupler and over the loopback gateway: CPU time and wake-ups of the session's own threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "bench/support/benchbusside.h"
#include "buscommunication/busconnection.h"
#include "common/mailboxes.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "tests/sim/jxtgateway.h"
#include "tests/sim/ptycoupler.h"

namespace {

constexpr std::uint8_t kIdleBenchOwnId = 1;
constexpr auto kOnlineLimit = std::chrono::seconds(30);
// After the segment scan the session settles before it is measured.
constexpr auto kSettle = std::chrono::seconds(1);

const bool idleBenchFoldersMoved = MoveUserFoldersToTemporary("/tmp/kivsessionidlebench.XXXXXX");

std::set<int> ThreadIds()
{
    std::set<int> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

// CPU time and the times the scheduler ran the threads, summed over the threads.
struct ThreadUse {
    double cpuMs = 0;
    double runs = 0;
};

ThreadUse UseOf(const std::set<int>& ids)
{
    ThreadUse use;
    for (const int id : ids) {
        std::ifstream in("/proc/self/task/" + std::to_string(id) + "/schedstat");
        double cpuNs = 0;
        double waitNs = 0;
        double runs = 0;
        if (in >> cpuNs >> waitNs >> runs) {
            use.cpuMs += cpuNs / 1e6;
            use.runs += runs;
        }
    }
    return use;
}

bool IdleOnline()
{
    const std::shared_ptr<SessionBase> session = CurrentSession();
    return session && IsConnected() && session->GetState() == SessionState::kOnline;
}

// Goes online through the factory, lets the session settle, then measures whole idle seconds of
// the threads the connection started (the session thread and the receive-processing thread).
void MeasureIdle(benchmark::State& state, SessionFactory factory)
{
    Settings().vekPlusId = kIdleBenchOwnId;
    LiveModel().Clear();
    SetOwnSegmentId(0);
    SetConnectionOptionWord(0);
    const std::set<int> before = ThreadIds();
    SetSessionFactory(std::move(factory));
    ConnectBus();
    const auto start = std::chrono::steady_clock::now();
    while (!IdleOnline() && std::chrono::steady_clock::now() - start < kOnlineLimit) {
        DrainScreenMailboxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!IdleOnline()) {
        state.SkipWithError("the session did not come online");
        DisconnectBus();
        return;
    }
    std::this_thread::sleep_for(kSettle);
    DrainScreenMailboxes();
    std::set<int> sessionThreads;
    for (const int id : ThreadIds())
        if (!before.contains(id))
            sessionThreads.insert(id);

    ThreadUse total;
    for (auto _ : state) {
        const ThreadUse first = UseOf(sessionThreads);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const ThreadUse last = UseOf(sessionThreads);
        total.cpuMs += last.cpuMs - first.cpuMs;
        total.runs += last.runs - first.runs;
        DrainScreenMailboxes();
    }
    DisconnectBus();
    SetSessionFactory({});
    const auto seconds = static_cast<double>(state.iterations());
    state.counters["session_cpu_ms_per_s"] = total.cpuMs / seconds;
    state.counters["session_wakeups_per_s"] = total.runs / seconds;
    state.counters["session_threads"] = static_cast<double>(sessionThreads.size());
}

void IdleOverPtyCoupler(benchmark::State& state)
{
    PtyCoupler coupler("TFZ2", "123");
    setenv("KIV_SERIAL_BY_ID", coupler.LinkFolder().c_str(), 1);
    const std::string adapter = coupler.AdapterName();
    MeasureIdle(state, CouplerSessionFactory(adapter));
}

void IdleOverGateway(benchmark::State& state)
{
    JxtGateway gateway({});
    const int port = gateway.Port();
    MeasureIdle(state, GatewaySessionFactory(port));
}

BENCHMARK(IdleOverPtyCoupler)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IdleOverGateway)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
