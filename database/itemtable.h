// itemtable.h — the fixed table of the 419 request codes that number a module's parameter items.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// {command, sub-command, parameter 1, parameter 2}; 0xFF means "any".
struct ItemCode {
    std::uint8_t command = 0xFF;
    std::uint8_t subCommand = 0xFF;
    std::uint8_t param1 = 0xFF;
    std::uint8_t param2 = 0xFF;

    // The four bytes in file order read as one little-endian number.
    constexpr std::uint32_t AsWord() const
    {
        return static_cast<std::uint32_t>(command) | static_cast<std::uint32_t>(subCommand) << 8 |
               static_cast<std::uint32_t>(param1) << 16 | static_cast<std::uint32_t>(param2) << 24;
    }
    friend constexpr bool operator==(const ItemCode&, const ItemCode&) = default;
};

// The "any" byte of an item code, and the same byte as the request queue's "any" (-1).
inline constexpr std::uint8_t kAnyCodeByte = 0xFF;
constexpr int AnyAsMinusOne(std::uint8_t value)
{
    return value == kAnyCodeByte ? -1 : value;
}

inline constexpr int kItemCount = 419;

// Item numbers other code refers to by name.
namespace Item {
inline constexpr int kIdentity = 0;
inline constexpr int kConfigWord = 1;
inline constexpr int kPort = 2;
inline constexpr int kIPort = 3;
inline constexpr int kPPort = 4;
inline constexpr int kOutputsOld = 5;       // the outputs of firmware before item 49
inline constexpr int kVariableFirst = 6;
inline constexpr int kRegulatorFirst = 13;
inline constexpr int kThresholdLimitFirst = 23;   // four registers' limits, then their values
inline constexpr int kThresholdValueFirst = 27;
inline constexpr int kLampFirst = 32;
inline constexpr int kSums = 36;
inline constexpr int kCouplerSettings = 37;
inline constexpr int kCouplerInfo = 38;
inline constexpr int kTimer = 39;
inline constexpr int kOutputs = 49;
inline constexpr int kReceivers = 53;
inline constexpr int kOemFirst = 312;
inline constexpr int kStatus = 417;
inline constexpr int kDiagnosis = 418;
inline constexpr int kSettingsRecord = 219;
inline constexpr int kNameFirst = 220;      // two items of 10 characters
inline constexpr int kCommentFirst = 222;   // three items of 12 characters
inline constexpr int kStampLast = 225;
inline constexpr int kStampPrevious = 226;
inline constexpr int kCommentStoreFirst = 227;
inline constexpr int kLightSceneFirst = 316;
inline constexpr int kSceneMask = 416;
// Ranges the read cascades walk.
inline constexpr int kTPortFirst = 17;
inline constexpr int kTPortLast = 22;
inline constexpr int kTransponderFirst = 40;
inline constexpr int kTransponderEnable = 48;
inline constexpr int kKeyMaskFirst = 57;
inline constexpr int kKeyMaskSecond = 58;
inline constexpr int kKeyFirst = 59;
inline constexpr int kKeyLast = 218;
inline constexpr int kCommentStoreLast = 311;
inline constexpr int kLightSceneLast = 415;
}  // namespace Item

extern const std::array<ItemCode, kItemCount> ItemTable;

// The first item whose code equals this one, -1 when the table holds none.
int FindItemIndex(ItemCode code);
