// scalebench.cpp — the program at 1 %, 10 % and 100 % of the largest project the model allows
// (123 segments of 250 modules): the XML export against writing its bytes durably, the project
// tree's rebuilds and ticks, a click that opens a module view of the project saved and opened
// again, the command search alone and as the search form's long job, and the file, export and
// tree commands as the user gives them, each held until the window has settled (the start with a
// project in a process of its own, as the program starts). The main window is shown and flushed
// wherever a window is involved, so drawing is timed too; the display server runs as the program
// finds it. Runs from its build folder under xvfb-run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Tree_Item.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "bench/support/benchscreen.h"
#include "common/jobprogress.h"
#include "common/searchpreset.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/exports/xmlexport.h"
#include "database/search/projectsearch.h"
#include "database/moduleflags.h"
#include "database/projectfiles/kivprojectexports.h"
#include "database/projectfiles/kivprojects.h"
#include "tests/support/recordingui.h"
#include "ui/programseams.h"
#include "ui/projectmenucommands.h"
#include "ui/uitexts.h"
#include "ui/viewframe/viewpool.h"
#include "ui/viewframe/viewsave.h"
#include "platform/durablefile.h"
#include "ui/dialogs/searchresults.h"
#include "ui/fltkuserinterface.h"
#include "ui/services/longjob.h"
#include "ui/mainwindow.h"
#include "ui/menuentries.h"
#include "ui/programstart.h"
#include "ui/projecttree/projecttree.h"
#include "ui/projecttree/projecttreeheader.h"
#include "ui/projecttree/treeviewmenu.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"

