// ledcodec.h — the bit layouts of the panel LED commands (six modes) and of the LED level command, without widgets.
#pragma once

#include <array>
#include <cstdint>

#include "database/codecs/commandrecord.h"

struct ModuleIdentity;

inline constexpr int kLedModeCount = 6;
inline constexpr int kLedGroupSize = 12;
inline constexpr int kLedTransitionSources = 6;

namespace LedMode {
inline constexpr int kSwitch = 0;       // one LED to one state
inline constexpr int kTransition = 1;   // a group of LEDs from one state to another
inline constexpr int kAllOff = 2;
inline constexpr int kPanel = 3;
inline constexpr int kBlinkSource = 4;
inline constexpr int kTimed = 5;        // an LED shows a value for a time
}  // namespace LedMode

// What the target offers: the form of the all-off command and the timed mode.
struct LedTarget {
    bool newAllOff = false;   // regular target from kFirstWithNewAllOff
    bool timedMode = false;   // regular target from kFirstWithTPortSettings
};
LedTarget LedTargetOf(const ModuleIdentity& target);

struct LedCommandSettings {
    int mode = LedMode::kSwitch;
    int state = 0;             // switch: 0-3
    int led = 1;               // switch: the LED number value
    int source = 0;            // transition: the "from" value 0-5
    int transition = 0;        // transition: the "to" value (high nibble of parameter 1)
    std::uint16_t leds = 0;    // transition: bit n - 1 for LED n
    int allOffItem = 0;        // all off: 0-2
    int panelValue = 0;        // panel: 0, 15, 82 or 95
    int kind = 0;              // blink source: 0, 16 or 32
    int number = 1;            // blink source: 1-6 when the kind is not 0
    int value = 16;            // timed: the value of the value choice
    bool check1 = false;
    bool check2 = false;
    int tenths = 100;          // timed: the time in tenths of a second, 0-255
    friend bool operator==(const LedCommandSettings&, const LedCommandSettings&) = default;
};

// The "to" values a transition source offers, in list order; 0xFF ends a shorter list.
std::array<int, 3> LedTransitionTargets(int source);
int LedTransitionSourceOf(int transition);   // -1 for the unused value 15

// The time code of a timed LED command: tenths up to 1.5 s, half seconds from 2.0 s.
int LedTimeCode(int tenths);
int LedTimeTenths(int timeCode);

CommandRecord EncodeLedCommand(const LedCommandSettings& settings, const LedTarget& target);
// The defaults of mode 0 for records no mode takes (or a mode the target does not offer).
LedCommandSettings DecodeLedCommand(const CommandRecord& record, const LedTarget& target);

// ---- LED level: a level for up to five LED groups (flag bits), from the percentage list.
inline constexpr int kLedLevelSteps = 11;   // 0 % to 100 % in steps of 10
inline constexpr int kLedLevelFlags = 5;
int LedLevelValue(int step);
int LedLevelStep(int value);   // -1 for values no step has
struct LedLevelSettings {
    int step = 0;
    int flags = 0;
    friend bool operator==(const LedLevelSettings&, const LedLevelSettings&) = default;
};
CommandRecord EncodeLedLevel(const LedLevelSettings& settings);
LedLevelSettings DecodeLedLevel(const CommandRecord& record);
