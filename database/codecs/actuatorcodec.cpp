// actuatorcodec.cpp — what the actuator panels' settings make of a record and what a record gives back.
#include "database/codecs/actuatorcodec.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/rampcodes.h"
#include "common/timecodes.h"
#include "common/variablevalues.h"
#include "protocol/commandcodes.h"

namespace {

namespace Code = ActuatorCommand;

// Turns actuator settings into three-byte commands, a code and two parameters, and turns such
// commands back into settings. The functions keep no state, and the constants below are shared by
// both directions, so an encoder and its decoder must change together. Output commands are encoded
// by the shape of the output mask and decoded by the command code, then by trying the parameter
// patterns in a fixed order. An empty optional from an encoder means that the settings have no
// command form. The 50-step or 200-step scale is not part of a command, so both directions need
// the same fiftySteps.
constexpr std::array<std::uint8_t, kDimmerOutputs> kOutputCodes{Code::kOutputA1, Code::kOutputA2, Code::kOutputA3,
                                                                Code::kOutputA4};
// Of the two-output masks, this one alone has a command form; OutputSetOfMask sorts 0b0101, for
// example, under Other.
constexpr int kPairMask = 0b0011;
constexpr int kAllMask = 0b1111;
constexpr int kFiftyStepsFull = 50;
constexpr int kTwoHundredStepsFull = 200;
constexpr int kLargestLevel = 200;

// Parameter bytes of the output commands.
constexpr std::uint8_t kLevelOff = 0x00;
// Marks may share a value, and the command code or the second byte tells them apart. FC in both
// bytes of the multi-output command is pair off, while FC as the first byte of a single-output
// command is a held timer.
constexpr std::uint8_t kPairOffMark = 0xFC;
constexpr std::uint8_t kPairOnMark = 0xFD;
// Same value as the pair's on mark: it means toggle in a single-output command, and pair on when
// both bytes of the multi-output command hold it.
constexpr std::uint8_t kToggleMark = 0xFD;
constexpr std::uint8_t kDimStepMark = 0xFB;
constexpr std::uint8_t kStopMark = 0x7B;
constexpr std::uint8_t kStopRamp = 0xFE;
constexpr std::uint8_t kTimerHeldMark = 0xFC;
constexpr std::uint8_t kTimerMark = 0xFE;
constexpr std::uint8_t kColourRamp = 0x01;
constexpr std::uint8_t kAllOffMark = 0xFA;
constexpr std::uint8_t kAllOnMark = 0xF8;
constexpr std::uint8_t kAllToggleMark = 0xFB;
constexpr std::uint8_t kAllLevelMark = 0xF9;
constexpr std::uint8_t kAllStopMark = 0xFF;
constexpr std::uint8_t kSceneMark = 0xF6;
constexpr int kOutputSceneChoices = 3;
constexpr std::uint8_t kLockMark = 0xF7;
constexpr std::uint8_t kInvertedMark = 0xF5;
constexpr std::uint8_t kNoByte = 0xFF;
// Second bytes above this are not ramps. It is also the top of the relative levels, since 200 +
// 100 / 2 = 250.
constexpr std::uint8_t kLargestRampByte = 250;
constexpr int kRelativeLevelBase = 200;
constexpr int kRelativeLevelMin = 2;
constexpr int kRelativeLevelMax = 100;
constexpr int kRelativeLevelFirstByte = 201;

// The timer byte.
constexpr std::uint8_t kTimerMinutesBit = 0x20;
constexpr std::uint8_t kTimerCountBits = 0x1F;
constexpr std::uint8_t kTimerChoiceBits = 0xC0;
constexpr int kTimerChoiceShift = 6;
constexpr int kTimerSecondsStep = 6;
constexpr int kTimerMinute = 60;
constexpr int kTimerShortest = 6;
constexpr int kTimerLongest = 2400;
constexpr int kTimerLongestShort = 180;
constexpr int kTimerLongestCounted = 1800;
// The largest count that fits in five bits does not mean 31 minutes but stands for the longest
// time, 2400 seconds.
constexpr int kTimerLongestCount = 31;

// Flicker and relative dimming.
constexpr std::uint8_t kFlickerCountBits = 0x0F;
constexpr int kFlickerSpeedShift = 6;
constexpr int kFlickerDepthShift = 4;
constexpr int kFlickerDepths = 3;
constexpr int kFlickerCountMax = 15;

// Light scenes.
constexpr std::uint8_t kSceneModeBit = 0x80;
constexpr std::uint8_t kSceneNumberBits = 0x0F;
constexpr std::uint8_t kSceneOutputBits = 0x70;
constexpr std::uint8_t kSceneTargetBits = 0xF0;
constexpr int kSceneOutputShift = 4;
constexpr std::uint8_t kSceneNumberOnly = 0xFF;
constexpr int kSpecialSceneItem = 10;
constexpr std::uint8_t kSpecialSceneNumber = 15;

// Motors and shutters.
constexpr std::uint8_t kMotorStopMark = 0xFE;
constexpr std::uint8_t kShutterGroupBits = 0x0F;
// This form contains the position bit and the slat bit, and the end form contains the position
// bit. The decoder must therefore test the whole forms before the single bits.
constexpr std::uint8_t kShutterSimpleForm = 0x70;
constexpr std::uint8_t kShutterPositionForm = 0x10;
constexpr std::uint8_t kShutterSlatForm = 0x40;
constexpr std::uint8_t kShutterEndForm = 0x90;
constexpr std::uint8_t kShutterPositionBit = 0x10;
constexpr std::uint8_t kShutterSlatBit = 0x40;
constexpr int kShutterFunctionShift = 4;
constexpr int kShutterPercentMax = 100;
constexpr int kShutterTenth = 10;
constexpr int kMotorFourOnly = 0b1000;

// Relays.
constexpr std::uint8_t kRelayMaskMark = 0xF4;

// Regulators.
constexpr int kRegulatorShift = 6;
// The six bits below the regulator number. The choice, percent and variable forms all have the
// lowest three bits set, which is how the decoder tells them from a plain value.
constexpr std::uint8_t kRegulatorFormBits = 0x3F;
constexpr std::uint8_t kRegulatorNegativeBit = 0x08;
constexpr std::uint8_t kRegulatorHighBits = 0x07;
constexpr std::uint8_t kRegulatorValueFormBits = 0x30;
constexpr int kRegulatorFunctionShift = 4;
constexpr std::uint8_t kRegulatorChoiceForm = 0x0F;
constexpr std::uint8_t kRegulatorPercentForm = 0x07;
constexpr std::uint8_t kRegulatorVariableForm = 0x3F;
constexpr std::uint8_t kRegulatorChoiceUp = 0x80;
constexpr std::uint8_t kRegulatorOffMark = 0xFF;
constexpr std::uint8_t kRegulatorSecondMark = 0xFE;
constexpr std::uint8_t kRegulatorFirstVariableItem = 0x0F;
constexpr std::uint8_t kRegulatorChoiceFormMask = 0xBF;
constexpr std::uint8_t kRegulatorChoiceValueMask = 0x7C;
constexpr std::uint8_t kRegulatorChoiceItemBits = 0x03;
constexpr int kRegulatorFunctionOffset = 1000;

int FullLevel(bool fiftySteps)
{
    return fiftySteps ? kFiftyStepsFull : kTwoHundredStepsFull;
}

// Keeps the low eight bits of each parameter. The lock command relies on this, because it passes
// an inverted and therefore negative int.
CommandRecord Record(std::uint8_t code, int p1, int p2)
{
    return {code, static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2)};
}

