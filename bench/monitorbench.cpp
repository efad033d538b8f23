// monitorbench.cpp — the bus monitor under the densest live stream: 199,000 lines held, then 30 s of
// six-byte telegrams at 115200 baud through "BusMoni" while the user-interface tick drains them;
// a filter change on a million lines in a shown window, the coupler's recording merged into
// them, a click on one of them and their save, against a quiet tick; the first click, a lowered
// line cap and a column change at 60,000 and 600,000 lines; and the memory a line costs. Needs a
// display: run under xvfb-run.
// The stream reports dropped records, the mailbox's high-water mark and the tick's p99 and
// maximum; the entry array grows twice on the way (200,000 and 240,000).
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

#include "bench/support/benchscreen.h"
#include "buscommunication/couplerrecording.h"
#include "common/mailboxes.h"
#include "common/monitoroptions.h"
#include "common/settingsinifile.h"
#include "ui/busmonitor/busmonitor.h"
#include "ui/busmonitor/busmonitorbrowser.h"
#include "ui/busmonitor/busmonitorfilter.h"
#include "ui/mainwindow.h"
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

// The program's main window shown on a scratch home folder, with the program's seams and its
// English texts, as the other window benches show it.
class ShownMainWindow {
public:
    explicit ShownMainWindow(int lineCap = SettingsIniFile::kDefaultBusMonitorLineCap)
    {
        UseScratchUserFolders();
        Settings().busMonitorLineCap = lineCap;
        window_ = ShowBenchMainWindow("KIV-VEK+ monitor bench");
    }
    ~ShownMainWindow() { CloseBenchMainWindow(window_); }
    ShownMainWindow(const ShownMainWindow&) = delete;
    ShownMainWindow& operator=(const ShownMainWindow&) = delete;

