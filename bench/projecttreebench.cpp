// projecttreebench.cpp — the project tree's refresh over 1,000 and 10,000 modules: full rebuilds in both view modes,
// a tick after one module changed, and a quiet tick, each drawn in the shown main window. Runs on a
// display (xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/benchscreen.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/moduleflags.h"
#include "ui/mainwindow.h"
#include "ui/projecttree/projecttree.h"
#include "ui/uitick.h"
#include "ui/services/treerebuild.h"

namespace {

constexpr int kTreeModulesPerSegment = 250;

enum class Names { kFloorsAndRooms, kOneLevel };

// The main window and a project of `modules` named modules, built once per size. Named by floor
// and room, the by-name view holds a few rows per level; named all alike but for their last
// word, it holds every row in one level.
struct TreeBench {
    explicit TreeBench(int modules, Names names = Names::kFloorsAndRooms)
        : window(ShowBenchMainWindow("KIV-VEK+ bench: "))
    {
        AllModuleData& model = LiveModel();
        model.Clear();
        for (int i = 0; i < modules; ++i) {
            const int segment = kFirstSegmentId + i / kTreeModulesPerSegment;
            const int id = kFirstModuleId + i % kTreeModulesPerSegment;
            model.CreateSegment(segment, 0);
            auto lock = model.Lock();
            ModuleData* module = model.CreateModuleUnlocked(segment, id);
            module->identity.hardwareType = 11;
            module->identity.firmwareDate = 0x210101;
            module->flags |= ModuleFlag::kIdentityDecoded | ModuleFlag::kPresent;
            module->SetName(names == Names::kOneLevel
                                ? "Hall Light" + std::to_string(i)
                                : "Floor" + std::to_string(segment % 8) + " Room" + std::to_string(id % 25) +
                                      " Light" + std::to_string(id));
            module->SetComment("Comment of module " + std::to_string(id));
        }
        lastSegment = kFirstSegmentId + (modules - 1) / kTreeModulesPerSegment;
    }
    ~TreeBench()
    {
        CloseBenchMainWindow(window);
        LiveModel().Clear();
    }
    void Rebuild(int mode)
    {
        window->projectTree->viewMode = mode;
        RequestTreeRebuild();
        BenchTick();
    }

    std::unique_ptr<MainWindow> window;
    int lastSegment = kFirstSegmentId;
};

void BM_TreeRebuild(benchmark::State& state)
{
    TreeBench bench(static_cast<int>(state.range(0)));
    const int mode = static_cast<int>(state.range(1));
    for (auto _ : state)
        bench.Rebuild(mode);
    state.SetLabel(mode == kTreeBySegment ? "by segment" : "by name");
}

void BM_TreeRebuildByNameOneLevel(benchmark::State& state)
{
    TreeBench bench(static_cast<int>(state.range(0)), Names::kOneLevel);
    for (auto _ : state)
        bench.Rebuild(kTreeByName);
}

void BM_TreeTickAfterOneModuleChanged(benchmark::State& state)
{
    TreeBench bench(static_cast<int>(state.range(0)));
    const int mode = static_cast<int>(state.range(1));
    bench.Rebuild(mode);
    int id = kFirstModuleId;
    for (auto _ : state) {
        MarkModuleChanged(LiveModel(), bench.lastSegment, id);
        BenchTick();
        id = id == kFirstModuleId + 20 ? kFirstModuleId : id + 1;
    }
    state.SetLabel(mode == kTreeBySegment ? "by segment" : "by name");
}

void BM_TreeQuietTick(benchmark::State& state)
{
    TreeBench bench(static_cast<int>(state.range(0)));
    bench.Rebuild(kTreeBySegment);
    for (auto _ : state)
        BenchTick();
}

}  // namespace

BENCHMARK(BM_TreeRebuild)->ArgsProduct({{1000, 10000}, {kTreeBySegment, kTreeByName}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeRebuildByNameOneLevel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeTickAfterOneModuleChanged)
    ->ArgsProduct({{1000, 10000}, {kTreeBySegment, kTreeByName}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeQuietTick)->Arg(10000)->Unit(benchmark::kMillisecond);
