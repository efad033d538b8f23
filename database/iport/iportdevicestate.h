// iportdevicestate.h — the state bits of a device on a module's I-Port.
#pragma once

#include <cstdint>

namespace DeviceState {
inline constexpr std::uint32_t kEdited = 0x2;
inline constexpr std::uint32_t kPresent = 0x4;
inline constexpr std::uint32_t kUnreachable = 0x8;
inline constexpr std::uint32_t kReadRunning = 0x10;
inline constexpr std::uint32_t kWriteRunning = 0x20;
inline constexpr std::uint32_t kFailed = 0x40;
inline constexpr std::uint32_t kRejected = 0x80;
inline constexpr std::uint32_t kToRead = 0x100;
inline constexpr std::uint32_t kEditMark = 0x200;
inline constexpr std::uint32_t kReadComplete = 0x400;
inline constexpr std::uint32_t kToWrite = 0x800;
inline constexpr std::uint32_t kWriteComplete = 0x1000;
inline constexpr std::uint32_t kNotifyAfterTransfer = 0x2000;
inline constexpr std::uint32_t kUnknownType = 0x10000;
inline constexpr std::uint32_t kDone = 0x20000;
inline constexpr std::uint32_t kDiffersFromDevice = 0x40000;
inline constexpr std::uint32_t kRereadAfterError = 0x80000;
inline constexpr std::uint32_t kWaitingForDevice = 0x100000;
inline constexpr std::uint32_t kAnswerSeen = 0x200000;
// Any of the low 24 bits: the slot's device is in use.
inline constexpr std::uint32_t kInUse = 0xFFFFFF;
}  // namespace DeviceState
