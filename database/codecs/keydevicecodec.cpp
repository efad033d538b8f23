// keydevicecodec.cpp — record layouts of key sending, delayed key sending, the key lock and the lock times.
#include "database/codecs/keydevicecodec.h"

#include <algorithm>

#include "protocol/commandcodes.h"
#include "telegramtexts/moduleidentity.h"

namespace {

namespace Key = KeyAndLockCode;

constexpr std::uint8_t kNoDelayByte = 0xFF;
constexpr std::array<int, kDelayUnitCount> kDelayUnitLimits{60, 90, 50, 45};
// Each offset is the sum of the limits before it (60, 60 + 90, 60 + 90 + 50), so the four units
// share one byte without overlap and end at 200 + 45 = 245. A changed limit moves the offsets
// after it.
constexpr std::array<int, kDelayUnitCount> kDelayUnitOffsets{0, 60, 150, 200};

constexpr std::uint8_t kOldKeySendMark = 0x40;
// Three tables of two bits fill bits 0-5; the old form's mark occupies the two bits above them.
constexpr int kOldKeySendTables = 3;
constexpr int kActionBits = 2;
constexpr int kActionMask = 3;

constexpr std::array<std::uint8_t, kKeyTablesMax> kDelayedKeyCodes{Key::kDelayedKeysA, Key::kDelayedKeysB,
                                                                   Key::kDelayedKeysC, Key::kDelayedKeysD};
constexpr std::uint8_t kCancelDelay = 0;
constexpr std::uint8_t kCancelKeys = 0xFF;

constexpr std::array<std::uint8_t, kKeyTablesMax> kLockStateCodes{Key::kLockStatesA, Key::kLockStatesB,
                                                                  Key::kLockStatesC, Key::kLockStatesD};
// The percentage is stored as a count of 8 % steps in the high four bits, beside the output bits
// in the low four.
constexpr int kLockPercentStep = 8;
constexpr int kPercentShift = 4;
constexpr std::uint8_t kOutputBits = 0x0F;
constexpr std::uint8_t kThresholdLockMark = 0x40;
constexpr int kRegisterShift = 4;
constexpr int kStateInP2 = 1;   // state bit 0: the row's bit in parameter 2
constexpr int kStateInP1 = 2;   // state bit 1: the row's bit in parameter 1
constexpr int kThresholdLocked = 1;
constexpr int kThresholdLockedLow = 2;

std::uint8_t KeyRecordByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

bool RegularKeyTargetFrom(const ModuleIdentity& target, std::int32_t firmware)
{
    return target.IsRegularModule() && target.GetFirmwareDate() >= firmware;
}

// Bits are only ever added, so the caller must zero both parameters first. Row i uses bit i of
// each: state 3 in row 2 sets 0x04 in both bytes.
void PutRowStates(const std::array<int, kKeyRows>& states, CommandRecord& record)
{
    for (int i = 0; i < kKeyRows; ++i) {
        const int state = states[static_cast<std::size_t>(i)];
        if ((state & kStateInP2) != 0)
            record[2] |= KeyRecordByte(1 << i);
        if ((state & kStateInP1) != 0)
            record[1] |= KeyRecordByte(1 << i);
    }
}

std::array<int, kKeyRows> RowStates(const CommandRecord& record)
{
    std::array<int, kKeyRows> states{};
    for (int i = 0; i < kKeyRows; ++i)
        states[static_cast<std::size_t>(i)] = ((record[2] >> i) & 1) * kStateInP2 + ((record[1] >> i) & 1) * kStateInP1;
    return states;
}

}  // namespace

int DelayUnitLimit(int unit)
{
    return unit >= 0 && unit < kDelayUnitCount ? kDelayUnitLimits[static_cast<std::size_t>(unit)] : 0;
}

