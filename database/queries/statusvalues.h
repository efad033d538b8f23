// statusvalues.h — the live state of one module as its status window shows it, copied out of the model in one hold.
#pragma once

#include <array>
#include <cstdint>

class AllModuleData;

struct ModuleStatusValues {
    std::array<std::uint8_t, 12> lampStates{};   // LEDs 1-12, state 0-3
    std::array<std::uint8_t, 6> sumStates{};
    std::int64_t runTimeMs = 0;
    std::array<std::uint8_t, 4> keyLockBits{};   // tables A-D, bit k = key k + 1
    std::array<std::uint8_t, 4> levelA{};        // outputs 1-4
    std::array<std::uint8_t, 4> levelB{};
    std::array<std::uint8_t, 4> rampCode{};
    std::array<std::uint8_t, 4> valueD{};
    std::array<std::uint8_t, 4> valueE{};
    std::array<std::uint8_t, 6> relayStatus{};
    std::array<std::uint8_t, 8> motorPositions{};
    std::array<float, 8> motorTimes{};
    std::array<std::uint32_t, 4> countersA{};
    std::array<std::uint32_t, 4> countersB{};
    std::array<std::uint32_t, 8> blockA{};
    std::array<std::uint32_t, 8> blockB{};
};

// False, leaving `out` as it was, when the module has no record. Takes the model mutex itself for
// one hold; the caller must not hold it.
bool GetModuleStatusValues(AllModuleData& model, int segment, int module, ModuleStatusValues& out);
