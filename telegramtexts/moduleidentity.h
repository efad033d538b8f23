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
    // Threshold registers: 5 on couplers and interfaces and before the 0x160901 firmware, else 4.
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