// A count is at least 1. For an unknown unit DelayUnitLimit returns 0, which here means no upper
// limit rather than a limit of zero.
int LimitDelayCount(int typed, int unit)
{
    const int count = std::max(typed, 1);
    const int limit = DelayUnitLimit(unit);
    return limit > 0 ? std::min(count, limit) : count;
}

// Adds the unit's offset: 5 of unit 1 becomes 65. The count is not checked here and must already
// be within its unit's limit, as 61 of unit 0 would read back as 1 of unit 1.
std::uint8_t EncodeDelayByte(const DelayCount& delay)
{
    if (delay.unit < 0 || delay.unit >= kDelayUnitCount)
        return kNoDelayByte;
    return KeyRecordByte(delay.count + kDelayUnitOffsets[static_cast<std::size_t>(delay.unit)]);
}

DelayCount DecodeDelayByte(std::uint8_t delayByte)
{
    for (int unit = kDelayUnitCount - 1; unit > 0; --unit) {
        const int offset = kDelayUnitOffsets[static_cast<std::size_t>(unit)];
        // The comparison is strict because the offset value itself is the last count of the unit
        // below: 150 is 90 of unit 1, 151 is 1 of unit 2. Searching from the highest unit down
        // makes the first match the right one.
        if (delayByte > offset)
            return {unit, delayByte - offset};
    }
    return {0, delayByte};
}

bool UsesNewKeySendCode(const ModuleIdentity& target)
{
    return target.GetFirmwareDate() >= kFirstWithNewKeySend;
}

int KeySendTableCount(const ModuleIdentity& target)
{
    const int tables = std::clamp(target.GetBaseKeyTableCount(), 0, kKeyTablesMax);
    // A fourth table would fall on the bits that hold the old code's mark, hence the cap at three
    // for older firmware.
    return UsesNewKeySendCode(target) ? tables : std::min(tables, kOldKeySendTables);
}

// Table k's action takes bits 2k and 2k + 1 of parameter 1. Actions 1, 2, 0 give 1 + 8 = 0x09, or
// 0x49 with the old mark. With the old code tableCount must not exceed three, which
// KeySendTableCount ensures.
CommandRecord EncodeKeySend(const KeySendSettings& settings, int tableCount, bool newCode)
{
    CommandRecord record{newCode ? Key::kSendKeys : Key::kSendKeysOld, newCode ? std::uint8_t{0} : kOldKeySendMark,
                         settings.keys};
    for (int k = 0; k < std::min(tableCount, kKeyTablesMax); ++k)
        record[1] |= KeyRecordByte((settings.actions[static_cast<std::size_t>(k)] & kActionMask) << (kActionBits * k));
    return record;
}

KeySendSettings DecodeKeySend(const CommandRecord& record, int tableCount)
{
    KeySendSettings settings;
    settings.keys = record[2];
    // Tables beyond tableCount keep their default action. With the old code's count of at most
    // three, the mark bits are never read as an action.
    for (int k = 0; k < std::min(tableCount, kKeyTablesMax); ++k)
        settings.actions[static_cast<std::size_t>(k)] = (record[1] >> (kActionBits * k)) & kActionMask;
    return settings;
}

CommandRecord EncodeDelayedKeySend(const DelayedKeySendSettings& settings)
{
    // Starting from the empty record means a table out of range leaves code 0xFF, which
    // IsEmptyCommandRecord reports as an empty slot.
    CommandRecord record = kEmptyCommandRecord;
    if (settings.table >= 0 && settings.table < kKeyTablesMax)
        record[0] = kDelayedKeyCodes[static_cast<std::size_t>(settings.table)];
    // Cancelling is sent as delay byte 0 with all eight key bits set. A count limited by
    // LimitDelayCount is at least 1, so a real delay cannot produce that byte.
    if (settings.cancel) {
        record[1] = kCancelDelay;
        record[2] = kCancelKeys;
    } else {
        record[1] = EncodeDelayByte(settings.delay);
        record[2] = settings.keys;
    }
    return record;
}

