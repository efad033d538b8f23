// statuswindowsbench.cpp — the diagnosis sweep over 250 simulated modules against its wire-time floor, and the tick's fast work of the status and diagnosis windows. Run under a virtual X server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "common/languagefile.h"
#include "common/mailboxes.h"
#include "common/updateintervalthread.h"
#include "database/allmoduledata.h"
#include "database/queries/diagnosisrows.h"
#include "database/modelbusoperations.h"
#include "kivelements/colortheme.h"
#include "kivelements/modelqueries.h"
#include "tests/sim/pipelinerig.h"
#include "tests/support/modelfixture.h"
#include "tests/support/testfolders.h"
#include "ui/status/diagnosticwindow.h"
#include "ui/status/statusanalogwindow.h"
#include "ui/status/statuswindow.h"

namespace {

constexpr int kBenchModules = 250;
constexpr int kBenchSegments = 2;
constexpr int kRigStepMs = 10;   // the rig's clock per round: one telegram on the wire

bool BenchConnected() { return true; }

// The simulated peers write their files as the tests do: into a temporary folder, which goes at
// the program's end, never into the working folder or the real home.
void UseBenchFolders()
{
    static const bool made = [] {
        UseTemporaryUserFolders();
        std::atexit(RemoveTemporaryUserFolders);
        return true;
    }();
    (void)made;
}

// 250 modules over the own segment and one more, known to the model and the simulated bus.
void AddBenchModules(PipelineRig& rig)
{
    for (int i = 0; i < kBenchModules; ++i) {
        const int segment = i % kBenchSegments == 0 ? PipelineRig::kSegment : PipelineRig::kSegment + 1;
        const int id = 5 + i / kBenchSegments;
        SimulatedModule sim;
        sim.segmentByte = static_cast<std::uint8_t>(segment == PipelineRig::kSegment ? 0 : segment);
        sim.id = static_cast<std::uint8_t>(id);
        sim.hardwareType = 11;
        sim.firmware = 0x1E0B18;
        rig.modules.Add(sim);
        AddKnownModule(LiveModel(), segment, id, 11, 0x1E0B18);
        SetModuleFlags(LiveModel(), segment, id, ModuleFlag::kPresent);
    }
}

// Simulated milliseconds from the sweep's start until every module answered, and the floor:
// the telegrams that had to go out, one per round.
void DiagnosisSweepToFullProgress(benchmark::State& state)
{
    double ratio = 0;
    double sweepMs = 0;
    double floorMs = 0;
    UseBenchFolders();
    for (auto _ : state) {
        PipelineRig rig;
        AddBenchModules(rig);
        std::array<std::uint8_t, 256> ids{};
        const int count = GetSegmentIdsLocked(LiveModel(), 0, ids);
        const std::vector<std::uint8_t> segments(ids.begin(), ids.begin() + count);
        const std::vector<SendRequestItem> items = StartDiagnosisSweep(LiveModel(), segments, kDiagnosisModules, true);
        for (const SendRequestItem& item : items)
            SendRequestMailbox.Push(item);
        const std::int64_t start = rig.clock.Now();
        for (int step = 0; step < 100000 && DiagnosisProgress(LiveModel(), static_cast<int>(items.size())) >= 0; ++step)
            rig.Step();
        sweepMs = static_cast<double>(rig.clock.Now() - start);
        floorMs = static_cast<double>(rig.sent.size()) * kRigStepMs;
        ratio = floorMs > 0 ? sweepMs / floorMs : 0;
    }
    state.counters["sweep_ms"] = sweepMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["sweep_per_floor"] = ratio;   // the aim: at most 1.1
}
BENCHMARK(DiagnosisSweepToFullProgress)->Unit(benchmark::kMillisecond)->Iterations(3);

// One tick's fast work with a diagnosis window over 250 modules, a status and an analog status
// window shown, flushed to the screen; the aim: under 10 ms.
void FastWorkOfOneTick(benchmark::State& state)
{
    UseBenchFolders();
    fl_open_display();
    ApplyColorTheme(kLightTheme);
    if (!LoadLanguageTexts("ENG", KIV_RESOURCES_DIR).loaded)
        std::abort();
    SetModelQueries({BenchConnected, nullptr});
    PipelineRig rig;
    AddBenchModules(rig);
    auto diagnosis = std::make_unique<Diagnostic>("diagnosis", 0, 0);
    auto* status = new Status(0, 5, "status", 0, 0);
    auto* analog = new StatusAnalog(0, 5, "analog", 0, 0);
    UpdateIntervalThread& registry = ProgramUpdateThread();
    registry.Register(diagnosis.get(), 180);
    registry.Register(status, 1);
    registry.Register(analog, 60);
    for (Fl_Window* window : {static_cast<Fl_Window*>(diagnosis.get()), static_cast<Fl_Window*>(status),
                              static_cast<Fl_Window*>(analog)}) {
        window->show();
        window->wait_for_expose();
    }
    Fl::flush();
    // The tick's work and the drawing it asks for, as the screen shows it.
    for (auto _ : state) {
        RefreshIntervalWindows(registry);
        Fl::flush();
    }
    status->hide();
    analog->hide();
    diagnosis->hide();
    Fl::check();
    SetModelQueries({});
}
BENCHMARK(FastWorkOfOneTick)->Unit(benchmark::kMillisecond);

}  // namespace
