// dalicodec.cpp — the DALI command's address byte and data byte, both ways.
#include "database/codecs/dalicodec.h"

#include <algorithm>
#include <cmath>

#include "protocol/commandcodes.h"

namespace {

namespace DaliBytes = DaliCode;
namespace DaliKind = DaliAddressKind;
namespace DaliGroupOf = DaliGroup;

constexpr int kDaliShortAddresses = 64;
constexpr int kDaliGroupAddresses = 16;
constexpr double kDaliLevelPerPercent = 2.55;
// A DALI device takes level 255 as "mask": no change. The brightest level it can be sent is 254.
constexpr int kDaliHighestLevel = 254;
constexpr int kPlainCommandLast = 8;            // data bytes 1-8: up, down, ... on and step up
constexpr int kStoreFirstCommand = 1;           // store commands 1-6: data bytes 0x2A-0x2F
constexpr int kStoreSceneCommand = 7;
constexpr int kSceneCommand = 2;
constexpr int kTerminateCommand = 3;
constexpr int kMaskCommand = 10;

std::uint8_t DaliByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The number sits above bit 0, which stays clear for the selector that EncodeDali adds. Numbers
// are typed from 1 but sent from 0: short address 5 gives (5 - 1) * 2 = 8.
std::uint8_t AddressByte(const DaliSettings& s)
{
    switch (s.addressKind) {
    case DaliKind::kShort: return DaliByte((s.address - 1) * 2);
    case DaliKind::kGroup: return DaliByte(DaliBytes::kGroupAddress + (((s.address - 1) * 2) & DaliBytes::kGroupNumberBits));
    default: return DaliBytes::kBroadcast;
    }
}

// These two commands send a level as their data byte, so EncodeDali leaves the selector bit clear
// for them and sets it for the other addressed commands.
bool IsDirectLevel(const DaliSettings& s)
{
    return s.group == DaliGroupOf::kLevel && (s.command == 0 || s.command == kMaskCommand);
}

std::uint8_t DataByte(const DaliSettings& s)
{
    switch (s.group) {
    case DaliGroupOf::kLevel:
        // A kept level byte takes precedence over the percentage. Without one the product is
        // truncated, not rounded: 50 % gives 127.
        if (s.command == 0)
            return DaliByte(s.levelByte >= 0 ? s.levelByte : static_cast<int>(s.level * kDaliLevelPerPercent));
        // Plain commands are numbered one above their data byte, because command 0 is the direct
        // level: command 6 sends 5.
        return s.command == kMaskCommand ? DaliBytes::kMask : DaliByte(s.command - 1);
    case DaliGroupOf::kScenes:
        return s.command == kSceneCommand ? DaliByte(DaliBytes::kGoToScene + s.scene) : DaliByte(DaliBytes::kReset + s.command);
    default:
        // The scene number is added to the base of its range, whereas commands 1-6 count up from
        // kStoreFirst: command 3 sends 0x2C.
        if (s.command == kStoreSceneCommand)
            return DaliByte(DaliBytes::kStoreScene + s.scene);
        return s.command == 0 ? DaliByte(s.value) : DaliByte(DaliBytes::kStoreFirst + s.command - kStoreFirstCommand);
    }
}

void SetCommand(DaliSettings& s, int group, int command)
{
    s.group = group;
    s.command = command;
}

// The command a data byte with the selector bit set names; false for none.
bool MatchCommand(std::uint8_t data, DaliSettings& s)
{
    // This is the inverse of DataByte for frames with the selector bit set. A byte outside these
    // ranges leaves group and command untouched and returns false, which DecodeDali turns into a
    // raw frame.
    if (data <= kPlainCommandLast)
        SetCommand(s, DaliGroupOf::kLevel, data + 1);
    else if (data == DaliBytes::kMask)
        SetCommand(s, DaliGroupOf::kLevel, kMaskCommand);
    else if (data == DaliBytes::kReset || data == DaliBytes::kReset + 1)
        SetCommand(s, DaliGroupOf::kScenes, data - DaliBytes::kReset);
    else if (data >= DaliBytes::kGoToScene && data <= DaliBytes::kGoToScene + DaliBytes::kSceneBits)
        SetCommand(s, DaliGroupOf::kScenes, kSceneCommand);
    else if (data >= DaliBytes::kStoreFirst && data < DaliBytes::kStoreFirst + 6)
        SetCommand(s, DaliGroupOf::kStore, data - DaliBytes::kStoreFirst + kStoreFirstCommand);
    else if (data >= DaliBytes::kStoreScene && data <= DaliBytes::kStoreScene + DaliBytes::kSceneBits)
        SetCommand(s, DaliGroupOf::kStore, kStoreSceneCommand);
    else
        return false;
    if (s.command == kSceneCommand || s.command == kStoreSceneCommand)
        s.scene = data & DaliBytes::kSceneBits;
    return true;
}

}  // namespace

