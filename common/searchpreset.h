// searchpreset.h — the module search criterion and the saved search; their bytes are a file format.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// One search criterion: 152 bytes, little-endian, zero-filled before it is built.
struct SearchCriteria {
    std::int32_t kind = 0;            // search kind 0..15
    std::int32_t elementType = 0;     // kinds 2 and 3: element type, -1 any
    char text[104] = {};              // at most 99 characters and a NUL; kinds 0, 6, 7, 8
    std::int32_t targetSegment = 0;   // kinds 2, 3, 4, 14; -1 any
    std::int32_t targetModule = 0;    // kinds 2, 3, 14: module, -1 any; kind 4: group, 255 any
    std::int32_t keyTable = 0;        // kind 1: -1 all, 0..3 A..D, 7 P1, 8 P2
    std::int32_t value = 0;           // the kind's value, -1 any
    std::int64_t time = 0;            // kinds 6 and 8: local calendar time in seconds, 0 none
    std::uint32_t flags = 0;          // area, text-match and comparison bits
    std::int32_t filterSegment = 0;   // -1 all segments
    std::int32_t filterModule = 0;    // -1 all modules
    std::int32_t resultPage = 0;      // 0 or 1
};

// A named search as the settings file keeps it: 248 bytes.
struct SearchPreset {
    char name[96] = {};               // at most 95 characters and a NUL
    SearchCriteria criteria;
};

static_assert(std::endian::native == std::endian::little, "presets are stored as they lie in memory");
static_assert(sizeof(SearchCriteria) == 152);
static_assert(offsetof(SearchCriteria, text) == 8);
static_assert(offsetof(SearchCriteria, targetSegment) == 112);
static_assert(offsetof(SearchCriteria, time) == 128);
static_assert(offsetof(SearchCriteria, flags) == 136);
static_assert(offsetof(SearchCriteria, resultPage) == 148);
static_assert(sizeof(SearchPreset) == 248);
static_assert(offsetof(SearchPreset, criteria) == 96);

inline constexpr int kSearchKindCount = 16;
inline constexpr std::size_t kSearchPresetBytes = sizeof(SearchPreset);

std::array<std::uint8_t, kSearchPresetBytes> SearchPresetBytes(const SearchPreset& preset);

// Up to 248 bytes over a zeroed record; nullopt unless the kind is 0..15 and the name
// and the text end with a NUL inside their fields, so no reader runs past them.
std::optional<SearchPreset> SearchPresetFromBytes(std::span<const std::uint8_t> bytes);
