// templateapply.h — carrying the template module into a module, and comparing area records while some of their bytes do not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class AllModuleData;

// 1 at the first differing position outside the ascending skip list, else 0.
int DiffersIgnoring(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                    std::span<const int> skip);
// Carries the template module (128, 1) into the module, area by area; one error box lists the
// areas the module did not take. False, changing nothing, when either module is missing.
bool ApplyTemplate(AllModuleData& model, int segment, int module);
