// moduleidentity.h — a module's serial number, firmware date and hardware type, and the features they give it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Configuration word bit 14 selects 50 coarse dimming steps; firmware before
// kFirstWithStepModeBit knows only those and always reads the bit as set.
inline constexpr std::uint32_t kStepModeBit = 0x4000;
inline constexpr std::int32_t kFirstWithStepModeBit = 0x160504;
// Firmware dates that gate several features. From kFirstWithIPort on: the I-Port and its device
// list, five tree slots per module, the longer transponder read, the third and fourth scene
// outputs. From kFirstWithExtendedRegulators on: the extended regulators and sixteen thresholds.
inline constexpr std::int32_t kFirstWithIPort = 0x160101;
inline constexpr std::int32_t kFirstWithExtendedRegulators = 0x160701;
// Firmware dates from which a module has a feature (0xYYMMDD, year 1990 + YY).
inline constexpr std::int32_t kFirstWithNewAllOff = 0x050701;  // the LED's newer "all off" code
inline constexpr std::int32_t kFirstWithStatusRelays = 0x060A01;  // relay states in the status telegram
inline constexpr std::int32_t kFirstWithSecondKeyAction = 0x08060D;  // a key's second action and its second entry
inline constexpr std::int32_t kFirstWithLockPercent = 0x080618;  // the percent field of a lock command
// Binary sensors, output status commands, three key tables.
inline constexpr std::int32_t kFirstWithBinarySensors = 0x090101;
inline constexpr std::int32_t kFirstWithStatusClock = 0x090102;  // the clock follow-up of the status window
inline constexpr std::int32_t kFirstWithFiveScenes = 0x090201;  // five light scenes per register
inline constexpr std::int32_t kFirstWithLamps = 0x090218;  // the lamps and four logic sums
inline constexpr std::int32_t kFirstWithPositioning = 0x09041A;  // P-Port positioning
inline constexpr std::int32_t kFirstWithTenScenes = 0x090801;  // ten light scenes per register
inline constexpr std::int32_t kFirstWithReboot = 0x090B1C;  // the reboot command
inline constexpr std::int32_t kFirstWithPPort = 0x0A0501;  // the P-Port, its key inputs and its relay type
inline constexpr std::int32_t kFirstWithStatusSums = 0x0A0712;  // logic sums as a status target
inline constexpr std::int32_t kFirstWithVariables = 0x0A0811;  // the older analog variables
inline constexpr std::int32_t kFirstWithOlderRegulatorGroups = 0x0A0A05;  // the older regulator groups
inline constexpr std::int32_t kFirstWithLampStates = 0x0C0102;  // lamp states and lamp colours in the status
// The newer key-send code, which leaves room for a fourth table.
inline constexpr std::int32_t kFirstWithNewKeySend = 0x0C0218;
// Indexed live values, regulator setpoint words, regulators as a status target.
inline constexpr std::int32_t kFirstWithIndexedValues = 0x0C0316;
inline constexpr std::int32_t kFirstWithTransponder = 0x0C040D;  // transponder codes
inline constexpr std::int32_t kFirstWithIndicatorReceivers = 0x0D0A20;  // receivers of the indicators: any firmware after 0x0D0A1F
// Receivers in the module settings and the fourth variant of item 53.
inline constexpr std::int32_t kFirstWithSettingsReceivers = 0x0E0501;
inline constexpr std::int32_t kFirstWithMainsOption = 0x0E0908;  // the mains frequency option
// Three outputs in the status and the newer export layout.
inline constexpr std::int32_t kFirstWithThreeOutputs = 0x100510;
inline constexpr std::int32_t kFirstWithOutputStatusOnTableD = 0x100516;  // output status commands on key table D
// The third light-scene output and the scene number.
inline constexpr std::int32_t kFirstWithThreeSceneOutputs = 0x100601;
inline constexpr std::int32_t kFirstWithRelayTimer = 0x10060F;  // the relay timer and the P-Port time limit
inline constexpr std::int32_t kFirstWithExtendedDiagnostics = 0x100613;  // the extended diagnostics
inline constexpr std::int32_t kFirstWithOutputLevels = 0x10061A;  // output levels in the status
inline constexpr std::int32_t kFirstWithRelativeLevel = 0x10061B;  // relative output levels
inline constexpr std::int32_t kFirstWithDali = 0x100714;  // DALI outputs and the output option flag in searches
inline constexpr std::int32_t kFirstWithOutputOptionFlag = 0x100715;  // the output option flag in the outputs record
inline constexpr std::int32_t kFirstWithNewOutputs = 0x120101;  // the newer outputs layout and its extra items
inline constexpr std::int32_t kFirstWithRegulatorPercent = 0x120301;  // regulator values in percent
inline constexpr std::int32_t kFirstWithTPortSettings = 0x120514;  // the T-Port settings and the timed LED mode
inline constexpr std::int32_t kFirstWithNewVariableHighBit = 0x120809;  // the newer high bit of an I-Port variable
inline constexpr std::int32_t kFirstWithNewSensorBit = 0x12080A;  // the newer sensor-off bit of the I-Port settings
inline constexpr std::int32_t kFirstWithFiveKeyTables = 0x12081C;  // five key tables
inline constexpr std::int32_t kFirstWithLongTransponderCodes = 0x120902;  // long transponder codes
// I-Port device templates and the later I-Port setting flags.
inline constexpr std::int32_t kFirstWithIPortDeviceTemplates = 0x12090C;
// I-Port devices derived from the settings (until kFirstWithIPort).
inline constexpr std::int32_t kFirstWithDerivedDevices = 0x120912;
inline constexpr std::int32_t kFirstWithTPortMapping = 0x120C0C;  // the T-Port mapping
inline constexpr std::int32_t kFirstWithLockRelay = 0x140315;  // relay states as a lock
inline constexpr std::int32_t kFirstWithConfigWordTail = 0x140C0D;  // the configuration word's last byte
inline constexpr std::int32_t kFirstWithKeyMask = 0x15080F;  // the key mask item
// Four outputs, also in the light scenes and the status.
inline constexpr std::int32_t kFirstWithFourOutputs = 0x160113;
inline constexpr std::int32_t kFirstWithKeyLinks = 0x160119;  // key links, key continuations and ten key tables
inline constexpr std::int32_t kFirstWithOwnerLine = 0x16020C;  // the owner line of a command target
// Twelve analog variables, four threshold registers and the features that came with them.
inline constexpr std::int32_t kFirstWithNewVariables = 0x160901;
inline constexpr std::int32_t kFirstWithVariableItem11 = 0x170110;  // variable item 11
inline constexpr std::int32_t kFirstWithStatusInputs = 0x170201;  // inputs as a status target and the regulator choice
inline constexpr std::int32_t kFirstWithLedLevel = 0x17050F;  // LED levels as a command
inline constexpr std::int32_t kFirstWithVariableItem12 = 0x170B01;  // variable item 12
inline constexpr std::int32_t kFirstWithMotorMode = 0x190C01;  // the outputs' motor mode and motor time
inline constexpr std::int32_t kFirstWithOutputMinimum = 0x1A0A03;  // the outputs' minimum and extras
inline constexpr std::int32_t kFirstWithDaliAddressing = 0x1C0805;  // DALI addressing and the output option values
inline constexpr std::int32_t kFirstWithNewBeep = 0x1D0C0F;  // the newer beep status
inline constexpr std::int32_t kFirstWithTunableWhite = 0x1E031E;  // tunable white and colour temperature
inline constexpr std::int32_t kFirstWithIPortFragments = 0x1E0801;  // I-Port fragments and the newer display panels
inline constexpr std::int32_t kFirstWithFurtherCounters = 0x1E0B18;  // the further statistics counters
inline constexpr std::int32_t kFirstWithExtendedMotor = 0x1F0219;  // the extended motor functions
inline constexpr std::int32_t kFirstWithExtendedMotorType25 = 0x1F030F;  // the extended motor functions of type 25
inline constexpr std::int32_t kFirstWithPortExtras = 0x1F0401;  // the port extras and the T-Port's extra key
inline constexpr std::int32_t kFirstWithSecondRegulator = 0x1F040D;  // the second regulator command
inline constexpr std::int32_t kFirstWithPPortTail = 0x200409;  // the P-Port settings' last byte
inline constexpr std::int32_t kFirstWithSixSums = 0x200515;  // six logic sums
inline constexpr std::int32_t kFirstWithSceneMask = 0x200616;  // the light-scene mask item
// Regulator options and the regulators' extra function.
inline constexpr std::int32_t kFirstWithRegulatorOptions = 0x200901;
inline constexpr std::int32_t kFirstWithNewerCoupler = 0x210B02;  // the newer coupler, counted as type 212
inline constexpr std::int32_t kFirstWithCouplerMode0 = 0x23061A;  // couplers whose settings record starts in mode 0
// Configuration word bits 9 and 10: the two DALI options of a DALI-capable module's outputs.
inline constexpr std::uint32_t kDaliOption1Bit = 0x200;
inline constexpr std::uint32_t kDaliOption2Bit = 0x400;
// Configuration word bit 15: the mains run at 50 Hz, not 60 Hz.
inline constexpr std::uint32_t kFiftyHzBit = 0x8000;
// Configuration word bits of the module settings view: the active function (bit 5) with its two
// options (bits 0 and 1), its condition (bit 2 alone, or bits 2 and 3 together) and bit 6, set
// while the view's inverted box is clear.
inline constexpr std::uint32_t kSettingsOption1Bit = 0x01;
inline constexpr std::uint32_t kSettingsOption2Bit = 0x02;
inline constexpr std::uint32_t kSettingsConditionLowBit = 0x04;
inline constexpr std::uint32_t kSettingsConditionHighBit = 0x08;
inline constexpr std::uint32_t kSettingsActiveBit = 0x20;
inline constexpr std::uint32_t kSettingsInvertedClearBit = 0x40;
// Configuration word bits 22 and 23, cleared together when the project's check option is off.
inline constexpr std::uint32_t kCheckOptionBits = 0xC00000;
// The configuration word of a module made new from a component.
inline constexpr std::uint32_t kNewModuleConfigWord = 0xC08FFD;

