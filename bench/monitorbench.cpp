// monitorbench.cpp — the bus monitor under the densest live stream: 199,000 lines held, then 30 s of
// six-byte telegrams at 115200 baud through "BusMoni" while the user-interface tick drains them.
// Needs a display: run under xvfb-run. Reports dropped records, the mailbox's high-water mark and
// the tick's p99 and maximum; the entry array grows twice on the way (200,000 and 240,000).
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/mailboxes.h"
#include "common/settingsinifile.h"
#include "common/uithread.h"
#include "kivelements/colortheme.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/mainwindow.h"
#include "ui/programseams.h"
#include "ui/sendrequeststart.h"
#include "ui/uitick.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPreloadedLines = 199000;
constexpr int kTelegramsPerSecond = 1920;   // 115200 baud, 10 bits a byte, 6 bytes a telegram
constexpr auto kTickPeriod = std::chrono::milliseconds(100);

// The user folders point at a fresh temporary folder, so the run leaves the home folder alone.
void UseScratchUserFolders()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivmonitorbench";
    std::filesystem::create_directories(folder);
    for (const char* name : {"APPDATA", "USERPROFILE", "HOME", "XDG_CONFIG_HOME"})
        setenv(name, folder.c_str(), 1);
}

// An acknowledgement between two modules: shown by default, so every record builds a line.
MonitorRecord StreamRecord(int n)
{
    MonitorRecord record;
    record.time = {2025, 1, 2, 7, 12, static_cast<std::uint16_t>(n / 60000 % 60), static_cast<std::uint16_t>(n / 1000 % 60),
                   static_cast<std::uint16_t>(n % 1000)};
    record.telegram.bytes = {static_cast<std::uint8_t>(10 + n % 100), 0, 0, 0, static_cast<std::uint8_t>(11 + n % 90), 0};
    return record;
}

// Pushes the stream at its pace until told to stop; notes the most records ever waiting.
struct PacedStream {
    std::atomic<bool> stop{false};
    std::atomic<long> pushed{0};
    std::atomic<long> highWater{0};

    void Run(Clock::time_point start)
    {
        long n = 0;
        while (!stop.load()) {
            const auto due = start + std::chrono::microseconds(n * 1'000'000 / kTelegramsPerSecond);
            std::this_thread::sleep_until(due);
            BusMoniMailbox.Push(StreamRecord(kPreloadedLines + static_cast<int>(n)));
            ++n;
            pushed.store(n);
            const long waiting = BusMoniMailbox.Count() + static_cast<long>(BusMoniMailbox.OverflowCount());
            highWater.store(std::max(highWater.load(), waiting));
        }
    }
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())))];
}

void DensestLiveStream(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    UseScratchUserFolders();
    fl_open_display();
    ApplyColorTheme(kLightTheme);
    MarkUserInterfaceThread();
    InstallProgramServices();
    auto window = std::make_unique<MainWindow>(0, 0, 1240, 924, "KIV-VEK+ monitor bench");
    SetMainWindowPtr(window.get());
    window->show();
    BusMonitor& monitor = *window->busMonitor;
    for (int i = 0; i < kPreloadedLines; ++i)
        monitor.AddLiveRecord(StreamRecord(i));
    Fl::check();

    for (auto _ : state) {
        const std::size_t before = monitor.Lines().entries.Count();
        PacedStream stream;
        const Clock::time_point start = Clock::now();
        std::thread producer([&] { stream.Run(start); });
        std::vector<double> ticksMs;
        std::vector<double> drawsMs;
        Clock::time_point nextTick = start + kTickPeriod;
        while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
            std::this_thread::sleep_until(nextTick);
            nextTick += kTickPeriod;
            const Clock::time_point tickStart = Clock::now();
            RefreshMainWindow();
            const Clock::time_point tickEnd = Clock::now();
            Fl::check();
            ticksMs.push_back(std::chrono::duration<double, std::milli>(tickEnd - tickStart).count());
            drawsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - tickEnd).count());
        }
        stream.stop = true;
        producer.join();
        RefreshMainWindow();
        const long added = static_cast<long>(monitor.Lines().entries.Count() - before);
        state.counters["records"] = static_cast<double>(stream.pushed.load());
        state.counters["dropped"] = static_cast<double>(stream.pushed.load() - added);
        state.counters["mailbox_high_water"] = static_cast<double>(stream.highWater.load());
        state.counters["tick_p99_ms"] = Percentile(ticksMs, 0.99);
        state.counters["tick_max_ms"] = *std::max_element(ticksMs.begin(), ticksMs.end());
        state.counters["draw_max_ms"] = *std::max_element(drawsMs.begin(), drawsMs.end());
        state.counters["capacity"] = static_cast<double>(monitor.Lines().entries.Capacity());
    }

    window->hide();
    SetMainWindowPtr(nullptr);
    window.reset();
    StopSendRequestThread();
}
BENCHMARK(DensestLiveStream)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

namespace {

// Every line rebuilt from 200,000 entries (a filter change), and the date column put in and
// taken out again in place, without a window.
void RebuildAllLines(benchmark::State& state)
{
    MonitorLines lines;
    for (int i = 0; i < 200000; ++i)
        lines.AddRecord(StreamRecord(i));
    for (auto _ : state) {
        lines.ApplyFilter();
        lines.ChangeOption(MonitorOption::kDate, true);
        lines.ChangeOption(MonitorOption::kDate, false);
    }
    state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(RebuildAllLines)->Unit(benchmark::kMillisecond);

}  // namespace
