// searchpreset.h — the module search criterion and the saved search; their bytes are a file format.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The bits of SearchCriteria::flags: search areas, text matching and the comparison.
namespace SearchFlag {
inline constexpr std::uint32_t kRegularNames = 0x1;
inline constexpr std::uint32_t kCouplerNames = 0x2;
inline constexpr std::uint32_t kModuleComment = 0x4;
inline constexpr std::uint32_t kKeys = 0x8;
inline constexpr std::uint32_t kVariables = 0x10;
inline constexpr std::uint32_t kRegulators = 0x20;
inline constexpr std::uint32_t kThresholds = 0x40;
inline constexpr std::uint32_t kOutputs = 0x80;
inline constexpr std::uint32_t kPPort = 0x100;
inline constexpr std::uint32_t kBinarySensors = 0x200;
inline constexpr std::uint32_t kLamps = 0x400;
inline constexpr std::uint32_t kSums = 0x800;
inline constexpr std::uint32_t kLightScenes = 0x1000;
inline constexpr std::uint32_t kTransponder = 0x2000;
inline constexpr std::uint32_t kTimer = 0x4000;
inline constexpr std::uint32_t kTPortKeys = 0x8000;
// Every area whose element comments kind 0 reads.
inline constexpr std::uint32_t kElementAreas = kKeys | kVariables | kRegulators | kThresholds | kOutputs | kPPort |
                                               kBinarySensors | kLamps | kSums | kLightScenes | kTransponder | kTimer |
                                               kTPortKeys;
inline constexpr std::uint32_t kCaseSensitive = 0x10000;
inline constexpr std::uint32_t kWholeWord = 0x20000;
inline constexpr std::uint32_t kLess = 0x100000;
inline constexpr std::uint32_t kGreater = 0x200000;
inline constexpr std::uint32_t kLessOrEqual = 0x400000;
inline constexpr std::uint32_t kGreaterOrEqual = 0x800000;
inline constexpr std::uint32_t kComparisons = kLess | kGreater | kLessOrEqual | kGreaterOrEqual;
}  // namespace SearchFlag

// The search kinds.
namespace SearchKind {
inline constexpr int kText = 0;
inline constexpr int kKey = 1;
inline constexpr int kCommand = 2;
inline constexpr int kReference = 3;
inline constexpr int kGroup = 4;
inline constexpr int kVariableSource = 5;
inline constexpr int kChangeStamp = 6;
inline constexpr int kSerial = 7;
inline constexpr int kFirmware = 8;
inline constexpr int kHardwareType = 9;
inline constexpr int kStepMode = 10;
inline constexpr int kIPortDevice = 11;
inline constexpr int kTPortDevice = 12;
inline constexpr int kDali = 13;
inline constexpr int kStatusReceiver = 14;
inline constexpr int kMissingTarget = 15;
}  // namespace SearchKind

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
