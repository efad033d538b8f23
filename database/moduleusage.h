// moduleusage.h — how much of each resource a module uses and has: the module usage summary.
#pragma once

#include <array>
#include <cstdint>

class AllModuleData;

// The resources in record order.
enum class UsageResource : std::uint8_t {
    KeyTables,
    FirstCommands,
    SecondCommands,
    Outputs,
    TPort,
    IPort,
    IPortDevices,
    PPort,
    Variables,
    Thresholds,
    Regulators,
    Lamps,
    Sums,
    Timer,
    TransponderCodes,
    LightScenes,
};

struct UsagePair {
    std::uint8_t used = 0;
    std::uint8_t available = 0;

    friend bool operator==(const UsagePair&, const UsagePair&) = default;
};

// Sixteen (used, available) pairs, 32 bytes.
struct ModuleUsageSummary {
    std::array<UsagePair, 16> pairs{};

    UsagePair& operator[](UsageResource r) { return pairs[static_cast<std::size_t>(r)]; }
    const UsagePair& operator[](UsageResource r) const { return pairs[static_cast<std::size_t>(r)]; }
};
static_assert(sizeof(ModuleUsageSummary) == 32);

// All zero for a missing module.
ModuleUsageSummary GetModuleUsageSummary(AllModuleData& model, int segment, int module);