DelayedKeySendSettings DecodeDelayedKeySend(const CommandRecord& record)
{
    DelayedKeySendSettings settings;
    const auto* code = std::ranges::find(kDelayedKeyCodes, record[0]);
    settings.table = code != kDelayedKeyCodes.end() ? static_cast<int>(code - kDelayedKeyCodes.begin()) : -1;
    // Both bytes must match; delay byte 0 with other key bits decodes as an ordinary delayed send
    // with count 0.
    settings.cancel = record[1] == kCancelDelay && record[2] == kCancelKeys;
    if (!settings.cancel) {
        settings.keys = record[2];
        settings.delay = DecodeDelayByte(record[1]);
    }
    return settings;
}

int LimitKeyLockSeconds(int typed)
{
    return std::clamp(typed, 1, kKeyLockSecondsMax);
}

CommandRecord EncodeKeyLock(const KeyLockSettings& settings)
{
    // Release shares its parameter 1 with the second lock form and differs from it by the time
    // byte 0. LimitKeyLockSeconds never returns less than 1, so a timed lock cannot turn into a
    // release.
    if (settings.release)
        return {Key::kDelayedKeysA, Key::kLockKeysOrRelease, 0};
    return {Key::kDelayedKeysA, settings.secondForm ? Key::kLockKeysOrRelease : Key::kLockKeys,
            settings.forGood ? Key::kLockForGood : KeyRecordByte(LimitKeyLockSeconds(settings.seconds))};
}

KeyLockSettings DecodeKeyLock(const CommandRecord& record)
{
    KeyLockSettings settings;
    const auto [code, p1, p2] = record;
    if (p1 == Key::kLockKeysOrRelease && p2 == 0) {
        settings.release = true;
        return settings;
    }
    // A first-form lock with time 0 is not something EncodeKeyLock writes; it yields the default
    // settings.
    if (p1 == Key::kLockKeys && p2 == 0)
        return settings;
    settings.secondForm = p1 == Key::kLockKeysOrRelease;
    settings.forGood = p2 == Key::kLockForGood;
    // The for-good value shares the byte with the seconds, so it must not show up as a duration.
    settings.seconds = settings.forGood ? 0 : p2;
    return settings;
}

bool LockKindOffered(int kind, const ModuleIdentity& target)
{
    switch (kind) {
    case LockKind::kRelayStates: return RegularKeyTargetFrom(target, kFirstWithLockRelay);
    case LockKind::kThresholds: return RegularKeyTargetFrom(target, kFirstWithNewVariables);
    // The remaining kinds do not depend on the target; only the range of the number is checked.
    default: return kind >= 0 && kind < LockKind::kCount;
    }
}

bool HasLockPercent(const ModuleIdentity& target)
{
    return RegularKeyTargetFrom(target, kFirstWithLockPercent);
}

// Integer division rounds down to a multiple of 8 after clamping: 50 becomes 48.
int LimitLockPercent(int typed)
{
    return std::clamp(typed, 0, kLockPercentMax) / kLockPercentStep * kLockPercentStep;
}