// The mask needs at least one of the four output bits, and the lowest one set decides: 0b0100 has
// two trailing zeros and gives output 3.
std::uint8_t SingleOutputCode(int mask)
{
    return OutputCommandCode(std::countr_zero(static_cast<unsigned>(mask)) + 1);
}

int MaskOfOutput(int output)
{
    return output >= 1 && output <= kDimmerOutputs ? 1 << (output - 1) : 0;
}

// The second byte is the ramp except for stop, timer and colour. Some settings read back as
// another mode: a level of 100 percent equals the full level and returns as on, and 0 percent with
// a valid ramp returns as off.
std::optional<CommandRecord> EncodeSingleOutput(const OutputCommandSettings& s, bool fiftySteps)
{
    const std::uint8_t c = SingleOutputCode(s.mask);
    switch (s.mode) {
    case OutputMode::kOff: return Record(c, kLevelOff, s.ramp);
    case OutputMode::kOn: return Record(c, FullLevel(fiftySteps), s.ramp);
    case OutputMode::kToggle: return Record(c, kToggleMark, s.ramp);
    case OutputMode::kLevel: return Record(c, DimLevelOfPercent(s.percent, fiftySteps), s.ramp);
    case OutputMode::kDimStep: return Record(c, kDimStepMark, s.ramp);
    case OutputMode::kStop: return Record(c, kStopMark, kStopRamp);
    case OutputMode::kRelativeLevel: return Record(c, RelativeLevelByte(s.typedWhole), s.ramp);
    case OutputMode::kTimer:
        // The time is normalised first, because the timer byte can hold only certain durations.
        return Record(c, s.timerHold ? kTimerHeldMark : kTimerMark,
                      EncodeOutputTimerByte(NormaliseOutputTimerSeconds(s.timerSeconds), s.timerChoice));
    case OutputMode::kColour: return Record(c, DimLevelOfPercent(s.percent, fiftySteps), kColourRamp);
    default: return std::nullopt;
    }
}

// Both bytes are levels or marks here, so there is no room for a ramp. pairHalfSecond chooses
// between two spellings of the same state: off is 00 00 with it and FC FC without.
std::optional<CommandRecord> EncodeOutputPair(const OutputCommandSettings& s, bool fiftySteps)
{
    switch (s.mode) {
    case OutputMode::kOff: {
        const int h = s.pairHalfSecond ? kLevelOff : kPairOffMark;
        return Record(Code::kOutputs, h, h);
    }
    case OutputMode::kOn: {
        const int h = s.pairHalfSecond ? FullLevel(fiftySteps) : kPairOnMark;
        return Record(Code::kOutputs, h, h);
    }
    case OutputMode::kLevel:
    case OutputMode::kColour:
        return Record(Code::kOutputs, DimLevelOfPercent(s.percent, fiftySteps),
                      DimLevelOfPercent(s.secondPercent, fiftySteps));
    default: return std::nullopt;
    }
}

