// sessionidlebench.cpp — how much CPU the session thread spends per second while online and idle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "buscommunication/busconnection.h"
#include "buscommunication/iodevice.h"
#include "buscommunication/sessionbase.h"

namespace {

// A link that connects and stays silent.
class SilentDevice : public IoDevice {
public:
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool Write(std::span<const std::uint8_t>) override { return true; }
    int Read(std::span<std::uint8_t>) override { return 0; }
    int PollHandle() const override { return -1; }
};

class SilentSession : public SessionBase {
public:
    bool Connect() override
    {
        linkUp = 1;
        SetState(SessionState::kSegmentBroadcast);
        return true;
    }
    void Disconnect() override { SetState(SessionState::kStopped); }
    int GetAnswerTimeout() override { return 0; }
    IoDevice& GetDevice() override { return device_; }
    bool IsConnected() override { return linkUp.load() != 0; }
    bool IsLocalConnection() override { return true; }
    void ReceiveLoop() override {}
    bool SendTelegram(const Telegram&, int) override { return true; }

private:
    SilentDevice device_;
};

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Each iteration is one second of idle online time; the main thread only sleeps meanwhile, so
// the process's CPU time is the session's (and its blocked receive thread's).
void IdleOnlineSecond(benchmark::State& state)
{
    SetSessionFactory([] { return std::make_shared<SilentSession>(); });
    ConnectBus();
    for (int i = 0; i < 200 && !(CurrentSession() && CurrentSession()->GetState() == SessionState::kOnline); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double cpuMs = 0;
    for (auto _ : state) {
        const double before = ProcessCpuMs();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpuMs += ProcessCpuMs() - before;
    }
    DisconnectBus();
    SetSessionFactory({});
    state.counters["session_cpu_ms_per_s"] = cpuMs / static_cast<double>(state.iterations());
}
BENCHMARK(IdleOnlineSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
