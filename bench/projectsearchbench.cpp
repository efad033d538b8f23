// projectsearchbench.cpp — every search kind over a project of 1000 modules, and its CSV, dBase and XML exports.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "database/allmoduledata.h"
#include "database/exports/flatexports.h"
#include "database/exports/xmlexport.h"
#include "database/search/projectsearch.h"
#include "database/search/searchmatch.h"

namespace {

// Times each search kind and three exports against one shared model. Project builds that model on
// its first call, which each benchmark makes before its timed loop, and later calls return the
// same object. CriteriaOfKind turns the benchmark's argument into a query, with texts that fit the
// generated names, serials and dates. Hits are read from the model's result page 0, while the
// exports write into the folder from BenchFolder.
constexpr int kSegments = 5;
constexpr int kModulesPerSegment = 200;

std::filesystem::path BenchFolder()
{
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / "kiv-projectsearchbench";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Modules of a few types whose items all read as known, with names, key commands and groups.
AllModuleData& Project()
{
    static AllModuleData model;
    // The static initialiser runs the fill once per process, however many benchmarks call this.
    static const bool built = [] {
        for (int s = 0; s < kSegments; ++s) {
            const int segment = kFirstSegmentId + s;
            model.CreateSegment(segment, 0);
            // Held for the rest of this segment's pass, covering the Unlocked creation and the
            // writes through its pointer.
            auto lock = model.Lock();
            for (int m = 0; m < kModulesPerSegment; ++m) {
                ModuleData* module = model.CreateModuleUnlocked(segment, kFirstModuleId + m);
                // Indexes 0, 7, up to 196 get type 12: 29 modules per segment, leaving 171 of type
                // 11.
                module->identity.hardwareType = static_cast<std::uint8_t>(m % 7 == 0 ? 12 : 11);
                module->identity.firmwareDate = 0x160000 + m;
                // Segment and module index both fit a byte and together keep each serial unique.
                module->identity.serial = {0x10, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(m), 0x20, 0x30, 0x40};
                module->flags |= ModuleFlag::kIdentityDecoded;
                for (ModuleItem& item : module->items) {
                    item.status = ItemStatus::kFromFile;
                    item.data.fill(0xFF);
                }
                module->SetName("Room " + std::to_string(m));
                KeyEntry entry;
                entry.valid = 1;
                entry.targetSegment = 0;
                // Each module targets the next one, and the modulo wraps the last (m = 199) back
                // to kFirstModuleId.
                entry.target = static_cast<std::uint8_t>(kFirstModuleId + (m + 1) % kModulesPerSegment);
                entry.commands[0] = {27, 0, 0x04};
                module->SetKeyCommand(0, m % 8, 0, entry);
                module->SetIPortDevice(0, 53);
            }
        }
        return true;
    }();
    (void)built;
    return model;
}

SearchCriteria CriteriaOfKind(int kind)
{
    SearchCriteria c;
    c.kind = kind;
    c.elementType = -1;
    c.targetSegment = -1;
    c.targetModule = -1;
    c.keyTable = -1;
    c.value = -1;
    c.filterSegment = -1;
    c.filterModule = -1;
    c.flags = 0xFFF8 | SearchFlag::kRegularNames | SearchFlag::kModuleComment | SearchFlag::kGreaterOrEqual;
    // The texts follow the data: 1001 spells the serial's first two bytes for s = 1, 160080 is the
    // firmware date of m = 128 in hex, and "room 1" differs from the stored "Room 1" in case. The
    // buffer must hold the longest text plus its terminator, 7 bytes.
    std::strcpy(c.text, kind == SearchKind::kSerial ? "1001" : kind == SearchKind::kFirmware ? "160080" : "room 1");
    if (kind == SearchKind::kHardwareType)
        c.value = 11;
    // The same device number that Project gives each module.
    if (kind == SearchKind::kIPortDevice)
        c.value = 53;
    if (kind == SearchKind::kStepMode)
        c.value = 2;
    return c;
}

void BM_SearchKind(benchmark::State& state)
{
    AllModuleData& model = Project();
    const SearchCriteria criteria = CriteriaOfKind(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SearchProject(model, criteria);
        benchmark::DoNotOptimize(model.searchResults[0].size());
    }
    // Read after the loop, so the counter adds nothing to the timing.
    state.counters["hits"] = static_cast<double>(model.searchResults[0].size());
}
// DenseRange includes both ends, hence the minus one; each kind becomes an entry of its own.
BENCHMARK(BM_SearchKind)->DenseRange(0, kSearchKindCount - 1)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state)
{
    AllModuleData& model = Project();
    const std::string path = (BenchFolder() / "bench.csv").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportCsv(model, path));
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportDbf(benchmark::State& state)
{
    AllModuleData& model = Project();
    // A base name without extension, unlike the full file names the other two exports get.
    const std::string base = (BenchFolder() / "bench").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportDbfFiles(model, -1, -1, base));
}
BENCHMARK(BM_ExportDbf)->Unit(benchmark::kMillisecond);

void BM_ExportXml(benchmark::State& state)
{
    AllModuleData& model = Project();
    const std::string path = (BenchFolder() / "bench.xml").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportXml(model, path, 0, "bench"));
}
BENCHMARK(BM_ExportXml)->Unit(benchmark::kMillisecond);

}  // namespace