std::optional<CommandRecord> EncodeAllOutputs(const OutputCommandSettings& s, bool fiftySteps)
{
    // FF in the ramp's place says that no ramp is given.
    const std::uint8_t ramp = s.rampEnabled ? s.ramp : kNoByte;
    switch (s.mode) {
    case OutputMode::kOff: return Record(Code::kOutputs, kAllOffMark, ramp);
    case OutputMode::kOn: return Record(Code::kOutputs, kAllOnMark, ramp);
    case OutputMode::kToggle: return Record(Code::kOutputs, kAllToggleMark, ramp);
    // The level takes the second byte, so the ramp is not sent in this mode.
    case OutputMode::kLevel: return Record(Code::kOutputs, kAllLevelMark, DimLevelOfPercent(s.percent, fiftySteps));
    case OutputMode::kStop: return Record(Code::kOutputs, kAllStopMark, kAllStopMark);
    default: return std::nullopt;
    }
}

// The mode of a single output's parameters, in the order the rules are tried; -1 for none.
int SingleOutputMode(std::uint8_t p1, std::uint8_t p2, bool fiftySteps)
{
    const int full = FullLevel(fiftySteps);
    const bool ramp = p2 <= kLargestRampByte;
    // Tested first because the range 201 to 250 lies above both level scales, so no plain level is
    // lost to it.
    if (p1 >= kRelativeLevelFirstByte && p1 <= kLargestRampByte)
        return OutputMode::kRelativeLevel;
    // Both bytes must match. 7B is 123, a valid level on the 200-step scale, and just the second
    // byte FE marks it as stop, so this test must come before the level test.
    if (p1 == kStopMark && p2 == kStopRamp)
        return OutputMode::kStop;
    if (p1 == kLevelOff && ramp)
        return OutputMode::kOff;
    if (p1 == full && ramp)
        return OutputMode::kOn;
    if (p1 == kToggleMark && ramp)
        return OutputMode::kToggle;
    if (p1 == kDimStepMark && ramp)
        return OutputMode::kDimStep;
    // The ramp is not tested here, since the second byte is a timer byte and may have any value.
    if (p1 == kTimerHeldMark || p1 == kTimerMark)
        return OutputMode::kTimer;
    // What is left is a level if it fits the scale. On the 50-step scale, 51 to 200 match nothing
    // and give -1.
    return p1 <= full ? OutputMode::kLevel : -1;
}

DecodedOutputCommand DecodeMultiOutput(std::uint8_t p1, std::uint8_t p2, bool fiftySteps)
{
    const int full = FullLevel(fiftySteps);
    // Equal bytes are tested before the level rule, which would read 00 00 as two levels of zero.
    // The third field tells which spelling of off was used.
    if (p1 == p2 && (p1 == kLevelOff || p1 == kPairOffMark))
        return {OutputMode::kOff, kPairMask, p1 == kLevelOff};
    if (p1 == p2 && (p1 == full || p1 == kPairOnMark))
        return {OutputMode::kOn, kPairMask, p1 == full};
    // These marks must be caught before the fallback at the end: F5 to FA are 245 to 250, which
    // SingleOutputMode would take for relative levels.
    switch (p1) {
    case kAllOffMark: return {OutputMode::kOff, kAllMask};
    case kAllOnMark: return {OutputMode::kOn, kAllMask};
    case kAllToggleMark: return {OutputMode::kToggle, kAllMask};
    case kAllLevelMark: return {OutputMode::kLevel, kAllMask};
    // The locked outputs are the zero bits of the upper half: EF gives 0b0001.
    case kLockMark: return {OutputMode::kLock, ~(p2 >> 4) & kAllMask};
    case kInvertedMark: return {OutputMode::kInverted, p2 & kAllMask};
    default: break;
    }
    if (p1 == kAllStopMark && p2 == kAllStopMark)
        return {OutputMode::kStop, kAllMask};
    // The first byte alone is not enough: the second must be a choice from 0 to 2, or FF, which
    // reads as no choice.
    if (p1 == kSceneMark && (p2 < kOutputSceneChoices || p2 == kNoByte))
        return {OutputMode::kScene, 0, false, p2 == kNoByte ? -1 : p2};
    if (p1 <= full)
        return {OutputMode::kLevel, kPairMask};
    // A pattern known just from single outputs gives its mode with an empty mask, since this
    // command code names no output.
    return {SingleOutputMode(p1, p2, fiftySteps), 0};
}

// Items 0 to 9 are their own numbers and the item after them is sent as 15. No choice gives FF,
// which fills the whole byte once it is or-ed into the first parameter.
int SceneNumberOfItem(int item)
{
    if (item < 0)
        return kSceneNumberOnly;
    return item < kSpecialSceneItem ? item : kSpecialSceneNumber;
}

// Accepts both 10 and 15 for the special item, although the encoder writes 15. Numbers 11 to 14
// have no item and give -1.
int SceneItemOfNumber(int number)
{
    if (number < kSpecialSceneItem)
        return number;
    return number == kSpecialSceneItem || number == kSpecialSceneNumber ? kSpecialSceneItem : -1;
}

// The group number is not a plain bit mask: 1 to 3 address the first two motors, 5 to 7 the last
// two, and 4 all four. Other numbers address none.
int ShutterGroupMotors(int group)
{
    switch (group) {
    case 1: return 0b0001;
    case 2: return 0b0010;
    case 3: return 0b0011;
    case 5: return 0b0100;
    case 6: return 0b1000;
    case 7: return 0b1100;
    case 4: return 0b1111;
    default: return 0;
    }
}

// An empty field counts as 0 and the rest is cut to whole tens: 47 gives 4, and anything from 100
// up gives 10, which still fits in four bits.
int TenthsOfPercent(std::optional<int> field)
{
    return std::min(field.value_or(0), kShutterPercentMax) / kShutterTenth;
}

