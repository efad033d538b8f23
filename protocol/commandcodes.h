// commandcodes.h — the bus commands (telegram byte 5) and the codes that follow them, each named once.
#pragma once

#include <cstdint>

// The command byte of a telegram.
namespace Command {
inline constexpr std::uint8_t kLightScene = 0x10;        // light-scene tables of a module
inline constexpr std::uint8_t kTunnel = 0x20;            // messages to and from the DALI gateway device
inline constexpr std::uint8_t kDaliFrame = 0x21;         // one DALI forward frame on a module's DALI line
inline constexpr std::uint8_t kDateTime = 0x22;          // the bus date and time
inline constexpr std::uint8_t kMeasuredValue = 0x28;     // measured values of a module
inline constexpr std::uint8_t kCountUp = 0x29;           // counts a variable up by an amount
inline constexpr std::uint8_t kCountDown = 0x2A;         // counts a variable down, or sets it
inline constexpr std::uint8_t kSetThreshold = 0x2B;      // sets a threshold
inline constexpr std::uint8_t kSetThresholdLater = 0x2C; // the threshold modes 2 and 3
inline constexpr std::uint8_t kDynamicGroup = 0x64;      // a module joins or leaves a group
inline constexpr std::uint8_t kSelectKeyTable = 0x6D;    // switches a module's key table
inline constexpr std::uint8_t kVariableValue = 0x40;     // first of the variable commands 0x40..0x4B
// The last broadcast value; to one module it asks for a gateway coupler's bytes.
inline constexpr std::uint8_t kCouplerBytes = 0x57;
inline constexpr std::uint8_t kStatusControl = 0x6E;     // status control, and the I-Port device answers
inline constexpr std::uint8_t kSegmentBroadcast = 0x70;  // the segment broadcast and the couplers' answers
// Parameter read and write by sub-code; also the identity and serial requests.
inline constexpr std::uint8_t kParameter = 0x78;
inline constexpr std::uint8_t kKeyTable = 0x7A;          // key tables of a module
inline constexpr std::uint8_t kDeviceBlock = 0x7C;       // I-Port device block transfer
inline constexpr std::uint8_t kText = 0x7E;              // module texts and change stamps
inline constexpr std::uint8_t kPasswordLogin = 0x7F;     // programming mode with password, and setting the password
inline constexpr std::uint8_t kInterface = 0xFE;         // the coupler interface's query and report
}  // namespace Command

// Byte 6 of a dynamic-group command; byte 7 names the group.
namespace DynamicGroupCode {
inline constexpr std::uint8_t kJoin = 0xFB;
inline constexpr std::uint8_t kLeave = 0xFE;
inline constexpr std::uint8_t kLeaveAll = 0xFD;   // byte 7 is 0
}  // namespace DynamicGroupCode

// Byte 6 of a key-table command; byte 7 is the key table's number - 1.
namespace SelectKeyTableCode {
inline constexpr std::uint8_t kTable = 0xF7;
}  // namespace SelectKeyTableCode

// Byte 6 of a parameter command; its answer carries the sub-code minus 0x80.
namespace ParameterCode {
inline constexpr std::uint8_t kIdentity = 0xFF;             // identity request; the answer carries serial and identity
inline constexpr std::uint8_t kTransponder = 0xE9;          // transponder codes; parameter 1 names the code pair
inline constexpr std::uint8_t kIdentityWithoutId = 0xFE;    // identity request to modules still without a bus id
inline constexpr std::uint8_t kIdentityAnswer = 0x7F;       // the identity answer
inline constexpr std::uint8_t kIdentityWithoutFirmware = 0xFD;  // an identity answer that carries no firmware date
}  // namespace ParameterCode

// Byte 6 of a status-control command or answer.
namespace StatusCode {
inline constexpr std::uint8_t kFirstSilent = 0xF9;  // from here on a missing answer is no error
// The I-Port answers of a module.
inline constexpr std::uint8_t kDeviceList = 0x78;
inline constexpr std::uint8_t kStatusBytes = 0x7A;
inline constexpr std::uint8_t kChannelSet = 0x7B;
inline constexpr std::uint8_t kDiagnosis = 0x7C;
inline constexpr std::uint8_t kClock = 0x7D;
inline constexpr std::uint8_t kStates = 0x7E;
inline constexpr std::uint8_t kStatistics = 0x7F;
inline constexpr std::uint8_t kStatisticsOld = 0xFD;  // the statistics answer of older firmware
}  // namespace StatusCode

// Byte 6 of a counter answer (command 0x12).
namespace CounterCode {
inline constexpr std::uint8_t kStatistics = 0x7D;  // the statistics counters; byte 7 names the run
}  // namespace CounterCode

// Byte 6 of a light-scene command: the table, or this code for the mask of used scenes.
namespace LightSceneCode {
inline constexpr std::uint8_t kSceneMask = 0x90;
}  // namespace LightSceneCode

// Bytes 6 and 7 of a text command.
namespace TextCode {
inline constexpr std::uint8_t kModuleText = 0xFF;   // byte 6: a module text block, byte 7 names it
inline constexpr std::uint8_t kChangeStamp = 6;     // byte 7: the block of the change stamp
}  // namespace TextCode

// Byte 6 of a device-block command.
namespace DeviceBlockCode {
inline constexpr std::uint8_t kDeleteDevice = 3;  // byte 12 names the device type
}  // namespace DeviceBlockCode

// Command bytes of the actuator commands a command slot holds (record byte 0).
namespace ActuatorCommand {
inline constexpr std::uint8_t kOutputs = 0x01;         // several outputs, relay sets and motor outputs
inline constexpr std::uint8_t kOutputA3 = 0x03;
inline constexpr std::uint8_t kOutputA1 = 0x04;
inline constexpr std::uint8_t kOutputA2 = 0x05;
inline constexpr std::uint8_t kLightScene = 0x10;
inline constexpr std::uint8_t kRelayStates = 0x13;
inline constexpr std::uint8_t kRelayTimer = 0x14;
inline constexpr std::uint8_t kShutterGroup = 0x1A;
inline constexpr std::uint8_t kRegulator = 0x1E;
inline constexpr std::uint8_t kOutputA4 = 0x23;
inline constexpr std::uint8_t kShutterExtended = 0x24;
}  // namespace ActuatorCommand
