// statuscodec.cpp — record layouts of the beep command, the status commands and the status messages.
#include "database/codecs/statuscodec.h"

#include <algorithm>
#include <array>

#include "common/textnumbers.h"
#include "database/codecs/codecstexts.h"
#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

namespace St = StatusCommandCode;

// Translates beep commands, status commands and status messages between settings and records, and
// tells which forms a target's firmware offers. The offer functions take the target itself, while
// the encoders and decoders take at most a flag derived from it, which must be the same in both
// directions. The decoders look at the parameters only and never at the code, so the caller must
// already know which kind of command the record holds. Unknown parameters lead to defaults, kind
// -1 or false, depending on the decoder.
constexpr int kNewBeepSounds = 8;
constexpr int kOldBeepSounds = 2;
constexpr int kNewBeepNumberMax = 50;
constexpr int kOldBeepNumberMax = 15;
constexpr int kBeepPercentMax = 100;

constexpr int kStatusRegisterThresholds = 4;
constexpr int kStatusSingleRegisterThresholds = 5;
constexpr int kStatusSensorCount = 8;
constexpr int kStatusRelayCount = 8;
constexpr int kStatusRegulatorCount = 2;
constexpr int kStatusInputCount = 2;
constexpr int kStatusRegisterShift = 4;
constexpr std::uint8_t kStatusRegisterBits = 0x03;

// Parameter 1 of each status kind (kind 1 for every register).
constexpr std::array<std::uint8_t, StatusKind::kCount> kStatusP1{
    St::kSensors, St::kThresholds, St::kThresholds, St::kThresholds, St::kThresholds,
    St::kRelays,  St::kOutputs,    St::kRegulators, St::kSums};
// The bits of outputs 1-4 in a status-message mask of kind 0.
constexpr std::array<int, 4> kOutputMessageBits{1, 3, 7, 2};
constexpr int kRelayMessageBit = 4;
constexpr int kSensorMessageBit = 6;

bool RegularTargetFrom(const ModuleIdentity& target, std::int32_t firmware)
{
    // Firmware is compared as a plain number, and a target that is not a regular module fails
    // whatever its firmware.
    return target.IsRegularModule() && target.GetFirmwareDate() >= firmware;
}

std::uint8_t StatusByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

bool HasNewBeeps(const ModuleIdentity& target)
{
    return RegularTargetFrom(target, kFirstWithNewBeep);
}

int BeepSoundCount(bool newBeeps)
{
    return newBeeps ? kNewBeepSounds : kOldBeepSounds;
}

int LimitBeepNumber(int typed, bool newBeeps)
{
    // An empty field, passed as -1, becomes 1; a typed 60 becomes 50 with new beeps and 15 with
    // old ones.
    return std::clamp(typed, 1, newBeeps ? kNewBeepNumberMax : kOldBeepNumberMax);
}

int LimitBeepPercent(int typed)
{
    return std::clamp(typed, 1, kBeepPercentMax);
}

CommandRecord EncodeBeep(const BeepSettings& settings, bool newBeeps)
{
    switch (settings.mode) {
    case BeepMode::kSound:
        // The sound is not limited here, unlike the number, so the caller must pass one below
        // BeepSoundCount.
        return {BeepCode::kBeep, StatusByte(settings.sound), StatusByte(LimitBeepNumber(settings.number, newBeeps))};
    case BeepMode::kPercent:
        return {BeepCode::kBeep, BeepCode::kPercent, StatusByte(LimitBeepPercent(settings.percent))};
    case BeepMode::kPlain: return {BeepCode::kBeep, BeepCode::kPlain, 0};
    // An unknown mode keeps the beep code and fills both parameters with FF.
    default: return {BeepCode::kBeep, 0xFF, 0xFF};
    }
}