// Makes the second byte for functions 3 to 9 and works as a pair with RegulatorFunctionForm.
// Functions 8 and 9 send the same FE and differ by their form alone.
std::uint8_t RegulatorFunctionByte(const RegulatorSettings& s, bool fiftySteps)
{
    switch (s.function) {
    case 3: return static_cast<std::uint8_t>(s.item < 0 ? kNoByte : kRegulatorChoiceUp | s.item);
    case 4: return static_cast<std::uint8_t>(s.item < 0 ? kNoByte : s.item);
    case 5: return s.percent ? static_cast<std::uint8_t>(DimLevelOfPercent(*s.percent, fiftySteps)) : kRegulatorOffMark;
    case 6: return kRegulatorOffMark;
    case 7:
        if (s.item < 0)
            return kRegulatorSecondMark;
        // The first variable is sent as 0F and later ones as their item less one, so item 3 goes
        // out as 2 and comes back as 3.
        return static_cast<std::uint8_t>(s.item == 0 ? kRegulatorFirstVariableItem : s.item - 1);
    default: return kRegulatorSecondMark;   // 8 and 9
    }
}

std::uint8_t RegulatorFunctionForm(int function)
{
    switch (function) {
    case 5: case 9: return kRegulatorPercentForm;
    case 7: return kRegulatorVariableForm;
    default: return kRegulatorChoiceForm;   // 3, 4, 6 and 8
    }
}

// Bits 5 and 4 carry the function plus one, bit 3 the sign, and bits 2 to 0 the top of the raw
// value. Regulator 1, function 0 and a raw value of 300 (12C hex), if within the limit, give 51
// and 2C.
std::optional<CommandRecord> EncodeRegulatorValue(const RegulatorSettings& s, const RegulatorValueSource& source,
                                                  int p1)
{
    p1 |= (s.function + 1) << kRegulatorFunctionShift;
    double x = s.value;
    // The sign goes into its own bit and the size is converted alone, so the range checks below
    // work on the size.
    if (x < 0) {
        p1 |= kRegulatorNegativeBit;
        x = -x;
    }
    // The fraction is dropped and the result narrowed to 16 bits. A size such as 40000 turns
    // negative there and is refused by the range check.
    int raw = static_cast<std::int16_t>(
        static_cast<int>(ConvertVariableValue(source.kind, 0, false, source.stepFlag, x)));
    // Function 1 of a plain value carries its value less 1000; below 1000 it has no form.
    if (source.kind == 0 && s.function == 1) {
        if (raw < kRegulatorFunctionOffset)
            return std::nullopt;
        // A raw 1234 is sent as 234, and the decoder adds the 1000 back.
        raw -= kRegulatorFunctionOffset;
    }
    if (raw < 0 || raw > kRegulatorValueLimit)
        return std::nullopt;
    return Record(Code::kRegulator, p1 | raw >> 8, raw & 0xFF);
}

std::optional<double> DecodeRegulatorValue(int function, std::uint8_t p1, std::uint8_t p2,
                                           const RegulatorValueSource& source)
{
    int raw = (p1 & kRegulatorHighBits) << 8 | p2;
    // The offset goes on before the sign, mirroring the encoder, which took it from the unsigned
    // size.
    if (source.kind == 0 && function == 1)
        raw += kRegulatorFunctionOffset;
    if ((p1 & kRegulatorNegativeBit) != 0)
        raw = -raw;
    const double value = ConvertVariableValue(0, source.kind, false, source.stepFlag, raw);
    // Zero comes back as an empty field.
    return value == 0 ? std::nullopt : std::optional<double>(value);
}

}  // namespace

// FF stands for an output outside 1 to kDimmerOutputs. OutputOfCommandCode does the reverse and
// gives 0 for a code it does not know.
std::uint8_t OutputCommandCode(int output)
{
    return output >= 1 && output <= kDimmerOutputs ? kOutputCodes[static_cast<std::size_t>(output - 1)] : kNoByte;
}

int OutputOfCommandCode(std::uint8_t code)
{
    const auto* found = std::ranges::find(kOutputCodes, code);
    return found != kOutputCodes.end() ? static_cast<int>(found - kOutputCodes.begin()) + 1 : 0;
}

// Out-of-range percentages are clamped and fractions dropped, not rounded: 33 percent on the
// 50-step scale is 16.5, is sent as 16 and reads back as 32.
int DimLevelOfPercent(double percent, bool fiftySteps)
{
    return static_cast<int>(std::clamp(percent, 0.0, 100.0) * (fiftySteps ? 0.5 : 2.0));
}

double PercentOfDimLevel(int level, bool fiftySteps)
{
    return std::min(level, kLargestLevel) * (fiftySteps ? 2.0 : 0.5);
}

// Bits above the four outputs are ignored. An empty mask, a mask of three outputs and any pair but
// the first two count as Other.
OutputSet OutputSetOfMask(int mask)
{
    mask &= kAllMask;
    if (std::popcount(static_cast<unsigned>(mask)) == 1)
        return OutputSet::Single;
    if (mask == kPairMask)
        return OutputSet::Pair;
    return mask == kAllMask ? OutputSet::All : OutputSet::Other;
}

