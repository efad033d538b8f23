// ledcodec.cpp — record layouts of the panel LED commands and the LED level command.
#include "database/codecs/ledcodec.h"

#include <algorithm>

#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

namespace Led = LedCode;

// Turns LED command settings into records of a code and two parameters, and reads such records
// back. On encoding the mode picks the layout; on decoding the code and the pattern of parameter 1
// pick the mode, tested in a fixed order. Both directions need the same LedTarget, because it
// decides which all-off code counts and whether timed records are read at all. LED level records
// have their own pair of functions, so the caller must know which kind of record it holds.
constexpr int kLastLedState = 3;
constexpr std::array<std::uint8_t, 3> kAllOffValues{0xFF, 0xF0, 0x00};
constexpr std::uint8_t kTimedBits = 0xC0;
constexpr std::uint8_t kTimeCodeBits = 0x3F;
constexpr std::uint8_t kCheck1Bit = 0x80;
constexpr std::uint8_t kCheck2Bit = 0x40;
constexpr std::uint8_t kBlinkParameter = 1;
constexpr std::uint8_t kBlinkKindBits = 0xF0;
constexpr std::uint8_t kBlinkNumberBits = 0x0F;
constexpr int kTransitionShift = 4;
constexpr int kLowLeds = 8;
constexpr int kLastTenthCode = 15;
constexpr int kNoTransition = 255;   // ends a shorter list of transition targets

// Row n holds the values source n can change to, and kSourceOfTransition below is its reverse, so
// the two must change together: row 5 has 0xA0 and 0x50, and entries 10 and 5 of the reverse table
// are 5.
constexpr std::array<std::array<int, 3>, kLedTransitionSources> kTransitionTargets{{
    {0x00, kNoTransition, kNoTransition},
    {0x80, 0x90, 0xB0},
    {0x20, 0x10, 0x30},
    {0x60, 0x40, 0x70},
    {0xE0, 0xC0, 0xD0},
    {0xA0, 0x50, kNoTransition},
}};
// The source of each transition value (the high nibble of parameter 1).
constexpr std::array<int, 16> kSourceOfTransition{0, 2, 2, 2, 3, 5, 3, 3, 1, 1, 5, 1, 4, 4, 4, -1};
// The index is the step; LedLevelStep searches by value, so the values must stay distinct.
constexpr std::array<int, kLedLevelSteps> kLevelValues{0, 4, 12, 16, 20, 28, 32, 40, 44, 52, 60};

std::uint8_t LedRecordByte(int value)
{
    // Cuts to the low eight bits without limiting: 0x101 becomes 0x01.
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t AllOffCode(const LedTarget& target)
{
    return target.newAllOff ? Led::kAllOffNew : Led::kAllOffOld;
}

}  // namespace

LedTarget LedTargetOf(const ModuleIdentity& target)
{
    // A target that is not a regular module gets neither feature, whatever its firmware.
    const bool regular = target.IsRegularModule();
    return {regular && target.GetFirmwareDate() >= kFirstWithNewAllOff,
            regular && target.GetFirmwareDate() >= kFirstWithTPortSettings};
}

std::array<int, 3> LedTransitionTargets(int source)
{
    if (source < 0 || source >= kLedTransitionSources)
        return {kNoTransition, kNoTransition, kNoTransition};
    return kTransitionTargets[static_cast<std::size_t>(source)];
}

int LedTransitionSourceOf(int transition)
{
    // The mask keeps the index within 0-15 for whatever is passed; 0xB0 reads entry 11, source 1.
    return kSourceOfTransition[static_cast<std::size_t>((transition >> kTransitionShift) & 0x0F)];
}

int LedTimeCode(int tenths)
{
    // The upper limit keeps the code within six bits: 255 gives (510 + 120) / 10 = 63.
    const int s = std::clamp(tenths, 0, 255);
    // The division rounds down: 20 and 24 both give 16, which reads back as 20, while 16 to 19
    // give 15.
    return s <= kLastTenthCode ? s : (2 * s + 120) / 10;
}

int LedTimeTenths(int timeCode)
{
    return timeCode <= kLastTenthCode ? timeCode : (10 * timeCode - 120) / 2;
}

