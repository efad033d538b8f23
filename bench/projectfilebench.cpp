// projectfilebench.cpp — saves and loads a project of 1000 modules; reports time and peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>

#include "database/allmoduledata.h"

namespace {

// Times writing a project to disk and reading it back, both over a model that FillProject builds
// in memory before the timed loop. The two benchmarks share one file path, but the load benchmark
// writes the file itself first, so it can also run alone through a filter. Throughput comes from
// the file's size, and peak memory is added after the loop.
constexpr int kSegments = 5;
constexpr int kModulesPerSegment = 200;

std::string BenchPath()
{
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / "kiv-projectfilebench";
        std::filesystem::create_directories(f);
        return f;
    }();
    return (folder / "bench.kve").string();
}

void FillProject(AllModuleData& model)
{
    for (int s = 0; s < kSegments; ++s) {
        const int segment = kFirstSegmentId + s;
        model.CreateSegment(segment, kPlaceholderId);
        for (int m = 0; m < kModulesPerSegment; ++m)
            model.CreateModule(segment, kFirstModuleId + m);
        auto lock = model.Lock();
        for (int m = 0; m < kModulesPerSegment; ++m) {
            ModuleData* module = model.GetModuleUnlocked(segment, kFirstModuleId + m);
            // Fills only indexes 0, 3, 6 and so on, leaving the items between as CreateModule made
            // them.
            for (int i = 0; i < kItemCount; i += 3) {
                module->items[i].status = ItemStatus::kReceived;
                // The cast keeps the low byte, so a sum of 259 is stored as 3.
                module->items[i].data[5] = static_cast<std::uint8_t>(i + m);
            }
            module->SetIPortDevice(0, 88);
        }
    }
}

void ReportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the peak of the whole process so far, so a later
    // benchmark also reports what an earlier one reached.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SaveProject1000Modules(benchmark::State& state)
{
    AllModuleData model;
    FillProject(model);
    for (auto _ : state)
        if (!model.SaveProjectFile(BenchPath(), "bench"))
            state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(BenchPath())));
    ReportPeakMemory(state);
}
BENCHMARK(BM_SaveProject1000Modules)->Unit(benchmark::kMillisecond);

void BM_LoadProject1000Modules(benchmark::State& state)
{
    {
        // This scope frees the source model before the timed loads begin.
        AllModuleData model;
        FillProject(model);
        if (!model.SaveProjectFile(BenchPath(), "bench"))
            state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        // A fresh model each time, so its construction and destruction are timed with the load.
        AllModuleData loaded;
        if (!loaded.LoadProjectFile(BenchPath()))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(BenchPath())));
    ReportPeakMemory(state);
}
BENCHMARK(BM_LoadProject1000Modules)->Unit(benchmark::kMillisecond);

}  // namespace
