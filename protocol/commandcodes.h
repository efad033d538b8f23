// commandcodes.h — the bus commands (telegram byte 5) and the codes that follow them, each named once.
#pragma once

#include <cstdint>

// The command byte of a telegram.
namespace Command {
inline constexpr std::uint8_t kSlotModes = 0x07;         // slot modes; the only command a key sends to the gateway
inline constexpr std::uint8_t kLightScene = 0x10;        // light-scene tables of a module
inline constexpr std::uint8_t kCounter = 0x12;           // 12 FD asks a block of a module's status counters
inline constexpr std::uint8_t kMotorPosition = 0x1A;     // 1A E3 and 1A E7 ask a motor pair's position and times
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
// With the data 00 03 a harmless request any module acknowledges: asks whether it is on the bus.
inline constexpr std::uint8_t kPing = 0x40;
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
// What modules report to group 4, where the monitor finds the view that configures it.
inline constexpr std::uint8_t kThresholdReport = 0x30;   // 0x30..0x3F, four per threshold register
inline constexpr std::uint8_t kThresholdReportLast = 0x3F;
inline constexpr std::uint8_t kVariableValueLast = 0x4B;
inline constexpr std::uint8_t kRegulatorReport = 0x51;   // and 0x52
inline constexpr std::uint8_t kRegulatorReportSecond = 0x52;
inline constexpr std::uint8_t kRegulatorState = 0x66;
inline constexpr std::uint8_t kTransponderCode = 0x67;
inline constexpr std::uint8_t kOutputStatus = 0x68;      // byte 6's high nibble names the output kind
inline constexpr std::uint8_t kKeyReport = 0x69;         // byte 7 names table and key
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

// Byte 6 of a counter answer (Command::kCounter).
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

// Key sending and locks: the commands that press, delay or lock a module's keys and outputs.
namespace KeyAndLockCode {
inline constexpr std::uint8_t kSendKeysOld = 0x07;     // key sending of firmware before kFirstWithNewKeySend
inline constexpr std::uint8_t kSendKeys = 0x17;
inline constexpr std::uint8_t kDelayedKeysA = 0x08;    // delayed sending of table A; also the key lock
inline constexpr std::uint8_t kDelayedKeysB = 0x1B;
inline constexpr std::uint8_t kDelayedKeysC = 0x1C;
inline constexpr std::uint8_t kDelayedKeysD = 0x1D;
inline constexpr std::uint8_t kLockKeysTimed = 0x09;
inline constexpr std::uint8_t kLockOutputs = 0x0A;
inline constexpr std::uint8_t kLockOutputsDimmed = 0x0B;
inline constexpr std::uint8_t kLockStatesA = 0x19;
inline constexpr std::uint8_t kLockStatesB = 0x0C;
inline constexpr std::uint8_t kLockStatesC = 0x0D;
inline constexpr std::uint8_t kLockStatesD = 0x11;
inline constexpr std::uint8_t kLockRelays = 0x15;
inline constexpr std::uint8_t kLockKeys = 0xFE;        // parameter 1 of the key lock
inline constexpr std::uint8_t kLockKeysOrRelease = 0xFD;  // the second lock form; with 0 it lifts the lock
inline constexpr std::uint8_t kLockForGood = 0xFF;     // parameter 2: no end time
}  // namespace KeyAndLockCode

// The LED commands of a module and of its key and display panels.
namespace LedCode {
inline constexpr std::uint8_t kBlinkSource = 0x02;   // parameter 1 is 1
inline constexpr std::uint8_t kLed = 0x16;           // parameter 1: the state, or one of the forms below
inline constexpr std::uint8_t kLedGroup = 0x18;      // a group of LEDs from one state to another
inline constexpr std::uint8_t kAllOffNew = 0x10;
inline constexpr std::uint8_t kAllOffOld = 0x12;
inline constexpr std::uint8_t kPanelLeds = 0x20;
inline constexpr std::uint8_t kPeriphery = 0x70;     // the display key panels' commands
inline constexpr std::uint8_t kTimedLed = 0x80;      // plus the time code
inline constexpr std::uint8_t kLevelFlags = 0xC0;    // plus the five group flags
}  // namespace LedCode

// The beep command and its parameter 1; any other value of parameter 1 is a sound.
namespace BeepCode {
inline constexpr std::uint8_t kBeep = 0x40;
inline constexpr std::uint8_t kPercent = 0xFE;
inline constexpr std::uint8_t kPlain = 0xFD;
}  // namespace BeepCode

// The status commands (a group of elements to report) and the status messages.
namespace StatusCommandCode {
inline constexpr std::uint8_t kCode = 0x07;
inline constexpr std::uint8_t kOutputsCode = 0x06;
inline constexpr std::uint8_t kSensors = 0xFE;
inline constexpr std::uint8_t kThresholds = 0xFD;
inline constexpr std::uint8_t kRelays = 0xFC;
inline constexpr std::uint8_t kOutputs = 0x01;
inline constexpr std::uint8_t kRegulators = 0xFB;
inline constexpr std::uint8_t kSums = 0xFA;
inline constexpr std::uint8_t kRegisterForm = 0x80;   // parameter 2 on register targets, plus register x 16
inline constexpr std::uint8_t kMessages = 0x68;
inline constexpr std::uint8_t kMessageOutputs = 0xFF;
inline constexpr std::uint8_t kMessageSums = 0xFE;
inline constexpr std::uint8_t kMessageInputs = 0xFD;
}  // namespace StatusCommandCode

// The DALI command (Command::kDaliFrame): parameter 1 the frame's address byte, parameter 2 its data byte.
namespace DaliCode {
inline constexpr std::uint8_t kSelectorBit = 0x01;      // the data byte is a command, not a level
inline constexpr std::uint8_t kGroupAddress = 0x80;
inline constexpr std::uint8_t kGroupNumberBits = 0x7E;
inline constexpr std::uint8_t kBroadcast = 0xFE;
inline constexpr std::uint8_t kTerminate = 0xA1;        // special command
inline constexpr std::uint8_t kSetDtr = 0xA3;           // special command: the data transfer register
inline constexpr std::uint8_t kMask = 0xFF;             // the direct level that changes nothing
inline constexpr std::uint8_t kGoToScene = 0x10;        // plus the scene
inline constexpr std::uint8_t kReset = 0x20;            // 0x21 stores the actual level in the DTR
inline constexpr std::uint8_t kStoreFirst = 0x2A;       // the DTR as max, min, failure, power-on level, fade time, fade rate
inline constexpr std::uint8_t kStoreScene = 0x40;       // plus the scene
inline constexpr std::uint8_t kSceneBits = 0x0F;
}  // namespace DaliCode

// Commands for devices on a module's I-Port (the display key panels' commands are LED commands).
namespace PeripheryCode {
inline constexpr std::uint8_t kDeviceTest = 0x1F;
inline constexpr std::uint8_t kWstvTest = 0x05;
inline constexpr std::uint8_t kWstvTestOn = 0x01;
inline constexpr std::uint8_t kS0 = 0x28;
inline constexpr std::uint8_t kS0Channels = 0x0B;
inline constexpr std::uint8_t kAllS0Channels = 0x0F;
}  // namespace PeripheryCode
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
