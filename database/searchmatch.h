// searchmatch.h — what the module search executors share: option bits, text matching, comparisons, hit values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/searchpreset.h"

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
inline constexpr std::uint32_t kElementAreas = 0xFFF8;   // every area whose element comments kind 0 reads
inline constexpr std::uint32_t kCaseSensitive = 0x10000;
inline constexpr std::uint32_t kWholeWord = 0x20000;
inline constexpr std::uint32_t kLess = 0x100000;
inline constexpr std::uint32_t kGreater = 0x200000;
inline constexpr std::uint32_t kLessOrEqual = 0x400000;
inline constexpr std::uint32_t kGreaterOrEqual = 0x800000;
inline constexpr std::uint32_t kComparisons = 0xF00000;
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

// The criterion's text in the 8-bit code page, lower-cased unless the search is case-sensitive.
std::string PrepareSearchPattern(const SearchCriteria& criteria);

// Looks for the prepared pattern in a UTF-8 text (at most 99 characters of it, in the code
// page, lower-cased unless case-sensitive); with the whole-word bit the first occurrence must
// stand alone between blanks or the text's ends.
bool MatchSearchText(std::uint32_t flags, std::string_view pattern, std::string_view utf8);
// The same for a text already in the code page.
bool MatchCodePageText(std::uint32_t flags, std::string_view pattern, std::string_view text);

// A value passes when any set comparison bit holds for (value, wanted); without one it must equal.
bool PassesComparison(std::uint32_t flags, std::int64_t value, std::int64_t wanted);

// Kind 7: the first 12 hex digits of the criterion's text, upper-cased.
std::string SerialSearchPattern(const SearchCriteria& criteria);
// Kind 7 over a serial text of ten hex digits: with comparison bits strncmp over the length of
// the text as entered, else the pattern must occur.
bool MatchSerialText(const SearchCriteria& criteria, const std::string& serialText);
// Kind 8 over a firmware date: by calendar time when the criterion has one, else by the hex
// number of its text (an empty or non-hex text matches nothing).
bool MatchFirmwareDate(const SearchCriteria& criteria, std::int32_t firmwareDate);

// Segment, module, view kind and sub-index, from the least significant byte.
constexpr std::uint32_t SearchHitValue(int segment, int module, int viewKind, int subIndex)
{
    return (static_cast<std::uint32_t>(segment) & 0xFF) | (static_cast<std::uint32_t>(module) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(viewKind) & 0xFF) << 16 | (static_cast<std::uint32_t>(subIndex) & 0xFF) << 24;
}
