// actuatorcodec.h — the bit layouts of the actuator commands (dimmer outputs, flicker, relative dimming, light scenes, motors and shutters, relays, relay timer, regulators) without widgets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "database/codecs/commandrecord.h"

// ---- Dimmer outputs A1-A4 of the target.
inline constexpr int kDimmerOutputs = 4;
// Code of output 1-4 (A1-A4); 0xFF for any other number.
std::uint8_t OutputCommandCode(int output);
// Output 1-4 of a single-output code; 0 for any other code.
int OutputOfCommandCode(std::uint8_t code);
// A percentage clamped to 0-100 as a level of the target's 50 or 200 steps, truncated.
int DimLevelOfPercent(double percent, bool fiftySteps);
// A level (at most 200 counted) as the percentage it shows.
double PercentOfDimLevel(int level, bool fiftySteps);

// Which outputs a category-1 command names, from the mask of outputs (bit 0 = A1).
enum class OutputSet { Single, Pair, All, Other };
OutputSet OutputSetOfMask(int mask);

inline constexpr int kOutputModeCount = 12;
namespace OutputMode {
inline constexpr int kOff = 0;
inline constexpr int kOn = 1;
inline constexpr int kToggle = 2;
inline constexpr int kLevel = 3;
inline constexpr int kDimStep = 4;
inline constexpr int kStop = 5;
inline constexpr int kRelativeLevel = 6;
inline constexpr int kTimer = 7;
inline constexpr int kScene = 8;
inline constexpr int kColour = 9;
inline constexpr int kLock = 10;
inline constexpr int kInverted = 11;
}  // namespace OutputMode

// Whether the mode can be written for the set; modes 8, 10 and 11 take any set.
bool OutputModeAvailable(int mode, OutputSet set);

struct OutputCommandSettings {
    int mode = OutputMode::kOff;
    int mask = 0;                   // bit 0-3 = A1-A4
    std::uint8_t ramp = 0;          // ramp code of the ramp-time input, 0 when it reads no time
    bool pairHalfSecond = false;    // the pair's half-second ramp
    bool rampEnabled = true;        // all four outputs: the ramp time is sent
    double percent = 0;             // level or colour part; the pair's A1
    double secondPercent = 0;       // the pair's A2
    int typedWhole = 0;             // relative level: the typed whole number
    bool timerHold = false;         // timer: the held form
    int timerChoice = 0;            // timer: the three-way choice, -1 none
    int timerSeconds = 0;           // timer: the typed seconds, 0 when empty
    int sceneChoice = 0;            // scene mode: 0-2, -1 none
};
// Nothing for a mode the set cannot take.
std::optional<CommandRecord> EncodeOutputCommand(const OutputCommandSettings& settings, bool fiftySteps);

struct DecodedOutputCommand {
    int mode = -1;                  // -1: the record matches no mode, the panel keeps its defaults
    int mask = 0;
    bool pairHalfSecond = false;
    int sceneChoice = 0;            // scene mode: 0-2, -1 none
};
DecodedOutputCommand DecodeOutputCommand(const CommandRecord& record, bool fiftySteps);

// Timer seconds as Enter leaves them: 6-180 in steps of 6, above in whole minutes, and anything
// past 30 minutes the longest time of 40 minutes.
int NormaliseOutputTimerSeconds(std::optional<int> typed);
// The timer byte: bits 6-7 the choice + 1, bit 5 minutes, bits 0-4 the count.
std::uint8_t EncodeOutputTimerByte(int seconds, int choice);
int OutputTimerSeconds(std::uint8_t timerByte);
int OutputTimerChoice(std::uint8_t timerByte);   // -1 for none
// Whether parameter 1 of a timer record is the held form.
bool IsHeldOutputTimer(std::uint8_t p1);
// The relative level's typed number is held to 2-100, so the byte never reads as a level.
std::uint8_t RelativeLevelByte(int typedWhole);
int RelativeLevelOfByte(std::uint8_t p1);

// ---- Flicker: one output, a speed, a depth and a count 1-15.
struct FlickerSettings {
    int output = 1;    // 1-4; 0 none
    int speed = 0;     // 0-2
    int depth = 0;     // 0-2 for 25, 50, 100 %; -1 none
    int count = 0;     // 0-15
    friend bool operator==(const FlickerSettings&, const FlickerSettings&) = default;
};
CommandRecord EncodeFlicker(const FlickerSettings& settings);
FlickerSettings DecodeFlicker(const CommandRecord& record);
// A typed count as Enter leaves it: 1-15.
int NormaliseFlickerCountValue(std::optional<int> typed);

// ---- Relative dimming: one output up or down by a percentage in half-percent steps.
struct RelativeDimSettings {
    int output = 1;         // 1-4; 0 none
    int direction = 0;      // 0 or 1; -1 none
    double percent = 0;
    friend bool operator==(const RelativeDimSettings&, const RelativeDimSettings&) = default;
};
CommandRecord EncodeRelativeDim(const RelativeDimSettings& settings);
RelativeDimSettings DecodeRelativeDim(const CommandRecord& record);

// ---- Light scenes: a scene applied to outputs or relays, or the scene number alone.
inline constexpr int kSceneItems = 11;       // scenes 1-10 and the special item
inline constexpr int kSceneModeCount = 3;
inline constexpr int kSceneOutputs = 3;
inline constexpr int kSceneRelays = 8;
struct LightSceneSettings {
    int mode = 0;            // 0-2; -1 none
    bool relays = false;     // the relays form (mode 0)
    int outputs = 0;         // bits 0-2 = outputs 1-3
    int scene = 0;           // item 0-10; -1 none
    bool noRamp = false;     // the ramp check button
    std::uint8_t ramp = 0;
    int relayMask = 0;
    friend bool operator==(const LightSceneSettings&, const LightSceneSettings&) = default;
};
CommandRecord EncodeLightScene(const LightSceneSettings& settings);
LightSceneSettings DecodeLightScene(const CommandRecord& record);