// Scene, lock and inverted need no particular set, since their own parameter carries what they act
// on. For one output the modes are tested as a range, so the constants from kOff to kColour must
// stay in order.
bool OutputModeAvailable(int mode, OutputSet set)
{
    if (mode == OutputMode::kScene || mode == OutputMode::kLock || mode == OutputMode::kInverted)
        return true;
    switch (set) {
    case OutputSet::Single: return mode >= OutputMode::kOff && mode <= OutputMode::kColour;
    case OutputSet::Pair:
        return mode == OutputMode::kOff || mode == OutputMode::kOn || mode == OutputMode::kLevel ||
               mode == OutputMode::kColour;
    case OutputSet::All:
        return mode == OutputMode::kOff || mode == OutputMode::kOn || mode == OutputMode::kToggle ||
               mode == OutputMode::kLevel || mode == OutputMode::kStop;
    default: return false;
    }
}

// The three modes that suit any mask are settled first; the rest are refused unless the set of
// outputs has a form for them.
std::optional<CommandRecord> EncodeOutputCommand(const OutputCommandSettings& s, bool fiftySteps)
{
    const int mask = s.mask & kAllMask;
    switch (s.mode) {
    case OutputMode::kScene:
        return Record(Code::kOutputs, kSceneMark, s.sceneChoice < 0 ? kNoByte : s.sceneChoice);
    // Locked outputs are zeros in the upper half and the lower half is all ones: mask 0b0001 gives
    // EF.
    case OutputMode::kLock: return Record(Code::kOutputs, kLockMark, ~(mask << 4));
    case OutputMode::kInverted: return Record(Code::kOutputs, kInvertedMark, mask);
    default: break;
    }
    const OutputSet set = OutputSetOfMask(mask);
    if (!OutputModeAvailable(s.mode, set))
        return std::nullopt;
    if (set == OutputSet::Single)
        return EncodeSingleOutput(s, fiftySteps);
    return set == OutputSet::Pair ? EncodeOutputPair(s, fiftySteps) : EncodeAllOutputs(s, fiftySteps);
}

// A code that belongs to no output command gives a default result, and an unknown parameter
// pattern gives mode -1 with an empty mask.
DecodedOutputCommand DecodeOutputCommand(const CommandRecord& record, bool fiftySteps)
{
    const auto [code, p1, p2] = record;
    if (code == Code::kOutputs)
        return DecodeMultiOutput(p1, p2, fiftySteps);
    const int output = OutputOfCommandCode(code);
    if (output == 0)
        return {};
    const int mode = SingleOutputMode(p1, p2, fiftySteps);
    return {mode, mode < 0 ? 0 : MaskOfOutput(output)};
}

// Rounds down to a time the timer byte can hold. An empty field gives 6, 100 gives 96, 200 gives
// 180 and 1850 gives 1800; 1900 is 31 whole minutes, past the longest counted time, and jumps to
// 2400.
int NormaliseOutputTimerSeconds(std::optional<int> typed)
{
    const int t = typed.value_or(0);
    if (t < kTimerShortest)
        return kTimerShortest;
    if (t <= kTimerLongestShort)
        return t - t % kTimerSecondsStep;
    const int minutes = std::min(t, kTimerLongest) / kTimerMinute * kTimerMinute;
    return minutes > kTimerLongestCounted ? kTimerLongest : minutes;
}

// Expects normalised seconds, as other values could overrun the five count bits. 180 seconds still
// go out as 30 steps of 6; 240 seconds with choice 0 give 64 hex: 40 for the choice, 20 for
// minutes and a count of 4.
std::uint8_t EncodeOutputTimerByte(int seconds, int choice)
{
    int timer = std::max(choice + 1, 0) << kTimerChoiceShift;
    if (seconds > kTimerLongestShort)
        timer |= kTimerMinutesBit | (seconds >= kTimerLongest ? kTimerLongestCount : seconds / kTimerMinute);
    else
        timer |= std::max(seconds, 0) / kTimerSecondsStep;
    return static_cast<std::uint8_t>(timer);
}

// Minutes and steps are told apart by bit 5, and a count of 31 means 2400 seconds just in the
// minutes form; without the bit it is 186.
int OutputTimerSeconds(std::uint8_t timerByte)
{
    const int count = timerByte & kTimerCountBits;
    if ((timerByte & kTimerMinutesBit) == 0)
        return count * kTimerSecondsStep;
    return count == kTimerLongestCount ? kTimerLongest : count * kTimerMinute;
}

// No choice is stored as 0 and returns as -1.
int OutputTimerChoice(std::uint8_t timerByte)
{
    return ((timerByte & kTimerChoiceBits) >> kTimerChoiceShift) - 1;
}

bool IsHeldOutputTimer(std::uint8_t p1)
{
    return p1 == kTimerHeldMark;
}

// Steps of two percent on a base of 200: 35 gives 217 and returns as 34. The clamp keeps the byte
// within 201 to 250, the range by which the decoder knows this mode.
std::uint8_t RelativeLevelByte(int typedWhole)
{
    return static_cast<std::uint8_t>(kRelativeLevelBase +
                                     std::clamp(typedWhole, kRelativeLevelMin, kRelativeLevelMax) / 2);
}

// Meant for bytes of 201 and up; lower ones give zero or a negative number.
int RelativeLevelOfByte(std::uint8_t p1)
{
    return p1 * 2 - 2 * kRelativeLevelBase;
}

