// sessionstate.h — the values of a bus session's state word.
#pragma once

#include <cstdint>

// Most values are compared for equality; Stop and SearchSegmentModules are tested as bits,
// because a lost link ends as ConnectionLost and Stop together.
namespace SessionState {
inline constexpr std::uint32_t kStart = 1;
inline constexpr std::uint32_t kConnect = 2;
inline constexpr std::uint32_t kSegmentBroadcast = 4;
inline constexpr std::uint32_t kModuleBroadcast = 8;
inline constexpr std::uint32_t kModuleRead = 16;
inline constexpr std::uint32_t kClearQueues = 32;
inline constexpr std::uint32_t kOnline = 64;
inline constexpr std::uint32_t kConnectionLost = 128;
inline constexpr std::uint32_t kStop = 256;
inline constexpr std::uint32_t kStopped = 512;
inline constexpr std::uint32_t kSearchSegmentModules = 0x400;
// The states of a session whose line is up.
inline constexpr std::uint32_t kConnectedStates = kConnect | kSegmentBroadcast | kModuleBroadcast | kModuleRead |
                                                   kClearQueues | kOnline | kSearchSegmentModules;
}  // namespace SessionState