// An unknown kind returns the empty record untouched. Key states with a table out of range also
// keep code 0xFF and so still count as empty, although their parameters are filled in.
CommandRecord EncodeLockTime(const LockTimeSettings& settings)
{
    CommandRecord record = kEmptyCommandRecord;
    switch (settings.kind) {
    case LockKind::kKeyStates:
    case LockKind::kRelayStates:
        if (settings.kind == LockKind::kRelayStates)
            record[0] = Key::kLockRelays;
        else if (settings.table >= 0 && settings.table < kKeyTablesMax)
            record[0] = kLockStateCodes[static_cast<std::size_t>(settings.table)];
        // The record starts as 0xFF bytes, and PutRowStates can only set bits, so the parameters
        // are cleared first.
        record[1] = record[2] = 0;
        PutRowStates(settings.states, record);
        break;
    case LockKind::kKeys:
        record = {Key::kLockKeysTimed, EncodeDelayByte(settings.delay), settings.mask};
        break;
    case LockKind::kOutputsDimmed:
    case LockKind::kOutputs: {
        const bool dimmed = settings.kind == LockKind::kOutputsDimmed;
        record = {dimmed ? Key::kLockOutputsDimmed : Key::kLockOutputs, EncodeDelayByte(settings.delay),
                  settings.mask};
        // The step count goes into the high four bits: 50 % is limited to 48, which is 6 steps, or
        // 0x60. It is ORed onto the mask, so the mask must leave those bits clear. A negative
        // percentage adds nothing.
        if (dimmed && settings.percent >= 0)
            record[2] |= KeyRecordByte(LimitLockPercent(settings.percent) / kLockPercentStep << kPercentShift);
        break;
    }
    case LockKind::kThresholds:
        // The register number lies in bits 4-5 below the lock mark: register 2 gives 0x40 + 0x20 =
        // 0x60.
        record = {Command::kSetThreshold, KeyRecordByte(kThresholdLockMark + (settings.reg & 3) * (1 << kRegisterShift)), 0};
        // Both locked states set the row's bit in parameter 1. The low one also sets two bits in
        // parameter 2, one in each block of kLockThresholdRows bits.
        for (int i = 0; i < kLockThresholdRows; ++i) {
            const int state = settings.states[static_cast<std::size_t>(i)];
            if (state == kThresholdLocked || state == kThresholdLockedLow)
                record[1] |= KeyRecordByte(1 << i);
            if (state == kThresholdLockedLow)
                record[2] |= KeyRecordByte(1 << i | 1 << (i + kLockThresholdRows));
        }
        break;
    default: break;
    }
    return record;
}

// The code byte selects the layout, and a code matching none of them returns the default settings.
// The key-state branch sets no kind and relies on the default.
LockTimeSettings DecodeLockTime(const CommandRecord& record, bool percentField)
{
    LockTimeSettings settings;
    const auto [code, p1, p2] = record;
    if (const auto* table = std::ranges::find(kLockStateCodes, code); table != kLockStateCodes.end()) {
        settings.table = static_cast<int>(table - kLockStateCodes.begin());
        settings.states = RowStates(record);
    } else if (code == Key::kLockRelays) {
        settings.kind = LockKind::kRelayStates;
        settings.states = RowStates(record);
    } else if (code == Key::kLockKeysTimed || code == Key::kLockOutputs || code == Key::kLockOutputsDimmed) {
        settings.kind = code == Key::kLockKeysTimed ? LockKind::kKeys
                        : code == Key::kLockOutputs ? LockKind::kOutputs
                                                    : LockKind::kOutputsDimmed;
        settings.delay = DecodeDelayByte(p1);
        // With dimmed outputs the high four bits are a percentage, so they are stripped from the
        // mask even when percentField is false and the percentage is not read. For example, 0x65
        // gives mask 5 and 48 %.
        settings.mask = settings.kind == LockKind::kOutputsDimmed ? KeyRecordByte(p2 & kOutputBits) : p2;
        if (settings.kind == LockKind::kOutputsDimmed && percentField)
            settings.percent = (p2 >> kPercentShift) * kLockPercentStep;
    } else if (code == Command::kSetThreshold) {
        settings.kind = LockKind::kThresholds;
        settings.reg = (p1 >> kRegisterShift) & 3;
        for (int i = 0; i < kLockThresholdRows; ++i) {
            // Both parameter 2 bits are needed for the low state; with just one set, the row's bit
            // in parameter 1 decides between locked and the default.
            const bool low = ((p2 >> i) & 1) != 0 && ((p2 >> (i + kLockThresholdRows)) & 1) != 0;
            if (low)
                settings.states[static_cast<std::size_t>(i)] = kThresholdLockedLow;
            else if (((p1 >> i) & 1) != 0)
                settings.states[static_cast<std::size_t>(i)] = kThresholdLocked;
        }
    }
    return settings;
}
