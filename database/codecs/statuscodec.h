// statuscodec.h — the bit layouts of the beep command, the status commands and the status messages, without widgets.
#pragma once

#include <cstdint>

#include "database/codecs/commandrecord.h"

struct ModuleIdentity;

// ---- Beeps: a sound with a number of beeps, a volume percentage, or the form without a value.
namespace BeepMode {
inline constexpr int kSound = 0;
inline constexpr int kPercent = 1;   // new beep firmware only
inline constexpr int kPlain = 2;     // new beep firmware only
}  // namespace BeepMode
bool HasNewBeeps(const ModuleIdentity& target);
int BeepSoundCount(bool newBeeps);
// A typed number as the field keeps it; empty is passed as -1.
int LimitBeepNumber(int typed, bool newBeeps);
int LimitBeepPercent(int typed);
struct BeepSettings {
    int mode = BeepMode::kSound;
    int sound = 0;
    int number = 1;      // sound mode
    int percent = 100;   // percentage mode
    friend bool operator==(const BeepSettings&, const BeepSettings&) = default;
};
// The number and the percentage go within their ranges first.
CommandRecord EncodeBeep(const BeepSettings& settings, bool newBeeps);
// A decoded number or percentage is kept as it is; forms the target lacks give the defaults.
BeepSettings DecodeBeep(const CommandRecord& record, bool newBeeps);

// ---- Status commands: one group of elements and a mask of its members.
namespace StatusKind {
inline constexpr int kSensors = 0;
inline constexpr int kThresholds = 1;      // register 1 on register targets, the single register else
inline constexpr int kLastRegister = 4;
inline constexpr int kRelays = 5;
inline constexpr int kOutputs = 6;
inline constexpr int kRegulators = 7;
inline constexpr int kSums = 8;
inline constexpr int kCount = 9;
}  // namespace StatusKind
bool StatusKindOffered(int kind, const ModuleIdentity& target);
int StatusKindText(int kind, const ModuleIdentity& target);
int StatusElementCount(int kind, const ModuleIdentity& target);
// Nothing (FF FF FF) for no kind.
CommandRecord EncodeStatusCommand(int kind, std::uint8_t mask, bool registerTarget);
// The kind of parameter 1 (-1 for none) and the members' mask.
struct StatusCommandSettings {
    int kind = -1;
    std::uint8_t mask = 0;
    friend bool operator==(const StatusCommandSettings&, const StatusCommandSettings&) = default;
};
StatusCommandSettings DecodeStatusCommand(const CommandRecord& record, bool registerTarget);

// ---- Status messages: which outputs, relays, sensors or sums report.
namespace StatusMessageKind {
inline constexpr int kOutputs = 0;
inline constexpr int kSums = 1;      // regular target from kFirstWithStatusSums
inline constexpr int kInputs = 2;    // regular target from kFirstWithStatusInputs
inline constexpr int kCount = 3;
}  // namespace StatusMessageKind
bool StatusMessageKindOffered(int kind, const ModuleIdentity& target);
struct StatusMessageSettings {
    int kind = StatusMessageKind::kOutputs;
    std::uint8_t mask = 0;   // outputs 1-4 (kind 0), sums, or the two inputs
    bool relays = false;     // kind 0
    bool sensors = false;    // kind 0
    friend bool operator==(const StatusMessageSettings&, const StatusMessageSettings&) = default;
};
CommandRecord EncodeStatusMessage(const StatusMessageSettings& settings);
// Nothing for a parameter 1 no kind has.
bool DecodeStatusMessage(const CommandRecord& record, StatusMessageSettings& settings);