// Speed takes bits 7 and 6, depth plus one bits 5 and 4, and the count the rest. Speed 1, depth 2
// and count 5 give 40 + 30 + 05 = 75 hex. A missing depth is kept as 0, while a negative speed is
// sent as 0 and cannot be told from speed 0.
CommandRecord EncodeFlicker(const FlickerSettings& s)
{
    const int depth = s.depth < 0 ? 0 : (s.depth + 1) << kFlickerDepthShift;
    const int p1 = std::max(s.speed, 0) << kFlickerSpeedShift | depth | std::clamp(s.count, 0, kFlickerCountMax);
    return Record(OutputCommandCode(s.output), p1, kFlickerMark);
}

FlickerSettings DecodeFlicker(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    const int depth = ((p1 >> kFlickerDepthShift) & kFlickerDepths) - 1;
    return {OutputOfCommandCode(code), p1 >> kFlickerSpeedShift, depth, p1 & kFlickerCountBits};
}

// An empty field becomes 1, so typed input cannot give the count of 0 that the encoder would
// accept.
int NormaliseFlickerCountValue(std::optional<int> typed)
{
    return std::clamp(typed.value_or(0), 1, kFlickerCountMax);
}

// Counts half percents on either level scale and rounds, unlike DimLevelOfPercent: 33.3 gives 67
// and returns as 33.5. A direction other than 0 or 1 is marked FF and returns as -1.
CommandRecord EncodeRelativeDim(const RelativeDimSettings& s)
{
    const std::uint8_t mark = s.direction == 0 ? kRelativeUpMark : s.direction == 1 ? kRelativeDownMark : kNoByte;
    return Record(OutputCommandCode(s.output), static_cast<int>(std::lround(std::clamp(s.percent, 0.0, 100.0) * 2)), mark);
}

RelativeDimSettings DecodeRelativeDim(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    const int direction = p2 == kRelativeUpMark ? 0 : p2 == kRelativeDownMark ? 1 : -1;
    return {OutputOfCommandCode(code), direction, std::min<int>(p1, kLargestLevel) * 0.5};
}

// Mode 1, outputs 0b101 and scene 3 give 80 + 50 + 03 = D3 hex. For relays the first byte is the
// bare scene number, and its empty upper half is what DecodeLightScene looks for.
CommandRecord EncodeLightScene(const LightSceneSettings& s)
{
    if (s.mode < 0)
        return Record(Code::kLightScene, kNoByte, kNoByte);
    if (s.mode == 2)
        return Record(Code::kLightScene, kSceneNumberOnly, s.scene < 0 ? kNoByte : s.scene);
    const int number = SceneNumberOfItem(s.scene);
    if (s.relays)
        return Record(Code::kLightScene, number, s.relayMask);
    const int p1 = s.mode << 7 | (s.outputs & 0b111) << kSceneOutputShift | number;
    return Record(Code::kLightScene, p1, s.noRamp ? kNoByte : s.ramp);
}

LightSceneSettings DecodeLightScene(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    LightSceneSettings s;
    // Must come first, because FF would otherwise read as mode 1 with all outputs and scene 15.
    if (p1 == kSceneNumberOnly) {
        s.mode = 2;
        // Numbers from 10 up, FF for no scene among them, give -1.
        s.scene = p2 < kSpecialSceneItem ? p2 : -1;
        return s;
    }
    s.mode = (p1 & kSceneModeBit) != 0 ? 1 : 0;
    s.scene = SceneItemOfNumber(p1 & kSceneNumberBits);
    if ((p1 & kSceneTargetBits) == 0) {
        s.relays = true;
        s.relayMask = p2;
        return s;
    }
    s.outputs = (p1 & kSceneOutputBits) >> kSceneOutputShift;
    s.noRamp = p2 == kNoByte;
    s.ramp = p2;
    return s;
}

// Each pair owns two neighbouring bits in both parameters. Pair 1 with item 2 uses bits 2 and 3:
// the first parameter gets 0C and the second 08. Items outside 1 to 4 leave the pair's bits clear.
CommandRecord EncodeMotorRelayPairs(const std::array<int, kMotorPairs>& items)
{
    int p1 = 0;
    int p2 = 0;
    for (int k = 0; k < kMotorPairs; ++k) {
        const int first = 1 << (2 * k);
        const int second = first << 1;
        switch (items[static_cast<std::size_t>(k)]) {
        case 1: p2 |= first | second; break;
        case 2: p1 |= first | second; p2 |= second; break;
        case 3: p1 |= first | second; break;
        case 4: p1 |= first; p2 |= first; break;
        default: break;
        }
    }
    return Record(Code::kRelayStates, p1, p2);
}

// Both bits in the second parameter decide for item 1 before the first parameter is looked at.
// Items 2 and 3 then differ by one bit, and a pattern the encoder does not make gives 0.
std::array<int, kMotorPairs> DecodeMotorRelayPairs(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    std::array<int, kMotorPairs> items{};
    for (int k = 0; k < kMotorPairs; ++k) {
        const int first = 1 << (2 * k);
        const int second = first << 1;
        int& item = items[static_cast<std::size_t>(k)];
        if ((p2 & first) != 0 && (p2 & second) != 0)
            item = 1;
        else if ((p1 & first) != 0 && (p1 & second) != 0)
            item = (p2 & second) != 0 ? 2 : 3;
        else if ((p1 & first) != 0 && (p2 & first) != 0)
            item = 4;
    }
    return items;
}