// Hardware types that couple segments (bus interfaces are couplers too, but couple none).
constexpr bool IsSegmentCouplerType(int type) { return type == 12 || type == 33 || type == 212; }
// Couplers and the bus interfaces 16 and 34: they pass telegrams on and have no functions of their own.
constexpr bool IsCouplerOrInterfaceType(int type) { return IsSegmentCouplerType(type) || type == 16 || type == 34; }
// Types that carry no I-Port: couplers, interfaces and type 31.
constexpr bool IsTypeWithoutIPort(int type) { return IsCouplerOrInterfaceType(type) || type == 31; }

// Every question about a module's features, answered from hardware type and firmware date
// by one table of rules. Boolean rules give 0 or 1.
enum class CapabilityRule : std::uint8_t {
    IsRegularModule,
    IsCouplerOrInterface,
    SupportsIPort,
    SupportsIPortFragments,
    HasExtendedDiagnostics,
    HasTPort,
    HasPPort,
    HasPortKeyInputs,
    HasLamps,
    SumCount,
    OutputCount,
    LampCommandRowCount,
    Item53Variant,
    KeyTableCount,
    BaseKeyTableCount,
    EditorKeyTableCount,
    IsSupportedModule,
    HasExtendedMotorFunctions,
    HasOutputStatusCommands,
    HasIPort,
    HasTimer,
    HasTransponder,
    HasNewVariables,
    HasRegulators,
    SupportsSecondKeyAction,
    HasItems17To21,
    HasNewOutputItems,
    HasExtendedRegulators,
    HasTPortSettings,
    HasVariableItem11,
    SupportsIPortDeviceTemplates,
    ModuleClass,
    TextBlockCount,
};