CommandRecord EncodeLedCommand(const LedCommandSettings& s, const LedTarget& target)
{
    switch (s.mode) {
    case LedMode::kSwitch: return {Led::kLed, LedRecordByte(s.state), LedRecordByte(s.led)};
    case LedMode::kTransition:
        // LEDs 9-12 share parameter 1 with the transition, so leds must have no bits above bit 11.
        // Transition 0x90 with LEDs 1 and 9 (0x0101) gives 0x91 and 0x01.
        return {Led::kLedGroup, LedRecordByte(s.transition | (s.leds >> kLowLeds)), LedRecordByte(s.leds)};
    case LedMode::kAllOff:
        return {Led::kLed, AllOffCode(target),
                s.allOffItem >= 0 && s.allOffItem < 3 ? kAllOffValues[static_cast<std::size_t>(s.allOffItem)]
                                                      : std::uint8_t{0xFF}};
    case LedMode::kPanel: return {Led::kLed, Led::kPanelLeds, LedRecordByte(s.panelValue)};
    case LedMode::kBlinkSource:
        // Kind 0 carries no number; kind 32 with number 5 gives 37.
        return {Led::kBlinkSource, kBlinkParameter, LedRecordByte(s.kind + (s.kind > 0 ? s.number : 0))};
    case LedMode::kTimed:
        // The value must stay within 0-63, since the two checks are added as bits 7 and 6 above
        // it.
        return {Led::kLed, LedRecordByte(Led::kTimedLed + LedTimeCode(s.tenths)),
                LedRecordByte(s.value + (s.check1 ? kCheck1Bit : 0) + (s.check2 ? kCheck2Bit : 0))};
    default: return kEmptyCommandRecord;
    }
}

LedCommandSettings DecodeLedCommand(const CommandRecord& record, const LedTarget& target)
{
    LedCommandSettings s;
    const auto [code, p1, p2] = record;
    if (code == Led::kLedGroup) {
        s.mode = LedMode::kTransition;
        s.source = LedTransitionSourceOf(p1);
        s.transition = p1 & 0xF0;
        s.leds = static_cast<std::uint16_t>(p2 | (p1 & 0x0F) << kLowLeds);
    } else if (code == Led::kBlinkSource && p1 == kBlinkParameter) {
        s.mode = LedMode::kBlinkSource;
        s.kind = p2 & kBlinkKindBits;
        if (s.kind > 0)
            s.number = p2 & kBlinkNumberBits;
    } else if (code != Led::kLed) {
        // A foreign code leaves the defaults, which are mode 0.
        return s;
    } else if (p1 <= kLastLedState) {
        s.state = p1;
        s.led = p2;
    } else if (p1 == AllOffCode(target)) {
        s.mode = LedMode::kAllOff;
        const auto* item = std::ranges::find(kAllOffValues, p2);
        // A parameter outside the list reads as the first item.
        s.allOffItem = item != kAllOffValues.end() ? static_cast<int>(item - kAllOffValues.begin()) : 0;
    } else if (p1 == Led::kPanelLeds) {
        s.mode = LedMode::kPanel;
        s.panelValue = p2;
    } else if ((p1 & kTimedBits) == Led::kTimedLed && target.timedMode) {
        s.mode = LedMode::kTimed;
        s.value = p2 & kTimeCodeBits;
        s.check1 = (p2 & kCheck1Bit) != 0;
        s.check2 = (p2 & kCheck2Bit) != 0;
        s.tenths = LedTimeTenths(p1 & kTimeCodeBits);
    }
    return s;
}

int LedLevelValue(int step)
{
    return step >= 0 && step < kLedLevelSteps ? kLevelValues[static_cast<std::size_t>(step)] : 0;
}

int LedLevelStep(int value)
{
    const auto* step = std::ranges::find(kLevelValues, value);
    return step != kLevelValues.end() ? static_cast<int>(step - kLevelValues.begin()) : -1;
}

CommandRecord EncodeLedLevel(const LedLevelSettings& settings)
{
    // The mask keeps stray flag bits out of the upper bits of parameter 1.
    return {Led::kLed, LedRecordByte(Led::kLevelFlags | (settings.flags & 0x1F)), LedRecordByte(LedLevelValue(settings.step))};
}

LedLevelSettings DecodeLedLevel(const CommandRecord& record)
{
    // A level no step has reads as step 0 instead of -1.
    return {std::max(LedLevelStep(record[2]), 0), record[1] & 0x1F};
}
