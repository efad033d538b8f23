// searchhits.h — a search hit handed to its result page: the line that names where it was found, and its value kept in the model's hit list.
#pragma once

#include <cstdint>
#include <string>

class AllModuleData;
struct ModuleData;

// Formats the hit line, hands it to result page `page` and keeps the hit value; pages 0 and 1 only.
void AddSearchHit(ModuleData& module, int page, std::uint32_t hitValue, const std::string& text);
// The same for an unprogrammed component of the segment: its line names the type in place of a module.
void AddUnprogSearchHit(AllModuleData& model, int page, std::uint32_t hitValue, int segmentId,
                        std::uint8_t hardwareType, const std::string& text);