    BusMonitor& Monitor() { return *window_->busMonitor; }

private:
    std::unique_ptr<MainWindow> window_;
};

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void DensestLiveStream(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    ShownMainWindow shown;
    BusMonitor& monitor = shown.Monitor();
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

namespace {

// `lines` records in the shown monitor, the view at their end, where a running monitor shows.
void FillToTheEnd(BusMonitor& monitor, int lines)
{
    for (int i = 0; i < lines; ++i)
        monitor.AddLiveRecord(StreamRecord(i));
    monitor.Browser()->ScrollToEnd();
    Fl::check();
}

// The median of 50 turns of the event loop, each after `prepare`, in milliseconds.
double MedianTurnMs(const std::function<void()>& prepare)
{
    std::vector<double> turns;
    for (int i = 0; i < 50; ++i) {
        const Clock::time_point start = Clock::now();
        prepare();
        Fl::check();
        turns.push_back(MillisecondsSince(start));
    }
    return Percentile(turns, 0.5);
}

// A tick with nothing to do.
double QuietTickMs() { return MedianTurnMs(RefreshMainWindow); }

// A turn that only draws the list's shown lines again, as a page scroll does: the least a turn
// that shows other lines can cost.
double ListRedrawMs(BusMonitor& monitor)
{
    return MedianTurnMs([&monitor] { monitor.Browser()->redraw(); });
}

// A filter change on state.range(0) lines in the shown window: the filter that hides module 10
// goes in and out by turns, the rebuild runs on its thread and the window's event loop turns
// until the new lines are shown. Counters:
// - longest_hold_ms: the longest the user-interface thread was held at once (one turn of the
//   loop: a look for the rebuild's end and whatever else was due); longest_hold_cpu_ms the same
//   in the thread's processor time, without the waits of a loaded machine;
// - hold_p99_ms: the turn that 99 of 100 turns stay within; a single first touch of a fresh page
//   of memory can take most of a millisecond on a virtual machine, and a rebuild touches
//   thousands of them;
// - longest_was_last_turn: whether the longest turn was the one that showed the new lines;
// - start_cpu_ms: the filter change's own first slice;
// - quiet_tick_ms: a tick with nothing to do (the median of 50); hold_in_quiet_ticks the longest
//   hold in those, hold_p99_in_quiet_ticks the p99 turn in those;
// - show_turn_ms: the longest of the turns that showed the new lines; show_in_quiet_ticks the same
//   in quiet ticks;
// - redraw_ms: a turn that only draws the shown lines again (the median of 50); show_in_redraws
//   the longest show turn in those;
// - column_change_ms: the date column put in and drawn.
void BM_MonitorFilterChange(benchmark::State& state)
{
    const auto lines = static_cast<int>(state.range(0));
    ShownMainWindow shown(lines);
    BusMonitor& monitor = shown.Monitor();
    // After each change the view keeps the time of its top line, near the end again.
    FillToTheEnd(monitor, lines);
    const double quietTick = QuietTickMs();
    const double redraw = ListRedrawMs(monitor);
    const MonitorFilterEntry hideModule10{kFilterHide, kSideModule, 0, 10, kSideAny, 0, 0};
    double longestHold = 0;
    double longestShow = 0;
    double longestCpuHold = 0;
    int longestTurnLeft = -1;
    std::vector<double> holds;
    double longestStart = 0;
    long turns = 0;
    bool hidden = false;
    for (auto _ : state) {
        MonitorFilterSet& filters = monitor.Lines().filters;
        hidden = !hidden;
        if (hidden)
            filters.Add(hideModule10);
        else
            filters.Add({kFilterRemove, kSideModule, 0, 10, kSideAny, 0, 0});
        Clock::time_point start = Clock::now();
        double cpuStart = ThreadCpuMilliseconds();
        monitor.ApplyFilter();
        longestHold = std::max(longestHold, MillisecondsSince(start));
        longestStart = std::max(longestStart, ThreadCpuMilliseconds() - cpuStart);
        while (monitor.Lines().Rebuilding()) {
            start = Clock::now();
            cpuStart = ThreadCpuMilliseconds();
            const bool wasRebuilding = monitor.Lines().Rebuilding();
            Fl::check();
            const double hold = MillisecondsSince(start);
            const double cpu = ThreadCpuMilliseconds() - cpuStart;
            holds.push_back(hold);
            longestHold = std::max(longestHold, hold);
            const bool shown = wasRebuilding && !monitor.Lines().Rebuilding();
            if (shown)
                longestShow = std::max(longestShow, hold);
            if (cpu > longestCpuHold)
                longestTurnLeft = shown ? 0 : 1;
            longestCpuHold = std::max(longestCpuHold, cpu);
            ++turns;
        }
    }
    const Clock::time_point columnStart = Clock::now();
    monitor.Lines().ChangeOption(MonitorOption::kDate, true);
    monitor.Browser()->redraw();
    Fl::check();
    state.counters["column_change_ms"] = MillisecondsSince(columnStart);
    state.counters["longest_hold_ms"] = longestHold;
    state.counters["longest_hold_cpu_ms"] = longestCpuHold;
    state.counters["longest_was_last_turn"] = longestTurnLeft == 0 ? 1 : 0;
    state.counters["start_cpu_ms"] = longestStart;
    state.counters["quiet_tick_ms"] = quietTick;
    state.counters["hold_in_quiet_ticks"] = quietTick > 0 ? longestHold / quietTick : 0;
    const double p99 = Percentile(holds, 0.99);
    state.counters["hold_p99_ms"] = p99;
    state.counters["hold_p99_in_quiet_ticks"] = quietTick > 0 ? p99 / quietTick : 0;
    state.counters["show_turn_ms"] = longestShow;
    state.counters["show_in_quiet_ticks"] = quietTick > 0 ? longestShow / quietTick : 0;
    state.counters["redraw_ms"] = redraw;
    state.counters["show_in_redraws"] = redraw > 0 ? longestShow / redraw : 0;
    state.counters["turns"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
    state.counters["lines_shown"] = monitor.Lines().LineCount();
}
BENCHMARK(BM_MonitorFilterChange)->Arg(1000000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The coupler's recording, 1,000 records read back, merged into state.range(0) lines in the shown
// window with the view at the end; the event loop turns until the merged lines are shown.
// Counters: merge_start_ms, the merge's own start on the user-interface thread; longest_turn_ms,
// the longest turn of the loop after it (the one that shows the merged lines among them); both
// also in quiet ticks.
void BM_CouplerRecordingMerge(benchmark::State& state)
{
    const auto lines = static_cast<int>(state.range(0));
    ShownMainWindow shown(lines + 10000);
    BusMonitor& monitor = shown.Monitor();
    FillToTheEnd(monitor, lines);
    const double quietTick = QuietTickMs();
    double longestStart = 0;
    double longestTurn = 0;
    for (auto _ : state) {
        // A read-out takes seconds: the thread has long freed what the last merge replaced.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.ResumeTiming();
        {
            CouplerRecordingState& recording = CouplerRecording();
            const std::lock_guard lock(recording.mutex);
            for (int i = 0; i < 1000; ++i)
                recording.records.push_back(StreamRecord(i * 997));
        }
        const Clock::time_point start = Clock::now();
        monitor.MergeCouplerRecording();
        longestStart = std::max(longestStart, MillisecondsSince(start));
        while (monitor.Lines().Rebuilding()) {
            const Clock::time_point turn = Clock::now();
            Fl::check();
            longestTurn = std::max(longestTurn, MillisecondsSince(turn));
        }
    }
    state.counters["merge_start_ms"] = longestStart;
    state.counters["longest_turn_ms"] = longestTurn;
    state.counters["quiet_tick_ms"] = quietTick;
    state.counters["merge_start_in_quiet_ticks"] = quietTick > 0 ? longestStart / quietTick : 0;
    state.counters["longest_turn_in_quiet_ticks"] = quietTick > 0 ? longestTurn / quietTick : 0;
    state.counters["lines_shown"] = monitor.Lines().LineCount();
}
BENCHMARK(BM_CouplerRecordingMerge)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A left click on the `row`-th line in view (of the first ten), then the loop's turn that draws it.
void ClickLineInView(BusMonitorBrowser& list, int row)
{
    LeftClickAt(*list.window(), list.x() + 40, list.y() + 8 + (row % 10) * list.textsize());
    Fl::check();
}

// A left click on a line in view among state.range(0) lines, the view at their end: the press
// selects only that line, the release holds its conversation. Timed from the press to the drawn
// list, the lines of the last click's conversation selected each time. Counters: a quiet tick
// to compare the click's time with, and the current line after the last click.
void BM_MonitorLineClick(benchmark::State& state)
{
    const auto lines = static_cast<int>(state.range(0));
    ShownMainWindow shown(lines);
    BusMonitor& monitor = shown.Monitor();
    FillToTheEnd(monitor, lines);
    const double quietTick = QuietTickMs();
    BusMonitorBrowser& list = *monitor.Browser();
    int row = 0;
    for (auto _ : state)
        ClickLineInView(list, row++);
    state.counters["quiet_tick_ms"] = quietTick;
    state.counters["current_line"] = list.CurrentLine();
}
BENCHMARK(BM_MonitorLineClick)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loop's turns while a save runs: the longest time between two of them (a timer makes the
// loop turn every millisecond at least).
struct LoopTurns {
    Clock::time_point last = Clock::now();
    double longestMs = 0;

    static void Look(void* self)
    {
        auto* turns = static_cast<LoopTurns*>(self);
        const Clock::time_point now = Clock::now();
        turns->longestMs = std::max(turns->longestMs, std::chrono::duration<double, std::milli>(now - turns->last).count());
        turns->last = now;
    }
    static void Wake(void*) { Fl::repeat_timeout(0.001, Wake, nullptr); }
};

// The recording and both exports of state.range(0) lines saved from the shown window; the save
// runs on its thread with its progress window, the loop turning meanwhile. Counters per file
// kind: the save's time and the longest the loop went without a turn (the window's first
// showing among them).
void BM_MonitorSave(benchmark::State& state)
{
    const auto lines = static_cast<int>(state.range(0));
    ShownMainWindow shown(lines);
    BusMonitor& monitor = shown.Monitor();
    FillToTheEnd(monitor, lines);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivmonitorbench";
    for (auto _ : state) {
        for (const char* kind : {"bmo", "txt", "csv"}) {
            LoopTurns turns;
            Fl::add_check(LoopTurns::Look, &turns);
            Fl::add_timeout(0.001, LoopTurns::Wake, nullptr);
            const Clock::time_point start = Clock::now();
            monitor.SaveRecording((folder / (std::string("save.") + kind)).string());
            state.counters[std::string(kind) + "_ms"] = MillisecondsSince(start);
            Fl::remove_timeout(LoopTurns::Wake, nullptr);
            Fl::remove_check(LoopTurns::Look, &turns);
            state.counters[std::string(kind) + "_longest_turn_ms"] = turns.longestMs;
        }
    }
}
BENCHMARK(BM_MonitorSave)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap a held line costs: a million shown lines (entry and line) built headless, the bytes
// malloc hands out counted before and after.
void BM_MonitorBytesPerLine(benchmark::State& state)
{
    constexpr int kLines = 1000000;
    for (auto _ : state) {
        const struct mallinfo2 before = mallinfo2();
        auto lines = std::make_unique<MonitorLines>();
        for (int i = 0; i < kLines; ++i)
            lines->AddRecord(StreamRecord(i));
        const struct mallinfo2 after = mallinfo2();
        const double used = static_cast<double>(after.uordblks + after.hblkhd) -
                            static_cast<double>(before.uordblks + before.hblkhd);
        state.counters["bytes_per_line"] = used / kLines;
        state.counters["lines"] = lines->LineCount();
    }
}
BENCHMARK(BM_MonitorBytesPerLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The user's actions on the monitor at its default cap holding state.range(0) lines, the view at
// their end as a running monitor shows it. Each iteration is timed from the action to the drawn
// list; longest_hold_ms is the longest of them.
class HeldLines {
public:
    explicit HeldLines(int lines) : lines_(lines) { FillToTheEnd(Monitor(), lines); }
    BusMonitor& Monitor() { return shown_.Monitor(); }
    // The lines back at their number, the newest arriving as the live feed brings them.
    void Refill()
    {
        BusMonitor& monitor = Monitor();
        while (monitor.Lines().LineCount() < lines_)
            monitor.AddLiveRecord(StreamRecord(next_++));
        Fl::check();
    }
    void Time(benchmark::State& state, const std::function<void()>& action)
    {
        const Clock::time_point start = Clock::now();
        action();
        const double hold = MillisecondsSince(start);
        longest_ = std::max(longest_, hold);
        state.SetIterationTime(hold / 1000.0);
        state.counters["longest_hold_ms"] = longest_;
    }

private:
    ShownMainWindow shown_;
    int lines_;
    int next_ = 0;
    double longest_ = 0;
};

// The first click on a line after new lines came in, with no conversation held yet.
void BM_MonitorFirstClick(benchmark::State& state)
{
    HeldLines held(static_cast<int>(state.range(0)));
    MonitorLines& lines = held.Monitor().Lines();
    int row = 0;
    for (auto _ : state) {
        lines.conversation = MonitorConversation{};
        lines.DeselectAll();
        held.Monitor().AddLiveRecord(StreamRecord(row));
        Fl::check();
        held.Time(state, [&] { ClickLineInView(*held.Monitor().Browser(), row++); });
    }
}

// The program settings' line cap lowered to half the lines held, as their dialog's OK hands it
// to the monitor. longest_drop_ms: the lines' and entries' drop alone, before the list is drawn.
void BM_MonitorLowerCap(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    HeldLines held(count);
    double longestDrop = 0;
    for (auto _ : state) {
        Settings().busMonitorLineCap = count / 2;
        double dropMs = 0;
        held.Time(state, [&] {
            const Clock::time_point start = Clock::now();
            held.Monitor().TakeLineCapSetting();
            dropMs = MillisecondsSince(start);
            Fl::check();
        });
        longestDrop = std::max(longestDrop, dropMs);
        state.counters["longest_drop_ms"] = longestDrop;
        Settings().busMonitorLineCap = SettingsIniFile::kDefaultBusMonitorLineCap;
        held.Monitor().TakeLineCapSetting();
        held.Refill();
    }
}

// The date column put in and taken out by turns through its check box in the filter window.
void BM_MonitorColumnChange(benchmark::State& state)
{
    HeldLines held(static_cast<int>(state.range(0)));
    const auto& buttons = held.Monitor().FilterWindow()->optionButtons;
    Fl_Check_Button* date = *std::find_if(buttons.begin(), buttons.end(), [](const Fl_Check_Button* button) {
        return reinterpret_cast<std::uintptr_t>(button->user_data()) == MonitorOption::kDate;
    });
    for (auto _ : state)
        held.Time(state, [date] {
            date->value(date->value() == 0 ? 1 : 0);
            date->do_callback();
            Fl::check();
        });
}

void MonitorSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(60000)->Arg(600000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
}

}  // namespace

BENCHMARK(BM_MonitorFirstClick)->Apply(MonitorSizes);
BENCHMARK(BM_MonitorLowerCap)->Apply(MonitorSizes);
BENCHMARK(BM_MonitorColumnChange)->Apply(MonitorSizes);