inline constexpr std::size_t kSerialAnswerMinLength = 12;
inline constexpr std::uint8_t kSerialWithoutSecondPart = 0xEA;  // sixth serial byte

// Decoded from a module's serial-number answer; a plain record, copied by value.
struct ModuleIdentity {
    std::uint8_t dateRejectCount = 0;     // future or unconvertible dates seen; above 5 every date passes
    std::array<std::uint8_t, 6> serial{}; // answer bytes 1..6; the first three also hold the serial date
    std::int32_t firmwareDate = 0;        // 0xYYMMDD, year 1990 + YY
    std::uint32_t serialDate = 0;         // 0xYYMMDD from the first three serial bytes
    std::uint8_t hardwareType = 0;

    // Fills every field but dateRejectCount from the answer (at least kSerialAnswerMinLength
    // bytes). True when both dates are plausible and the module is of a supported type.
    bool Decode(std::span<const std::uint8_t> answer);

    // False for an impossible month or day, and for a date in the future or out of the
    // calendar's range (these raise dateRejectCount).
    bool IsPlausibleDate(std::int32_t date);

    std::int32_t GetFirmwareDate() const { return firmwareDate; }
    bool HasSerial() const;

    // The type to show and to compare with a chosen type: 12 with newer firmware is a 212.
    std::uint8_t GetEffectiveHardwareType() const;