// Goes by the command code alone, so a timed run, which is sent with the code of output A1 or A2,
// counts as Other.
MotorForm MotorFormOfCommand(const CommandRecord& record)
{
    switch (record[0]) {
    case Code::kRelayStates: return MotorForm::RelayPairs;
    case Code::kOutputs: return MotorForm::Outputs;
    case Code::kShutterGroup: return MotorForm::ShutterGroup;
    case Code::kShutterExtended: return MotorForm::Extended;
    default: return MotorForm::Other;
    }
}

std::optional<CommandRecord> EncodeMotorOutputAction(int action, int runOutput, int runMs)
{
    switch (action) {
    case 0: return Record(Code::kOutputs, kMotorStopMark, kMotorStopMark);
    case 1: return Record(Code::kOutputs, kMotorMark, 0);
    case 2: return Record(Code::kOutputs, 0, kMotorMark);
    case 3: return Record(Code::kOutputs, 0, 0);
    case kMotorRunAction: {
        const RampDuration run = FindRampCodeForDuration(runMs);
        // Code 0 means that no ramp fits the duration, so no command is made.
        if (run.code == 0)
            return std::nullopt;
        return Record(runOutput == 1 ? Code::kOutputA2 : Code::kOutputA1, run.factorByte, run.code);
    }
    default: return Record(Code::kOutputs, kNoByte, kNoByte);
    }
}

// Reads the two parameters and not the code, so check the form first. Stop and every unknown
// pattern give 0.
int DecodeMotorOutputAction(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    if (p1 == kMotorMark && p2 == 0)
        return 1;
    if (p1 == 0 && p2 == kMotorMark)
        return 2;
    return p1 == 0 && p2 == 0 ? 3 : 0;
}

// Most actions keep the group in the low bits and their form above it. The relay action instead
// makes a relay command, which DecodeShutterGroup cannot read back.
CommandRecord EncodeShutterGroup(const ShutterGroupSettings& s)
{
    switch (s.action) {
    case 0: return Record(Code::kShutterGroup, s.group | kShutterSimpleForm, 1);
    case 1: return Record(Code::kShutterGroup, s.group | kShutterSimpleForm, 2);
    case kShutterRelayAction: {
        const int motors = ShutterGroupMotors(s.group);
        std::array<int, kMotorPairs> items{};
        // Each motor of the group gets item 2 and the others 0, so group 5 fills just the third
        // pair.
        for (int k = 0; k < kMotorPairs; ++k)
            items[static_cast<std::size_t>(k)] = (motors >> k & 1) != 0 ? 2 : 0;
        return EncodeMotorRelayPairs(items);
    }
    case 3: return Record(Code::kShutterGroup, s.group | kShutterSimpleForm, 3);
    case 4: return Record(Code::kShutterGroup, s.group | kShutterSimpleForm, 0);
    case kShutterPositionAction:
        return Record(Code::kShutterGroup, s.group | kShutterPositionForm,
                      std::clamp(s.value, 0, kShutterPositionMax) / 2);
    case kShutterSlatAction:
        return Record(Code::kShutterGroup, s.group | kShutterSlatForm, std::clamp(s.value, 0, kShutterSlatMax));
    case 7: return Record(Code::kShutterGroup, s.group | kShutterEndForm, 0);
    default: return Record(Code::kShutterGroup, s.group, kNoByte);
    }
}

ShutterGroupSettings DecodeShutterGroup(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    ShutterGroupSettings s;
    s.group = p1 & kShutterGroupBits;
    if ((p1 & kShutterSimpleForm) == kShutterSimpleForm) {
        // Reverses the simple-form bytes of the encoder: byte 0 is action 4, 1 is 0, 2 is 1 and 3
        // is 3.
        constexpr std::array<int, 4> kActionOfByte{4, 0, 1, 3};
        s.action = p2 < kActionOfByte.size() ? kActionOfByte[p2] : 0;
    } else if ((p1 & kShutterEndForm) == kShutterEndForm && p2 == 0) {
        s.action = 7;
    } else if ((p1 & kShutterPositionBit) != 0) {
        s.action = kShutterPositionAction;
        s.value = 2 * p2;
    } else if ((p1 & kShutterSlatBit) != 0) {
        s.action = kShutterSlatAction;
        s.value = p2;
    }
    return s;
}

// Motors fill the low four bits and the function the high four. With motorFourOnly the chosen
// motors are ignored and bit 3 is sent.
CommandRecord EncodeShutterExtended(const ShutterExtendedSettings& s, bool motorFourOnly)
{
    const int motors = motorFourOnly ? kMotorFourOnly : s.motors & 0b1111;
    const int p1 = motors | s.function << kShutterFunctionShift;
    int p2 = kNoByte;
    switch (s.function) {
    case 1:
    case 2: p2 = s.fieldA ? std::min(*s.fieldA, kShutterPercentMax) : kNoByte; break;
    // Two fields share the byte in tens: 47 and 100 give 4A hex and return as 40 and 100. Unlike
    // functions 1 and 2, an empty field goes out as 0.
    case 3: p2 = TenthsOfPercent(s.fieldA) << 4 | (TenthsOfPercent(s.fieldB) & 0x0F); break;
    case 4:
    case 5: p2 = s.number; break;
    default: break;
    }
    return Record(Code::kShutterExtended, p1, p2);
}