BeepSettings DecodeBeep(const CommandRecord& record, bool newBeeps)
{
    BeepSettings settings;
    const auto [code, p1, p2] = record;
    // These two values of parameter 1 mark forms of their own and must be tested before it is
    // taken as a sound number.
    if (p1 == BeepCode::kPercent || p1 == BeepCode::kPlain) {
        if (newBeeps) {
            settings.mode = p1 == BeepCode::kPercent ? BeepMode::kPercent : BeepMode::kPlain;
            if (settings.mode == BeepMode::kPercent)
                settings.percent = p2;
        }
        // Without new beeps the settings are still the defaults here: sound 0, number 1.
        return settings;
    }
    // A sound the target lacks falls back to 0, but its number is kept: sound 5 with number 7
    // reads as sound 0, number 7 on an old target.
    settings.sound = p1 < BeepSoundCount(newBeeps) ? p1 : 0;
    settings.number = p2;
    return settings;
}

bool StatusKindOffered(int kind, const ModuleIdentity& target)
{
    const bool registers = RegularTargetFrom(target, kFirstWithNewVariables);
    switch (kind) {
    case StatusKind::kSensors:
    case StatusKind::kThresholds:
    case StatusKind::kOutputs: return true;
    case StatusKind::kRelays: return RegularTargetFrom(target, kFirstWithStatusRelays);
    case StatusKind::kRegulators: return RegularTargetFrom(target, kFirstWithIndexedValues);
    case StatusKind::kSums: return RegularTargetFrom(target, kFirstWithStatusSums);
    // Takes registers 2-4, which need the newer firmware; kinds outside the list, such as -1 or 9,
    // end here as not offered.
    default: return registers && kind > StatusKind::kThresholds && kind <= StatusKind::kLastRegister;
    }
}

int StatusKindText(int kind, const ModuleIdentity& target)
{
    // The order must follow the StatusKind numbers, because the kind is the index.
    constexpr std::array<int, StatusKind::kCount> kTexts{Text::kBinaryInput,         Text::kThresholdRegisters[0],
                                                         Text::kThresholdRegisters[1], Text::kThresholdRegisters[2],
                                                         Text::kThresholdRegisters[3], Text::kRelay,
                                                         Text::kOutputs,              Text::kRegulators,
                                                         Text::kLogicSum};
    // Without registers there is only one set of thresholds, so kind 1 gets a plain text in place
    // of that of the first register.
    if (kind == StatusKind::kThresholds && !RegularTargetFrom(target, kFirstWithNewVariables))
        return Text::kInput;
    return kind >= 0 && kind < StatusKind::kCount ? kTexts[static_cast<std::size_t>(kind)] : 0;
}

int StatusElementCount(int kind, const ModuleIdentity& target)
{
    switch (kind) {
    case StatusKind::kSensors: return kStatusSensorCount;
    case StatusKind::kRelays: return kStatusRelayCount;
    case StatusKind::kOutputs: return target.GetOutputCount();
    case StatusKind::kRegulators: return kStatusRegulatorCount;
    case StatusKind::kSums: return target.GetSumCount();
    default: break;
    }
    // Only the threshold kinds 1-4 may pass; a kind outside the list has no elements.
    if (kind < StatusKind::kThresholds || kind > StatusKind::kLastRegister)
        return 0;
    return RegularTargetFrom(target, kFirstWithNewVariables) ? kStatusRegisterThresholds : kStatusSingleRegisterThresholds;
}

CommandRecord EncodeStatusCommand(int kind, std::uint8_t mask, bool registerTarget)
{
    // The kind indexes kStatusP1 below, so it has to be checked first.
    if (kind < 0 || kind >= StatusKind::kCount)
        return kEmptyCommandRecord;
    const std::uint8_t code = kind == StatusKind::kOutputs ? St::kOutputsCode : St::kCode;
    int p2 = mask;
    // The register number goes into bits 4-5: kind 3 adds 2 << 4 = 0x20 to the register form. The
    // mask may therefore use only bits 0-3 for the thresholds.
    if (registerTarget && kind >= StatusKind::kThresholds && kind <= StatusKind::kLastRegister)
        p2 |= St::kRegisterForm + ((kind - StatusKind::kThresholds) << kStatusRegisterShift);
    return {code, kStatusP1[static_cast<std::size_t>(kind)], StatusByte(p2)};
}