    // Short or long display name of the effective hardware type.
    std::string_view GetHardwareTypeName(bool longForm) const;

    // Periphery codes the T-Port accepts, in the order the device chooser lists them.
    std::vector<std::uint8_t> GetSupportedPeripheryTypes() const;

    int Capability(CapabilityRule rule) const;

    int GetModuleClass() const { return Capability(CapabilityRule::ModuleClass); }  // 2 coupler, 0 interface, 1 module
    // Threshold registers: 5 on couplers and interfaces and before kFirstWithNewVariables, else 4.
    int GetThresholdCount() const;
    int GetTextBlockCount() const { return Capability(CapabilityRule::TextBlockCount); }
    bool IsRegularModule() const { return Capability(CapabilityRule::IsRegularModule) != 0; }
    bool IsCouplerOrInterface() const { return Capability(CapabilityRule::IsCouplerOrInterface) != 0; }
    bool SupportsIPort() const { return Capability(CapabilityRule::SupportsIPort) != 0; }
    bool SupportsIPortFragments() const { return Capability(CapabilityRule::SupportsIPortFragments) != 0; }
    bool HasExtendedDiagnostics() const { return Capability(CapabilityRule::HasExtendedDiagnostics) != 0; }
    bool HasTPort() const { return Capability(CapabilityRule::HasTPort) != 0; }
    bool HasPPort() const { return Capability(CapabilityRule::HasPPort) != 0; }
    bool HasPortKeyInputs() const { return Capability(CapabilityRule::HasPortKeyInputs) != 0; }
    bool HasLamps() const { return Capability(CapabilityRule::HasLamps) != 0; }
    int GetSumCount() const { return Capability(CapabilityRule::SumCount); }
    int GetOutputCount() const { return Capability(CapabilityRule::OutputCount); }
    int GetLampCommandRowCount() const { return Capability(CapabilityRule::LampCommandRowCount); }
    int GetItem53Variant() const { return Capability(CapabilityRule::Item53Variant); }
    int GetKeyTableCount() const { return Capability(CapabilityRule::KeyTableCount); }
    int GetBaseKeyTableCount() const { return Capability(CapabilityRule::BaseKeyTableCount); }
    int GetEditorKeyTableCount() const { return Capability(CapabilityRule::EditorKeyTableCount); }
    bool IsSupportedModule() const { return Capability(CapabilityRule::IsSupportedModule) != 0; }
    bool HasExtendedMotorFunctions() const { return Capability(CapabilityRule::HasExtendedMotorFunctions) != 0; }
    bool HasOutputStatusCommands() const { return Capability(CapabilityRule::HasOutputStatusCommands) != 0; }
    bool HasIPort() const { return Capability(CapabilityRule::HasIPort) != 0; }
    bool HasTimer() const { return Capability(CapabilityRule::HasTimer) != 0; }
    bool HasTransponder() const { return Capability(CapabilityRule::HasTransponder) != 0; }
    bool HasNewVariables() const { return Capability(CapabilityRule::HasNewVariables) != 0; }
    bool HasRegulators() const { return Capability(CapabilityRule::HasRegulators) != 0; }
    bool SupportsSecondKeyAction() const { return Capability(CapabilityRule::SupportsSecondKeyAction) != 0; }
    bool HasItems17To21() const { return Capability(CapabilityRule::HasItems17To21) != 0; }
    bool HasNewOutputItems() const { return Capability(CapabilityRule::HasNewOutputItems) != 0; }
    bool HasExtendedRegulators() const { return Capability(CapabilityRule::HasExtendedRegulators) != 0; }
    bool HasTPortSettings() const { return Capability(CapabilityRule::HasTPortSettings) != 0; }
    bool HasVariableItem11() const { return Capability(CapabilityRule::HasVariableItem11) != 0; }
    bool SupportsIPortDeviceTemplates() const { return Capability(CapabilityRule::SupportsIPortDeviceTemplates) != 0; }
    // A regular module that keeps the statistics counters the status window shows.
    bool HasStatusCounters() const { return IsRegularModule() && firmwareDate >= kFirstWithStatusCounters; }

    static constexpr std::int32_t kFirstWithStatusCounters = 0x1D0B01;
};