ShutterExtendedSettings DecodeShutterExtended(const CommandRecord& record)
{
    const auto [code, p1, p2] = record;
    ShutterExtendedSettings s;
    s.motors = p1 & 0x0F;
    s.function = p1 >> kShutterFunctionShift;
    if (s.function == 3) {
        s.fieldA = (p2 >> 4) * kShutterTenth;
        s.fieldB = (p2 & 0x0F) * kShutterTenth;
    } else if (s.function == 4 || s.function == 5) {
        s.number = p2;
    } else if (p2 != kNoByte) {   // an empty field A is sent as FF and reopens empty
        s.fieldA = p2;
    }
    return s;
}

// A state is two bits, the upper in the first parameter and the lower in the second. Relay 0 in
// state 1 and relay 1 in state 2 give 02 and 01.
CommandRecord EncodeRelayStates(const std::array<int, kRelayCount>& states)
{
    int p1 = 0;
    int p2 = 0;
    for (int i = 0; i < kRelayCount; ++i) {
        const int state = states[static_cast<std::size_t>(i)];
        if (state == 2 || state == 3)
            p1 |= 1 << i;
        if (state == 1 || state == 3)
            p2 |= 1 << i;
    }
    return Record(Code::kRelayStates, p1, p2);
}

std::array<int, kRelayCount> DecodeRelayStates(const CommandRecord& record)
{
    std::array<int, kRelayCount> states{};
    for (int i = 0; i < kRelayCount; ++i)
        states[static_cast<std::size_t>(i)] = (record[1] >> i & 1) * 2 + (record[2] >> i & 1);
    return states;
}

bool IsRelayStatesCommand(const CommandRecord& record)
{
    return record[0] == Code::kRelayStates;
}

CommandRecord EncodeRelayMask(int mask)
{
    return Record(Code::kOutputs, kRelayMaskMark, mask);
}

// Ask this before decoding as an output command: F4 is 244, which DecodeOutputCommand would take
// for a relative level.
bool IsRelayMaskCommand(const CommandRecord& record)
{
    return record[0] == Code::kOutputs && record[1] == kRelayMaskMark;
}

CommandRecord EncodeRelayTimer(std::int64_t ms, int mask)
{
    return Record(Code::kRelayTimer, FindNearestTimeCode(ms), mask);
}

// Step 1 moves to the code before if the time already sits on a code, and otherwise just settles
// on the nearest. Step 2 takes the code after it. Any other step picks the closer of the two
// values, and a tie keeps the nearest code's value.
std::int64_t StepRelayTimer(std::int64_t ms, int step)
{
    const std::uint8_t code = FindNearestTimeCode(ms);
    const std::int64_t nearest = GetTimeCodeValue(code);
    const std::int64_t next = GetTimeCodeValue(static_cast<std::uint8_t>(code + 1));
    switch (step) {
    case 1: return nearest == ms ? GetTimeCodeValue(static_cast<std::uint8_t>(code - 1)) : nearest;
    case 2: return next;
    default: return ms - nearest > next - ms ? next : nearest;
    }
}

std::optional<CommandRecord> EncodeRegulator(const RegulatorSettings& s, const RegulatorValueSource& source,
                                             bool fiftySteps)
{
    // A function out of range gives the empty command, while an empty optional means that the
    // value itself cannot be sent.
    if (s.function < 0 || s.function >= kRegulatorFunctions)
        return kEmptyCommandRecord;
    const int p1 = s.regulator << kRegulatorShift;
    // Functions 0 to 2 carry a number spread over both bytes; the others have a fixed form and one
    // byte of content.
    if (s.function <= 2)
        return EncodeRegulatorValue(s, source, p1);
    return Record(Code::kRegulator, p1 | RegulatorFunctionForm(s.function), RegulatorFunctionByte(s, fiftySteps));
}

DecodedRegulator DecodeRegulator(const CommandRecord& record, const RegulatorValueSource& source, bool fiftySteps)
{
    const auto [code, p1, p2] = record;
    DecodedRegulator d;
    d.regulator = p1 >> kRegulatorShift;
    const int form = p1 & kRegulatorFormBits;
    // Tells functions 3 and 4 by a second byte of 00 to 03, with or without the top bit. It must
    // precede the general choice form, which would read them as function 6.
    if ((p1 & kRegulatorChoiceFormMask) == kRegulatorChoiceForm && (p2 & kRegulatorChoiceValueMask) == 0) {
        d.function = (p2 & kRegulatorChoiceUp) != 0 ? 3 : 4;
        d.item = p2 & kRegulatorChoiceItemBits;
    } else if (form == kRegulatorChoiceForm && p2 == kRegulatorSecondMark) {
        d.function = 8;
    } else if (form == kRegulatorPercentForm && p2 == kRegulatorSecondMark) {
        d.function = 9;
    } else if (form == kRegulatorPercentForm) {   // bit 3 set is the choice form of function 6
        d.function = 5;
        if (p2 != kRegulatorOffMark)
            d.percent = PercentOfDimLevel(p2, fiftySteps);
    } else if (form == kRegulatorChoiceForm) {
        d.function = 6;
    } else if (form == kRegulatorVariableForm) {
        d.function = 7;
        d.item = p2 == kRegulatorFirstVariableItem ? 0 : p2 + 1;
    } else if ((p1 & kRegulatorHighBits) != kRegulatorHighBits) {
        // Empty function bits give -1, and then no value is decoded.
        d.function = ((p1 & kRegulatorValueFormBits) >> kRegulatorFunctionShift) - 1;
        if (d.function >= 0)
            d.value = DecodeRegulatorValue(d.function, p1, p2, source);
    }
    return d;
}
