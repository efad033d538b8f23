// moduleidentities.h — copies of module identities, and the hardware types and firmware a segment holds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class AllModuleData;
struct ModuleIdentity;

// Identities are copies: they stay valid whatever happens to the module.
std::optional<ModuleIdentity> GetModuleIdentity(AllModuleData& model, int segment, int module);
// Of the segment's modules in the group, the one with the oldest firmware (the first on a tie).
std::optional<ModuleIdentity> GetGroupLowestFirmware(AllModuleData& model, int segment, int group);
// Distinct effective hardware types of modules, then components, segments and ids ascending.
std::vector<std::uint8_t> GetHardwareTypesInUse(AllModuleData& model, int segment);