StatusCommandSettings DecodeStatusCommand(const CommandRecord& record, bool registerTarget)
{
    const auto [code, p1, p2] = record;
    StatusCommandSettings settings;
    // Takes parameter 2 whole, so for a register target the mask also holds the bits that name the
    // register.
    settings.mask = p2;
    // Thresholds come first because kinds 1-4 share one parameter 1; the search below would find
    // kind 1 for each register.
    if (p1 == St::kThresholds) {
        settings.kind = registerTarget ? StatusKind::kThresholds + ((p2 >> kStatusRegisterShift) & kStatusRegisterBits)
                                       : StatusKind::kThresholds;
        return settings;
    }
    const auto* kind = std::ranges::find(kStatusP1, p1);
    if (kind != kStatusP1.end())
        settings.kind = static_cast<int>(kind - kStatusP1.begin());
    return settings;
}

bool StatusMessageKindOffered(int kind, const ModuleIdentity& target)
{
    switch (kind) {
    case StatusMessageKind::kOutputs: return true;
    case StatusMessageKind::kSums: return RegularTargetFrom(target, kFirstWithStatusSums);
    case StatusMessageKind::kInputs: return RegularTargetFrom(target, kFirstWithStatusInputs);
    default: return false;
    }
}

CommandRecord EncodeStatusMessage(const StatusMessageSettings& settings)
{
    switch (settings.kind) {
    case StatusMessageKind::kOutputs: {
        int p2 = 0;
        // Spreads the mask over scattered bits: outputs 1 and 3 (mask 0x05) go to bits 1 and 7 and
        // give 0x82, and with relays 0x92.
        for (std::size_t i = 0; i < kOutputMessageBits.size(); ++i)
            p2 |= ((settings.mask >> i) & 1) << kOutputMessageBits[i];
        p2 |= (settings.relays ? 1 : 0) << kRelayMessageBit;
        p2 |= (settings.sensors ? 1 : 0) << kSensorMessageBit;
        return {St::kMessages, St::kMessageOutputs, StatusByte(p2)};
    }
    case StatusMessageKind::kSums: return {St::kMessages, St::kMessageSums, settings.mask};
    case StatusMessageKind::kInputs:
        // Keeps bits 0 and 1 only, one for each input.
        return {St::kMessages, St::kMessageInputs, StatusByte(settings.mask & ((1 << kStatusInputCount) - 1))};
    default: return {St::kMessages, 0xFF, 0xFF};
    }
}

bool DecodeStatusMessage(const CommandRecord& record, StatusMessageSettings& settings)
{
    const auto [code, p1, p2] = record;
    // Clears what the caller passed in, so after a false result the settings hold the defaults,
    // and the outputs branch need not set its kind.
    settings = StatusMessageSettings{};
    if (p1 == St::kMessageOutputs) {
        // Gathers the scattered bits back in the order of the outputs: 0x92 gives mask 0x05 with
        // relays set.
        for (std::size_t i = 0; i < kOutputMessageBits.size(); ++i)
            settings.mask |= StatusByte(((p2 >> kOutputMessageBits[i]) & 1) << i);
        settings.relays = ((p2 >> kRelayMessageBit) & 1) != 0;
        settings.sensors = ((p2 >> kSensorMessageBit) & 1) != 0;
        return true;
    }
    if (p1 == St::kMessageSums || p1 == St::kMessageInputs) {
        settings.kind = p1 == St::kMessageSums ? StatusMessageKind::kSums : StatusMessageKind::kInputs;
        settings.mask = p2;
        return true;
    }
    return false;
}
