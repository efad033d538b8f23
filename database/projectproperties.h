// projectproperties.h — the open project's properties: folder, name, options and the project block.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kProjectBlockSize = 3000;

struct ProjectProperties {
    std::string folder;
    std::string name;
    std::int32_t stepMode = 0;        // 0 = 200 steps, 1 = 50 steps, 2 = per module, -1 = none chosen
    std::uint8_t mains50Hz = 1;
    std::uint8_t checkOption = 1;
    std::array<std::uint8_t, kProjectBlockSize> block{};   // comment and nine address texts
};

// The one record of the open project; user-interface thread only.
extern ProjectProperties projectProperties;