// Rounds to the nearest byte, where DataByte truncates a percentage: 33.2 % is 84.66 and gives 85
// here. Input is clamped first, and 100 %, which would be 255, is capped at 254.
int NearestDaliLevelByte(double percent)
{
    return std::min(static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0) * kDaliLevelPerPercent)), kDaliHighestLevel);
}

double DaliLevelPercent(int levelByte)
{
    return levelByte / kDaliLevelPerPercent;
}

// Broadcast passes with whatever number is in the address field, while an unknown address kind
// fails.
bool DaliAddressValid(int addressKind, int address)
{
    switch (addressKind) {
    case DaliKind::kShort: return address >= 1 && address <= kDaliShortAddresses;
    case DaliKind::kGroup: return address >= 1 && address <= kDaliGroupAddresses;
    default: return addressKind == DaliKind::kBroadcast;
    }
}

std::optional<CommandRecord> EncodeDali(const DaliSettings& s)
{
    // Raw frames, terminate and setting the data transfer register carry no gear or group address,
    // so they are built before the address check and succeed even when the address field is out of
    // range.
    if (s.group == DaliGroupOf::kRaw)
        return CommandRecord{Command::kDaliFrame, DaliByte(s.raw1), DaliByte(s.raw2)};
    if (s.group == DaliGroupOf::kScenes && s.command == kTerminateCommand)
        return CommandRecord{Command::kDaliFrame, DaliBytes::kTerminate, 0};
    if (s.group == DaliGroupOf::kStore && s.command == 0)
        return CommandRecord{Command::kDaliFrame, DaliBytes::kSetDtr, DaliByte(s.value)};
    if (!DaliAddressValid(s.addressKind, s.address))
        return std::nullopt;
    const std::uint8_t selector = IsDirectLevel(s) ? 0 : DaliBytes::kSelectorBit;
    return CommandRecord{Command::kDaliFrame, DaliByte(AddressByte(s) | selector), DataByte(s)};
}

DaliSettings DecodeDali(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    DaliSettings s;
    // Broadcast has to be tested before group, since its address byte has the group bit set as
    // well and would otherwise decode as a group.
    if ((p1 & DaliBytes::kBroadcast) == DaliBytes::kBroadcast) {
        s.addressKind = DaliKind::kBroadcast;
    } else if ((p1 & DaliBytes::kGroupAddress) != 0) {
        s.addressKind = DaliKind::kGroup;
        s.address = ((p1 >> 1) & 0x0F) + 1;
    } else {
        // The shift drops the selector bit, so 0x08 and 0x09 both give short address 5.
        s.address = ((p1 >> 1) & 0x3F) + 1;
    }
    s.raw1 = p1;
    s.raw2 = p2;
    // Terminate and the register load are recognised by their whole first byte, ahead of the
    // selector test that would treat them as addressed frames. The address fields keep what the
    // bits gave; EncodeDali ignores them for these two.
    if (p1 == DaliBytes::kTerminate && p2 == 0) {
        SetCommand(s, DaliGroupOf::kScenes, kTerminateCommand);
    } else if (p1 == DaliBytes::kSetDtr) {
        SetCommand(s, DaliGroupOf::kStore, 0);
        s.value = p2;
    } else if ((p1 & DaliBytes::kSelectorBit) == 0) {
        SetCommand(s, DaliGroupOf::kLevel, 0);
        s.level = DaliLevelPercent(p2);
        // Keeps the round trip exact: byte 127 is shown as 49.80 %, and 49.80 * 2.55 = 126.99
        // would truncate to 126.
        s.levelByte = p2;
    } else if (!MatchCommand(p2, s)) {
        SetCommand(s, DaliGroupOf::kRaw, 0);
    }
    // The raw bytes were filled in provisionally. Clearing them for recognised commands keeps
    // leftovers from making otherwise equal settings compare as different.
    if (s.group != DaliGroupOf::kRaw)
        s.raw1 = s.raw2 = 0;
    return s;
}