namespace {

constexpr int kModulesPerSegment = 250;
constexpr int kLargest = 123 * kModulesPerSegment;
constexpr int kTenth = 3075;
constexpr int kHundredth = 308;
// Key 3 of key table B (the table in the high nibble, the key in the low one): what every
// module's key entry commands, and what the command search looks for.
constexpr int kSearchedKey = 0x12;

// Each run works in a folder of its own, so two benches at once never write one file; the copy
// of the program started for a fresh start finds its parent's folder in the environment.
constexpr const char* kScratchVariable = "KIV_SCALEBENCH_FOLDER";

std::filesystem::path ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        if (const char* inherited = std::getenv(kScratchVariable))
            return std::filesystem::path(inherited);
        std::string pattern = (std::filesystem::temp_directory_path() / "kivscalebench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error("no scratch folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        setenv(kScratchVariable, pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The user folders point at the scratch folder, so the run leaves the home folder alone.
void UseScratchUserFolders()
{
    for (const char* name : {"APPDATA", "USERPROFILE", "HOME", "XDG_CONFIG_HOME"})
        setenv(name, ScratchFolder().c_str(), 1);
}

// "VmRSS" or "VmHWM" of this process in bytes.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::atof(line.c_str() + std::strlen(field) + 1) * 1024.0;
    return 0;
}

// The peak resident size starts again from the present one.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// One module as a read fills it: every item known, the identity from its serial-number answer
// (which the project file keeps, so a saved and opened project knows its modules too), a name of
// three words for the by-name view, a comment, a key command to its neighbour and an I-Port device.
void FillModule(ModuleData& module, int segment, int id)
{
    for (ModuleItem& item : module.items) {
        item.status = ItemStatus::kFromFile;
        item.data.fill(0xFF);
    }
    // Serial date and firmware date in 2012 (years count from 1990; year, month, day a byte each),
    // the serial unique by segment and id; a coupler every 50 modules.
    const auto month = static_cast<std::uint8_t>(1 + id % 12);
    const auto day = static_cast<std::uint8_t>(1 + id % 28);
    const auto type = static_cast<std::uint8_t>(id % 50 == 0 ? 12 : 11);
    auto& answer = module.items[Item::kIdentity].data;
    answer.fill(0);
    const std::uint8_t fields[] = {0,    0x16, 1, 1, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(id),
                                   0x20, 0x16, month, day, 0, type};
    std::copy(std::begin(fields), std::end(fields), answer.begin());
    module.GetIdentity();
    module.flags |= ModuleFlag::kPresent;
    module.SetName("Floor" + std::to_string(segment % 8) + " Room" + std::to_string(id % 25) + " Light" +
                   std::to_string(id));
    module.SetComment("Comment of module " + std::to_string(id));
    KeyEntry entry;
    entry.valid = 1;
    entry.targetSegment = 0;
    entry.target = static_cast<std::uint8_t>(kFirstModuleId + (id + 1) % kModulesPerSegment);
    // Command 27 presses keys of table B, one bit a key.
    entry.commands[0] = {27, 0, 1 << (kSearchedKey & 0x0F)};
    module.SetKeyCommand(0, id % 8, 0, entry);
    module.SetIPortDevice(0, 53);
}

// The shown main window over a project of the size asked last; a new size builds the project
// anew through the model's own functions and rebuilds the tree.
class ScaleRig {
public:
    static ScaleRig& Get()
    {
        if (!Rig())
            Rig().reset(new ScaleRig);
        return *Rig();
    }
    // After the last benchmark, before the toolkit's own teardown at exit.
    static void Close() { Rig().reset(); }
    ~ScaleRig()
    {
        CloseAllModuleViews();
        CloseBenchMainWindow(window_);
        LiveModel().Clear();
    }

    void UseProject(int modules)
    {
        if (modules == modules_)
            return;
        AllModuleData& model = LiveModel();
        model.Clear();
        for (int i = 0; i < modules; ++i) {
            const int segment = kFirstSegmentId + i / kModulesPerSegment;
            const int id = kFirstModuleId + i % kModulesPerSegment;
            if (id == kFirstModuleId)
                model.CreateSegment(segment, 0);
            auto lock = model.Lock();
            FillModule(*model.CreateModuleUnlocked(segment, id), segment, id);
        }
        modules_ = modules;
        lastSegment = kFirstSegmentId + (modules - 1) / kModulesPerSegment;
        Rebuild(kTreeBySegment);
    }

    void Rebuild(int mode)
    {
        window_->projectTree->viewMode = mode;
        RequestTreeRebuild();
        BenchTick();
    }

    int lastSegment = kFirstSegmentId;

private:
    static std::unique_ptr<ScaleRig>& Rig()
    {
        static std::unique_ptr<ScaleRig> rig;
        return rig;
    }
    ScaleRig()
    {
        UseScratchUserFolders();
        window_ = ShowBenchMainWindow("KIV-VEK+ scale bench");
    }
    std::unique_ptr<MainWindow> window_;
    int modules_ = 0;
};

std::string ExportPath() { return (ScratchFolder() / "scale.xml").string(); }

void BM_XmlExport(benchmark::State& state)
{
    ScaleRig::Get().UseProject(static_cast<int>(state.range(0)));
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakRss();
        const double before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        if (!ExportXml(LiveModel(), ExportPath(), 0, "scalebench"))
            state.SkipWithError("the export failed");
        state.PauseTiming();
        growth = std::max(growth, StatusBytes("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_bytes"] = growth;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(ExportPath()));
}

// The export's own bytes written through the durable writer: what the export costs at least.
void BM_WriteSameBytes(benchmark::State& state)
{
    ScaleRig::Get().UseProject(static_cast<int>(state.range(0)));
    if (!ExportXml(LiveModel(), ExportPath(), 0, "scalebench")) {
        state.SkipWithError("the export failed");
        return;
    }
    std::ifstream in(ExportPath(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string path = (ScratchFolder() / "same.xml").string();
    for (auto _ : state)
        if (!WriteFileDurably(path, bytes))
            state.SkipWithError("the write failed");
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void TreeRebuild(benchmark::State& state, int mode)
{
    ScaleRig& rig = ScaleRig::Get();
    rig.UseProject(static_cast<int>(state.range(0)));
    for (auto _ : state)
        rig.Rebuild(mode);
    rig.Rebuild(kTreeBySegment);
}
void BM_TreeRebuildBySegment(benchmark::State& state) { TreeRebuild(state, kTreeBySegment); }
void BM_TreeRebuildByName(benchmark::State& state) { TreeRebuild(state, kTreeByName); }

// A module of the last segment changed: the tick shows its row again.
void BM_TreeTickOneModule(benchmark::State& state)
{
    ScaleRig& rig = ScaleRig::Get();
    rig.UseProject(static_cast<int>(state.range(0)));
    int id = kFirstModuleId;
    for (auto _ : state) {
        MarkModuleChanged(LiveModel(), rig.lastSegment, id);
        BenchTick();
        id = id == kFirstModuleId + 20 ? kFirstModuleId : id + 1;
    }
}

void BM_TreeTickQuiet(benchmark::State& state)
{
    ScaleRig& rig = ScaleRig::Get();
    rig.UseProject(static_cast<int>(state.range(0)));
    for (auto _ : state)
        BenchTick();
}

std::string ProjectPath() { return (ScratchFolder() / "scale.kve").string(); }

// The project saved, then opened again as a start with its file opens it: the load runs through
// as a job and the tree is built from what the file holds.
bool SaveAndOpenAgain()
{
    if (!LiveModel().SaveProjectFile(ProjectPath(), "scalebench"))
        return false;
    LiveModel().Clear();
    SavedModel().Clear();
    RequestTreeRebuild();
    BenchTick();
    if (!OpenStartArgument(ProjectPath()))
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (LongJobRunning() && std::chrono::steady_clock::now() < end)
        Fl::wait(0.01);
    BenchTick();
    return !LongJobRunning();
}

// A left click on a module row of a project that was saved and opened again: the module's view
// opens in the module area and is drawn; it closes again untimed.
void BM_OpenModuleView(benchmark::State& state)
{
    ScaleRig& rig = ScaleRig::Get();
    rig.UseProject(static_cast<int>(state.range(0)));
    if (!SaveAndOpenAgain()) {
        state.SkipWithError("the project did not open again");
        return;
    }
    ProjectTree& tree = *MainWindowPtr()->projectTree;
    Fl_Tree_Item* row = tree.FindModuleItem(rig.lastSegment, kFirstModuleId + 1);
    if (row == nullptr) {
        state.SkipWithError("the module has no row");
        return;
    }
    tree.open(row->parent(), 0);
    tree.show_item_middle(row);
    Fl::flush();
    for (auto _ : state) {
        LeftClickAt(*tree.window(), row->label_x() + 5, row->y() + row->h() / 2);
        Fl::flush();
        state.PauseTiming();
        if (ViewPool().empty())
            state.SkipWithError("the click opened no view");
        CloseAllModuleViews();
        Fl::flush();
        state.ResumeTiming();
    }
    tree.close(row->parent(), 0);
}

// Every command, to any target, that acts on the key the modules' entries command, as the search
// form asks for it.
SearchCriteria CommandCriteria()
{
    SearchCriteria criteria;
    criteria.kind = SearchKind::kCommand;
    criteria.elementType = -1;
    criteria.targetSegment = -1;
    criteria.targetModule = -1;
    criteria.keyTable = -1;
    criteria.value = kSearchedKey;
    criteria.filterSegment = -1;
    criteria.filterModule = -1;
    criteria.flags = SearchFlag::kElementAreas;
    return criteria;
}

void BM_CommandSearch(benchmark::State& state)
{
    ScaleRig::Get().UseProject(static_cast<int>(state.range(0)));
    const SearchCriteria criteria = CommandCriteria();
    for (auto _ : state)
        SearchProject(LiveModel(), criteria);
    state.counters["hits"] = static_cast<double>(LiveModel().searchResults[0].size());
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TickTime {
    double wall = 0;   // milliseconds
    double cpu = 0;    // of the user-interface thread: what is left is waiting, on a lock or for a processor
};

// The timer's work once: the main window's refresh and the progress window, then the screen
// brought up to date. What the loop's own events left to draw (the progress window's first
// expose) is drawn first, untimed: it belongs to those events, not to the tick.
TickTime TimedTick()
{
    Fl::flush();
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuMilliseconds();
    RefreshMainWindow();
    LongJobTick();
    Fl::flush();
    return {Milliseconds(Clock::now() - start), ThreadCpuMilliseconds() - cpuStart};
}

enum class TickJob { kExport, kSearch, kLoad };

// The job as the program's command starts it, after its dialog: the XML export and the command
// search into the scratch folder and the result page, the load as at start-up, into an empty
// project and tree.
bool StartTickJob(TickJob job)
{
    switch (job) {
    case TickJob::kExport:
        return StartLongJob(
            Text::kExportingTheProjectAsXml,
            [](JobProgress& progress) { return ExportXml(LiveModel(), ExportPath(), 0, "scalebench", &progress); },
            nullptr);
    case TickJob::kSearch:
        MainWindowPtr()->searchPanel->PreparePage(0, "scalebench", true);
        return StartLongJob(
            Text::kSearchingTheProject,
            [](JobProgress& progress) {
                SearchProject(LiveModel(), CommandCriteria(), &progress);
                return true;
            },
            nullptr);
    case TickJob::kLoad:
        LiveModel().Clear();
        RequestTreeRebuild();
        BenchTick();
        return OpenStartArgument(ProjectPath());
    }
    return false;
}

struct TickStats {
    double longest = 0;       // milliseconds, wall
    double longestCpu = 0;    // milliseconds of the user-interface thread's own
    double total = 0;
    double totalCpu = 0;
    int ticks = 0;

    void Add(const TickTime& tick)
    {
        longest = std::max(longest, tick.wall);
        longestCpu = std::max(longestCpu, tick.cpu);
        total += tick.wall;
        totalCpu += tick.cpu;
        ++ticks;
    }
    // A job's ticks join those of the jobs before it; only the longest counts.
    void AddLongest(const TickStats& job)
    {
        longest = std::max(longest, job.longest);
        longestCpu = std::max(longestCpu, job.longestCpu);
        ticks += job.ticks;
    }
    double Mean() const { return ticks > 0 ? total / ticks : 0; }
    double MeanCpu() const { return ticks > 0 ? totalCpu / ticks : 0; }
};

// The tick every 100 ms as the program's timer gives it, the rest of the time to the event
// loop, whose wake-up runs the calls a worker queued.
void TickEvery100Ms(const std::function<bool()>& goOn, TickStats& stats)
{
    while (goOn()) {
        const Clock::time_point start = Clock::now();
        stats.Add(TimedTick());
        while (goOn() && Clock::now() - start < std::chrono::milliseconds(100))
            Fl::wait(0.005);
    }
}

// The yardstick: quiet ticks timed as the job's ticks are, 100 ms apart with the event loop in
// between. Back to back they would keep the display awake and find the processor's caches warm,
// which the ticks of a job never do.
TickStats QuietTicks()
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    TickStats stats;
    TickEvery100Ms([end] { return Clock::now() < end; }, stats);
    return stats;
}

// How long the window could not answer: a probe asks every 10 ms, as the user's next event
// would, and the longest it waited beyond its time is the longest hold.
class HoldProbe {
public:
    HoldProbe() { Arm(); }
    ~HoldProbe() { Fl::remove_timeout(cb_probe, this); }
    HoldProbe(const HoldProbe&) = delete;
    HoldProbe& operator=(const HoldProbe&) = delete;
    double Longest() const { return longest_; }
    // A step run outside the loop (the user's action itself) holds the window for its length.
    void Count(double milliseconds) { longest_ = std::max(longest_, milliseconds); }

private:
    static constexpr double kPeriod = 0.01;
    void Arm()
    {
        due_ = Clock::now() + std::chrono::milliseconds(10);
        Fl::add_timeout(kPeriod, cb_probe, this);
    }
    static void cb_probe(void* data)
    {
        auto* probe = static_cast<HoldProbe*>(data);
        probe->longest_ = std::max(probe->longest_, Milliseconds(Clock::now() - probe->due_));
        probe->Arm();
    }
    Clock::time_point due_;
    double longest_ = 0;
};

// True while a job runs and for a little while after, so the job's end, the tree rebuild it
// asked for at the next tick and what that draws are all counted: the window has settled.
std::function<bool()> UntilSettled()
{
    return [quietSince = std::optional<Clock::time_point>()]() mutable {
        if (LongJobRunning()) {
            quietSince.reset();
            return true;
        }
        if (!quietSince)
            quietSince = Clock::now();
        return Clock::now() - *quietSince < std::chrono::milliseconds(350);
    };
}

// While a job runs, the longest tick, beside the quiet ticks timed the same way before it.
void LongestTickDuringJob(benchmark::State& state, TickJob job)
{
    ScaleRig& rig = ScaleRig::Get();
    rig.UseProject(static_cast<int>(state.range(0)));
    if (job == TickJob::kLoad && !LiveModel().SaveProjectFile(ProjectPath(), "scalebench")) {
        state.SkipWithError("the project was not saved");
        return;
    }
    const TickStats quiet = QuietTicks();
    TickStats during;
    for (auto _ : state) {
        if (!StartTickJob(job)) {
            state.SkipWithError("the job did not start");
            break;
        }
        // Showing the progress window, and drawing it when the display first exposes it, belongs
        // to the command that started the job, not to a tick. The display takes a few
        // milliseconds to carry out that first drawing; a tick meanwhile would wait for room on
        // the display's connection, so the bench lets the display map the window, expose it and
        // draw it first. A short job may end, and take its window along, meanwhile.
        for (int round = 0; round < 3 && LongJobRunning(); ++round) {
            XSync(fl_display, False);
            Fl::check();
            Fl::flush();
        }
        XSync(fl_display, False);
        TickStats thisJob;
        // The job's end, the tree it asks for and the results it hands over run in the loop's
        // turns after the last tick of the job: the probe times those turns too.
        HoldProbe probe;
        TickEvery100Ms(UntilSettled(), thisJob);
        thisJob.longest = std::max(thisJob.longest, probe.Longest());
        during.AddLongest(thisJob);
        state.SetIterationTime(thisJob.longest / 1000.0);
    }
    rig.Rebuild(kTreeBySegment);
    state.counters["quiet_tick_ms"] = quiet.Mean();
    state.counters["longest_quiet_tick_ms"] = quiet.longest;
    state.counters["longest_tick_ms"] = during.longest;
    state.counters["quiet_tick_cpu_ms"] = quiet.MeanCpu();
    state.counters["longest_tick_cpu_ms"] = during.longestCpu;
    state.counters["longest_over_quiet"] = quiet.Mean() > 0 ? during.longest / quiet.Mean() : 0;
    state.counters["longest_over_longest_quiet"] = quiet.longest > 0 ? during.longest / quiet.longest : 0;
    state.counters["ticks"] = during.ticks;
}
void BM_LongestTickDuringExport(benchmark::State& state) { LongestTickDuringJob(state, TickJob::kExport); }
void BM_LongestTickDuringSearch(benchmark::State& state) { LongestTickDuringJob(state, TickJob::kSearch); }
void BM_LongestTickDuringLoad(benchmark::State& state) { LongestTickDuringJob(state, TickJob::kLoad); }

// The dialogs answered, the window's own work done by the program's screen: clearing and
// rebuilding the tree, the title, the views and panels and the recent-projects menu cost the
// window what they cost the user.
struct AnsweringScreen : RecordingUi {
    bool QuerySaveModuleViews() override { return screen.QuerySaveModuleViews(); }
    void CloseModuleViews() override { screen.CloseModuleViews(); }
    void RefreshModuleViews() override { screen.RefreshModuleViews(); }
    void MarkProjectChanged(bool changed) override { screen.MarkProjectChanged(changed); }
    void ClearProjectTree() override { screen.ClearProjectTree(); }
    void RebuildProjectTree() override { screen.RebuildProjectTree(); }
    void ClearProjectPanels() override { screen.ClearProjectPanels(); }
    void SetTitle(const std::string& text) override { screen.SetTitle(text); }
    std::string Title() override { return screen.Title(); }
    void UpdateLastProjectsMenu() override { screen.UpdateLastProjectsMenu(); }

    FltkUserInterface screen;
};

// The screen side of a menu command: the file chooser answers with the bench's file, every
// question with its first button, and message boxes only note what they would show. The
// program's own screen comes back at the end.
class BenchAnswers {
public:
    BenchAnswers() : ui_(std::make_unique<AnsweringScreen>()) {}
    ~BenchAnswers()
    {
        ui_.reset();
        InstallProgramServices();
    }
    BenchAnswers(const BenchAnswers&) = delete;
    BenchAnswers& operator=(const BenchAnswers&) = delete;
    void Next(const std::string& file)
    {
        ui_->chosenFiles = {file};
        ui_->answers = {0};
    }

private:
    std::unique_ptr<AnsweringScreen> ui_;
};

struct Hold {
    double longest = 0;       // milliseconds: the longest turn the window could not answer
    double peakGrowth = 0;    // bytes of resident size above the start, at the peak
    double rssAfter = 0;      // bytes resident once settled
    double firstRows = 0;     // milliseconds until the project tree shows its first segment

    // The worst of both, figure by figure.
    void Keep(const Hold& other)
    {
        longest = std::max(longest, other.longest);
        peakGrowth = std::max(peakGrowth, other.peakGrowth);
        rssAfter = std::max(rssAfter, other.rssAfter);
        firstRows = std::max(firstRows, other.firstRows);
    }
    void Report(benchmark::State& state) const
    {
        state.counters["longest_hold_ms"] = longest;
        state.counters["peak_rss_growth_bytes"] = peakGrowth;
        state.counters["rss_after_bytes"] = rssAfter;
        state.counters["first_rows_ms"] = firstRows;
    }
};

// The user's action as its menu entry runs it, then the event loop with the program's own tick
// until the window has settled.
Hold MeasureHold(const std::function<void()>& action)
{
    Fl::flush();
    XSync(fl_display, False);
    ResetPeakRss();
    Hold hold;
    const double before = StatusBytes("VmRSS:");
    {
        HoldProbe probe;
        Fl::add_timeout(0.1, OnUiTimer);
        const Clock::time_point start = Clock::now();
        action();
        probe.Count(Milliseconds(Clock::now() - start));
        const std::function<bool()> goOn = UntilSettled();
        while (goOn()) {
            Fl::wait(0.005);
            if (hold.firstRows == 0 && MainWindowPtr()->projectTree->FindSegmentItem(kFirstSegmentId) != nullptr)
                hold.firstRows = Milliseconds(Clock::now() - start);
        }
        Fl::remove_timeout(OnUiTimer);
        hold.longest = probe.Longest();
    }
    hold.peakGrowth = StatusBytes("VmHWM:") - before;
    hold.rssAfter = StatusBytes("VmRSS:");
    return hold;
}

std::string ScratchFile(const char* name) { return (ScratchFolder() / name).string(); }

// Each iteration timed by its longest hold; `prepare` sets the scene untimed.
void UserActionBench(benchmark::State& state, const std::function<void(BenchAnswers&)>& prepare,
                     const std::function<void()>& action)
{
    ScaleRig& rig = ScaleRig::Get();
    rig.UseProject(static_cast<int>(state.range(0)));
    if (!LiveModel().SaveProjectFile(ProjectPath(), "scalebench")) {
        state.SkipWithError("the project was not saved");
        return;
    }
    SetProjectPath(ProjectPath());
    BenchAnswers answers;
    Hold worst;
    for (auto _ : state) {
        prepare(answers);
        const Hold hold = MeasureHold(action);
        worst.Keep(hold);
        state.SetIterationTime(hold.longest / 1000.0);
    }
    worst.Report(state);
    SetProjectPath({});
    LiveModel().ClearFlags(ModelFlag::kUnsaved);
    rig.Rebuild(kTreeBySegment);
}

void MenuCommand(ProjectMenuCommand command) { RunProjectMenuCommand(command, nullptr, {}); }

void BM_OpenProject(benchmark::State& state)
{
    UserActionBench(
        state, [](BenchAnswers& answers) { answers.Next(ProjectPath()); },
        [] { MenuCommand(ProjectMenuCommand::Open); });
}

void BM_SaveProject(benchmark::State& state)
{
    UserActionBench(state, [](BenchAnswers&) { LiveModel().SetFlags(ModelFlag::kUnsaved); },
                    [] { MenuCommand(ProjectMenuCommand::Save); });
}

void BM_SaveProjectAs(benchmark::State& state)
{
    UserActionBench(
        state,
        [](BenchAnswers& answers) {
            SetProjectPath(ProjectPath());
            answers.Next(ScratchFile("other.kve"));
        },
        [] { MenuCommand(ProjectMenuCommand::SaveAs); });
}

constexpr std::string_view kStartOption = "--start-with=";

// The start as the program makes it, in a process of its own: the main window shown, then the
// file given on the command line loads into the empty project and tree. The figures go to the
// standard output on one line.
int StartAndReport(const std::string& path)
{
    UseScratchUserFolders();
    std::unique_ptr<MainWindow> window = ShowBenchMainWindow("KIV-VEK+ scale bench start");
    Hold hold;
    {
        BenchAnswers answers;
        hold = MeasureHold([&path] { (void)OpenStartArgument(path); });
    }
    std::printf("%.3f %.0f %.0f %.3f\n", hold.longest, hold.peakGrowth, hold.rssAfter, hold.firstRows);
    std::fflush(stdout);
    CloseBenchMainWindow(window);
    LiveModel().Clear();
    SavedModel().Clear();
    return 0;
}

// This program started again to time its start: the records of a fresh process come from
// memory it has never touched, whatever the entries before this one loaded. Nothing when the
// start failed or gave no answer within two minutes.
std::optional<Hold> StartInOwnProcess(const std::string& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string option = std::string(kStartOption) + path;
    char* argv[] = {const_cast<char*>(program.c_str()), option.data(), nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string answer;
    const Clock::time_point end = Clock::now() + std::chrono::minutes(2);
    pollfd readable{pipeEnds[0], POLLIN, 0};
    while (started && Clock::now() < end && poll(&readable, 1, 1000) >= 0) {
        char buffer[256];
        if ((readable.revents & (POLLIN | POLLHUP)) == 0)
            continue;
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (!started)
        return std::nullopt;
    int status = 0;
    if (Clock::now() >= end)
        kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Hold hold;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(answer.c_str(), "%lf %lf %lf %lf", &hold.longest, &hold.peakGrowth, &hold.rssAfter,
                    &hold.firstRows) != 4)
        return std::nullopt;
    return hold;
}

// As at start-up: the file given on the command line, into a process that has loaded nothing.
void BM_StartWithProject(benchmark::State& state)
{
    ScaleRig::Get().UseProject(static_cast<int>(state.range(0)));
    if (!LiveModel().SaveProjectFile(ProjectPath(), "scalebench")) {
        state.SkipWithError("the project was not saved");
        return;
    }
    Hold worst;
    for (auto _ : state) {
        const std::optional<Hold> hold = StartInOwnProcess(ProjectPath());
        if (!hold) {
            state.SkipWithError("the start did not report");
            break;
        }
        worst.Keep(*hold);
        state.SetIterationTime(hold->longest / 1000.0);
    }
    worst.Report(state);
}

// The same path into a model that still holds the project, as a second load of one file: the
// memory for the records is the program's already. Only the tree's rows go first, so the first
// rows are timed as at the start.
void BM_ReloadProject(benchmark::State& state)
{
    UserActionBench(
        state, [](BenchAnswers&) { MainWindowPtr()->projectTree->ClearRows(); },
        [] { (void)OpenStartArgument(ProjectPath()); });
}

void BM_ExportCsv(benchmark::State& state)
{
    UserActionBench(state, [](BenchAnswers& answers) { answers.Next(ScratchFile("scale.csv")); }, ExportCsvCommand);
}

void BM_ExportDbase(benchmark::State& state)
{
    UserActionBench(
        state, [](BenchAnswers& answers) { answers.Next(ScratchFile("scale.dbf")); }, [] { (void)ExportDbf(-1, -1); });
}

// The menu bar's view entries, by name and back by segment in turn.
void BM_SwitchTreeView(benchmark::State& state)
{
    int next = kTreeByName;
    UserActionBench(
        state, [](BenchAnswers&) {},
        [&next] {
            Fl_Menu_Bar& menu = *MainWindowPtr()->menuBar;
            const int index = FindMenuEntry(menu, cb_viewChanged, next);
            menu.picked(&menu.menu()[index]);
            next = next == kTreeByName ? kTreeBySegment : kTreeByName;
        });
}

// The button at the start of the tree's header bar: every segment opened, then closed, in turn.
void BM_ExpandAll(benchmark::State& state)
{
    ScaleRig::Get();
    ProjectTree& tree = *MainWindowPtr()->projectTree;
    UserActionBench(state, [](BenchAnswers&) {}, [&tree] { tree.headerBar->do_callback(); });
    // The benches after this one start from closed segments again.
    tree.keepOpen = false;
    tree.CollapseAllSegments();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(kHundredth)->Arg(kTenth)->Arg(kLargest)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A few whole jobs at each size, each timed by its longest tick.
void JobSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(kHundredth)->Arg(kTenth)->Arg(kLargest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

}  // namespace

BENCHMARK(BM_XmlExport)->Apply(Sizes);
BENCHMARK(BM_WriteSameBytes)->Apply(Sizes);
BENCHMARK(BM_TreeRebuildBySegment)->Apply(Sizes);
BENCHMARK(BM_TreeRebuildByName)->Apply(Sizes);
BENCHMARK(BM_TreeTickOneModule)->Apply(Sizes);
BENCHMARK(BM_TreeTickQuiet)->Apply(Sizes);
BENCHMARK(BM_OpenModuleView)->Apply(Sizes);
BENCHMARK(BM_CommandSearch)->Apply(Sizes);
BENCHMARK(BM_LongestTickDuringExport)->Apply(JobSizes);
BENCHMARK(BM_LongestTickDuringSearch)->Apply(JobSizes);
BENCHMARK(BM_LongestTickDuringLoad)->Apply(JobSizes);
BENCHMARK(BM_OpenProject)->Apply(JobSizes);
BENCHMARK(BM_SaveProject)->Apply(JobSizes);
BENCHMARK(BM_SaveProjectAs)->Apply(JobSizes);
BENCHMARK(BM_StartWithProject)->Apply(JobSizes);
BENCHMARK(BM_ReloadProject)->Apply(JobSizes);
BENCHMARK(BM_ExportCsv)->Apply(JobSizes);
BENCHMARK(BM_ExportDbase)->Apply(JobSizes);
BENCHMARK(BM_SwitchTreeView)->Apply(JobSizes);
BENCHMARK(BM_ExpandAll)->Apply(JobSizes);

// Google Benchmark's main, then the window taken down while the toolkit is still whole.
int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]).starts_with(kStartOption))
        return StartAndReport(std::string(std::string_view(argv[1]).substr(kStartOption.size())));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    ScaleRig::Close();
    benchmark::Shutdown();
    std::filesystem::remove_all(ScratchFolder());
    return 0;
}
