// monitoroptions.h — the bits of the bus monitor's options word, which the settings file keeps.
#pragma once

#include <cstdint>

// Bits of the monitor's options word (the setting BusMonitorFilterFlags).
namespace MonitorOption {
inline constexpr std::uint32_t kOther = 0x0001;          // category 0 as normal lines
inline constexpr std::uint32_t kStatus = 0x0002;         // Status telegrams but command 105
inline constexpr std::uint32_t kValues = 0x0004;
inline constexpr std::uint32_t kModuleNames = 0x0008;    // the wide address column
inline constexpr std::uint32_t kAcks = 0x0010;           // ACKs between two modules
inline constexpr std::uint32_t kPings = 0x0020;          // ACKs of a module to itself
inline constexpr std::uint32_t kHex = 0x0040;
inline constexpr std::uint32_t kCommands = 0x0080;
inline constexpr std::uint32_t kDate = 0x0100;
inline constexpr std::uint32_t kAlternate = 0x0200;      // background flips after a gap over 1 s
inline constexpr std::uint32_t kSumHidden = 0x0400;
inline constexpr std::uint32_t kGarbage = 0x0800;        // stray bytes, only with kHex
inline constexpr std::uint32_t kStatus105 = 0x2000;
inline constexpr std::uint32_t kDefault = kStatus105 | kAlternate | kAcks | kValues | kStatus | kOther;
// Options whose change rebuilds every line; the column options change lines in place.
inline constexpr std::uint32_t kRebuildBits =
    kOther | kStatus | kValues | kAcks | kPings | kCommands | kSumHidden | kGarbage | kStatus105;
inline constexpr std::uint32_t kColumnBits = kModuleNames | kHex | kDate;
}  // namespace MonitorOption