// ---- Motors and shutters.
inline constexpr int kMotorPairs = 4;
inline constexpr int kRelayPairItems = 5;
// Relay pairs k = 1-4 on relays 2k-1, 2k; item 0 leaves the pair alone.
CommandRecord EncodeMotorRelayPairs(const std::array<int, kMotorPairs>& items);
std::array<int, kMotorPairs> DecodeMotorRelayPairs(const CommandRecord& record);

// The motor command forms, by code.
enum class MotorForm { RelayPairs, Outputs, ShutterGroup, Extended, Other };
MotorForm MotorFormOfCommand(const CommandRecord& record);

inline constexpr int kMotorOutputActions = 5;
inline constexpr int kMotorRunAction = 4;
// Action 0-3 on outputs 1 and 2, or 4: output 1 or 2 (runOutput 0, 1) runs for runMs.
// Nothing when the run time has no ramp code, so an unrealisable time is never sent.
std::optional<CommandRecord> EncodeMotorOutputAction(int action, int runOutput, int runMs);
int DecodeMotorOutputAction(const CommandRecord& record);   // 0-3; 0 for other records

inline constexpr int kShutterGroupCount = 7;
// The motor-group values in the order of the list.
inline constexpr std::array<int, kShutterGroupCount> kShutterGroupOrder{1, 2, 3, 5, 6, 7, 4};
inline constexpr int kShutterActions = 8;
inline constexpr int kShutterPositionAction = 5;   // value 0-220, sent halved
inline constexpr int kShutterSlatAction = 6;       // value 0-200
inline constexpr int kShutterRelayAction = 2;      // sent as relay pairs
inline constexpr int kShutterPositionMax = 220;
inline constexpr int kShutterSlatMax = 200;
struct ShutterGroupSettings {
    int group = 1;     // a value of kShutterGroupOrder
    int action = 0;    // 0-7
    int value = 0;     // actions 5 and 6
    friend bool operator==(const ShutterGroupSettings&, const ShutterGroupSettings&) = default;
};
CommandRecord EncodeShutterGroup(const ShutterGroupSettings& settings);
// For the group-command code only; action 0 where no rule holds.
ShutterGroupSettings DecodeShutterGroup(const CommandRecord& record);

inline constexpr int kShutterFunctions = 5;
inline constexpr int kShutterNumbers = 12;
struct ShutterExtendedSettings {
    int motors = 0;      // bits 0-3 = motors 1-4
    int function = 1;    // 1-5
    std::optional<int> fieldA{};
    std::optional<int> fieldB{};
    int number = 1;      // 1-12
    friend bool operator==(const ShutterExtendedSettings&, const ShutterExtendedSettings&) = default;
};
// motorFourOnly: the target drives motor 4 only, whatever is chosen.
CommandRecord EncodeShutterExtended(const ShutterExtendedSettings& settings, bool motorFourOnly);
ShutterExtendedSettings DecodeShutterExtended(const CommandRecord& record);

// ---- Relays 1-8: three states each, or a set switched at once.
inline constexpr int kRelayCount = 8;
inline constexpr int kRelayStates = 4;   // 0 "---" leaves the relay alone
CommandRecord EncodeRelayStates(const std::array<int, kRelayCount>& states);
std::array<int, kRelayCount> DecodeRelayStates(const CommandRecord& record);
CommandRecord EncodeRelayMask(int mask);
bool IsRelayStatesCommand(const CommandRecord& record);
// True for the mask form, whose parameter 2 is the mask.
bool IsRelayMaskCommand(const CommandRecord& record);

// ---- Relay timer: a set of relays switched for a time given as a time code.
CommandRecord EncodeRelayTimer(std::int64_t ms, int mask);
// The time of a step button: 1 "<", 2 ">", 3 "><" (the nearer of the nearest code and the next).
std::int64_t StepRelayTimer(std::int64_t ms, int step);

// ---- Regulators: two regulators, ten functions.
inline constexpr int kRegulatorFunctions = 10;
inline constexpr int kRegulatorValueLimit = 0x7FF;   // the 11 bits a value function carries
struct RegulatorValueSource {
    int kind = 0;             // value kind of the regulator's source; -1 none
    bool stepFlag = false;    // the source module's 50-step flag
};
struct RegulatorSettings {
    int regulator = 0;   // 0 or 1
    int function = 0;    // 0-9; -1 none
    double value = 0;    // functions 0-2
    int item = 0;        // functions 3, 4: "1"-"4"; function 7: item 0 or variable 1-12; -1 none
    std::optional<double> percent{};   // function 5; nothing when switched off
};
// Nothing for a value whose raw form does not fit its 11 bits; the record would carry
// another value.
std::optional<CommandRecord> EncodeRegulator(const RegulatorSettings& settings, const RegulatorValueSource& source,
                                             bool fiftySteps);
struct DecodedRegulator {
    int regulator = 0;
    int function = -1;   // -1: no function
    int item = 0;
    std::optional<double> value;     // functions 0-2
    std::optional<double> percent;   // function 5 when switched on
};
DecodedRegulator DecodeRegulator(const CommandRecord& record, const RegulatorValueSource& source, bool fiftySteps);
