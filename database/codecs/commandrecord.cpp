// commandrecord.cpp — which command family a stored record belongs to, by its code and, for a few codes, its parameters.
#include "database/codecs/commandrecord.h"

#include "protocol/commandcodes.h"

namespace {

namespace Cat = CommandCategory;

// Codes whose family follows from the code alone; kNone where the parameters decide or the
// code is unknown.
constexpr std::array<std::int8_t, 110> kFamilyOfCode = [] {
    std::array<std::int8_t, 110> table{};
    // Codes that no set() call below names, such as 18, keep kNone, so a forgotten code reads as
    // unknown instead of as family 0.
    table.fill(Cat::kNone);
    const auto set = [&table](std::initializer_list<int> codes, int category) {
        for (int code : codes)
            table[static_cast<std::size_t>(code)] = static_cast<std::int8_t>(category);
    };
    set({0}, Cat::kUnprogrammed);
    set({2, 24}, Cat::kLed);
    set({6}, Cat::kStatusCommand);
    set({9, 10, 11, 12, 13, 17, 21, 25}, Cat::kLockTime);
    set({16}, Cat::kLightScene);
    set({20}, Cat::kRelayTimer);
    set({23}, Cat::kKeySend);
    set({26, 36}, Cat::kMotor);
    set({27, 28, 29}, Cat::kDelayedKeySend);
    set({30}, Cat::kRegulator);
    set({31, 40}, Cat::kPeriphery);
    set({33}, Cat::kDali);
    set({41, 42}, Cat::kCounting);
    set({44}, Cat::kThreshold);
    set({64}, Cat::kBeep);
    set({100}, Cat::kDynamicGroup);
    set({104}, Cat::kStatusMessage);
    return table;
}();

constexpr std::uint8_t kBothMotorMarks = 0xFE;
constexpr std::uint8_t kRelayMark = 0xF4;
constexpr std::uint8_t kKeyFormBits = 0xC0;
constexpr std::uint8_t kKeyFormOfStatus = 0x40;
constexpr std::uint8_t kLockKeysA = 0xFE;
constexpr std::uint8_t kLockKeysB = 0xFD;
constexpr std::uint8_t kLedLevelBits = 0xC0;
constexpr std::uint8_t kPeripheryMark = 0x70;
constexpr std::uint8_t kThresholdLockBit = 0x40;
constexpr std::uint8_t kRelays1to4 = 0x0F;
constexpr std::uint8_t kRelays5to8 = 0xF0;

// The motor mark counts in either parameter, but 0xFE means a motor only when both bytes carry it.
// The motor test comes first, so {0xF4, 0xE4} is a motor and not a relay.
int OutputFamily(std::uint8_t p1, std::uint8_t p2)
{
    if (p1 == kMotorMark || p2 == kMotorMark || (p1 == kBothMotorMarks && p2 == kBothMotorMarks))
        return Cat::kMotor;
    return p1 == kRelayMark ? Cat::kRelay : Cat::kOutput;
}

int DimFamily(std::uint8_t p2)
{
    if (p2 == kFlickerMark)
        return Cat::kFlicker;
    return p2 == kRelativeUpMark || p2 == kRelativeDownMark ? Cat::kRelativeDim : Cat::kOutput;
}

// Both parameters are merged because a relay touched by either one counts. With p1 = 0x10 and p2 =
// 0x01 the union is 0x11, so either shutter flag alone turns the record into a motor command; with
// neither flag set it stays a relay command.
int RelayFamily(std::uint8_t p1, std::uint8_t p2, const CommandRecordFacts& facts)
{
    const int relays = p1 | p2;
    if ((facts.shutterRelays1to4 && (relays & kRelays1to4) != 0) ||
        (facts.shutterRelays5to8 && (relays & kRelays5to8) != 0))
        return Cat::kMotor;
    return Cat::kRelay;
}

// Both top bits must be set for a level: 0xC5 is one, while 0x70 has just one of them and goes on
// to the periphery test.
int LedFamily(std::uint8_t p1)
{
    if ((p1 & kLedLevelBits) == kLedLevelBits)
        return Cat::kLedLevel;
    return p1 == kPeripheryMark ? Cat::kPeriphery : Cat::kLed;
}

}  // namespace

// Codes whose parameters matter are settled in the switch; the others fall through to the table.
int CategoryOfCommand(const CommandRecord& record, const CommandRecordFacts& facts)
{
    const auto [code, p1, p2] = record;
    switch (code) {
    case 1: return OutputFamily(p1, p2);
    case 3: case 4: case 5: case 35: return DimFamily(p2);
    case 7: return (p1 & kKeyFormBits) == kKeyFormOfStatus ? Cat::kKeySend : Cat::kStatusCommand;
    case 8: return p1 == kLockKeysA || p1 == kLockKeysB ? Cat::kKeyLock : Cat::kDelayedKeySend;
    case 19: return RelayFamily(p1, p2, facts);
    case 22: return LedFamily(p1);
    case Command::kSetThreshold:
        // The lock bit counts only for a register target. For other targets the same bytes remain
        // a threshold command.
        return (p1 & kThresholdLockBit) != 0 && facts.registerTarget ? Cat::kLockTime : Cat::kThreshold;
    case Command::kSelectKeyTable: return p1 == SelectKeyTableCode::kTable ? Cat::kKeyTable : Cat::kNone;
    default: break;
    }
    // The bound keeps codes from 110 up, including the empty record's 0xFF, from reading past the
    // table.
    return code < kFamilyOfCode.size() ? kFamilyOfCode[code] : Cat::kNone;
}
