// plannedcomponent.h — the placeholder component of a module planned offline.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/localtime.h"

class AllModuleData;
struct ModuleData;
struct SegmentData;
struct UnprogComponent;

// A placeholder for a module planned offline, with a serial of the day no module or component
// holds (counting down from 0xFFFE); false when the day's serials are used up.
bool CreatePlannedComponent(AllModuleData& model, int segment, UnprogComponent& out, std::uint8_t hardwareType,
                            std::optional<LocalTime> date = std::nullopt);

// A module planned offline and given an id keeps its placeholder component (which names the id)
// until the module answers on the bus; until then it stands for no firmware on the bus. The caller
// holds the model lock.
bool IsPlannedModuleNotOnBusUnlocked(const SegmentData& segment, const ModuleData& module);
