// commandcodec.h — the bit layouts of the command families: what a panel's settings make of a record and what a record gives back, without widgets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "database/codecs/commandrecord.h"

// ---- Dynamic groups: the target module joins a group, leaves it, or leaves every group.
struct DynamicGroupSettings {
    int action = 0;   // 0 join, 1 leave, 2 leave all; -1 none chosen
    int group = 0;    // the typed number; its low eight bits are sent
    friend bool operator==(const DynamicGroupSettings&, const DynamicGroupSettings&) = default;
};
CommandRecord EncodeDynamicGroup(const DynamicGroupSettings& settings);
// Nothing for a parameter 1 that names no action.
std::optional<DynamicGroupSettings> DecodeDynamicGroup(const CommandRecord& record);

// ---- Thresholds: one of four modes on one threshold, with a raw value 0-1023.
inline constexpr int kThresholdValueMax = 1023;   // also what an empty value field sends
struct ThresholdSettings {
    int mode = 0;        // 0-3
    int reg = 0;         // register 0-3; register layout only
    int threshold = 0;   // 0-3 in the register layout, 0-4 in the single-register layout
    int value = kThresholdValueMax;
    friend bool operator==(const ThresholdSettings&, const ThresholdSettings&) = default;
};
CommandRecord EncodeThreshold(const ThresholdSettings& settings, bool registerLayout);
ThresholdSettings DecodeThreshold(const CommandRecord& record, bool registerLayout);

// ---- Counting: a variable counted up or down by an amount, or set (the second mode).
inline constexpr int kCountingAmountMax = 4000;
inline constexpr int kCountingSetAmount = 4090;   // the second mode's amount; no typed number reaches it
inline constexpr int kSingleCountingVariable = 5; // the one variable of the single-variable layout
struct CountingSettings {
    bool setMode = false;   // the second mode
    int variable = 0;       // 0-11 in the variable layout
    int amount = 0;         // the typed signed amount; first mode only
    friend bool operator==(const CountingSettings&, const CountingSettings&) = default;
};
CommandRecord EncodeCounting(const CountingSettings& settings, bool variableLayout);
CountingSettings DecodeCounting(const CommandRecord& record, bool variableLayout);

// ---- Key table of pseudo-module 2: the typed table number, nothing typed counting as -1.
CommandRecord EncodeKeyTableCommand(std::optional<int> typedNumber);
int DecodeKeyTableNumber(const CommandRecord& record);

// ---- Raw programming bytes: groups of hexadecimal digits, anything else separating them.
inline constexpr std::size_t kRawCommandBytesMax = 15;
struct RawCommandBytes {
    std::array<std::uint8_t, kRawCommandBytesMax> bytes{};
    int count = 0;   // bytes taken, at most kRawCommandBytesMax
};
int CountHexGroups(std::string_view text);
// Each group's low eight bits, the first 15 groups only.
RawCommandBytes ParseRawCommandBytes(std::string_view text);
// 3, 7 and 15 bytes fill an 8-, 12- and 20-byte telegram; nothing else is sent.
bool IsSendableRawByteCount(int count);

// ---- Percentages a dimmer can take: 0-100 typed, snapped to the target's 50 or 200 steps.
double SnapPercentToSteps(double typed, bool fiftySteps);
