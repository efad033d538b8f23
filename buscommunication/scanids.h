// scanids.h — the segments and modules a scan works through, taken from the model as lists.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"

// Ids of the segments whose flags share a bit with `flags`, ascending.
inline std::vector<int> SegmentIdsWith(std::uint32_t flags)
{
    std::array<std::uint8_t, kLastSegmentId - kFirstSegmentId + 1> ids{};
    const int count = GetSegmentIdsLocked(LiveModel(), flags, ids);
    return {ids.begin(), ids.begin() + count};
}

// Ids of the segment's modules with a bit of `include` (0: any) and none of `exclude`, ascending.
inline std::vector<int> ModuleIdsWith(int segment, std::uint32_t include, std::uint32_t exclude)
{
    std::array<std::uint8_t, kModuleSlotCount> ids{};
    const int count = GetModuleIdsLocked(LiveModel(), segment, include, exclude, ids);
    return {ids.begin(), ids.begin() + count};
}
