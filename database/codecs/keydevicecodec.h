// keydevicecodec.h — the bit layouts of the key-sending, delayed key-sending, key-lock and lock-time commands, without widgets.
#pragma once

#include <array>
#include <cstdint>

#include "database/codecs/commandrecord.h"

struct ModuleIdentity;

inline constexpr int kKeyTablesMax = 4;
inline constexpr int kKeyRows = 8;

// ---- The delay byte: a count in one of four units (seconds, minutes, ...), one byte for all.
inline constexpr int kDelayUnitCount = 4;
struct DelayCount {
    int unit = 0;    // 0-3; -1 none chosen
    int count = 0;   // 1 up to the unit's limit when typed; a decoded count is not limited
    friend bool operator==(const DelayCount&, const DelayCount&) = default;
};
// The largest count of the unit; 0 for no unit.
int DelayUnitLimit(int unit);
// A typed count as the field keeps it: below 1 (or empty, passed as 0) gives 1, above the
// unit's limit the limit; without a unit only the lower bound holds.
int LimitDelayCount(int typed, int unit);
// Nothing (0xFF) without a unit.
std::uint8_t EncodeDelayByte(const DelayCount& delay);
DelayCount DecodeDelayByte(std::uint8_t delayByte);

// ---- Key sending: for each key table one action (0 none, 1-3) and one mask of keys 1-8.
// Firmware before kFirstWithNewKeySend takes the older code, whose form leaves no room for a fourth table.
bool UsesNewKeySendCode(const ModuleIdentity& target);
int KeySendTableCount(const ModuleIdentity& target);
struct KeySendSettings {
    std::uint8_t keys = 0;
    std::array<int, kKeyTablesMax> actions{};   // tables beyond the count are ignored
    friend bool operator==(const KeySendSettings&, const KeySendSettings&) = default;
};
CommandRecord EncodeKeySend(const KeySendSettings& settings, int tableCount, bool newCode);
KeySendSettings DecodeKeySend(const CommandRecord& record, int tableCount);

// ---- Delayed key sending of one table, or the cancelling of it.
struct DelayedKeySendSettings {
    int table = 0;   // 0-3; -1 none chosen (the record keeps code FF)
    bool cancel = false;
    std::uint8_t keys = 0;
    DelayCount delay{0, 1};
    friend bool operator==(const DelayedKeySendSettings&, const DelayedKeySendSettings&) = default;
};
CommandRecord EncodeDelayedKeySend(const DelayedKeySendSettings& settings);
DelayedKeySendSettings DecodeDelayedKeySend(const CommandRecord& record);

// ---- Key lock: for a time (1-250 s), for good, or lifted.
inline constexpr int kKeyLockSecondsMax = 250;
struct KeyLockSettings {
    bool release = false;    // the second mode: the lock is lifted
    bool secondForm = false; // the lock's second form (parameter 1 0xFD)
    bool forGood = false;
    int seconds = 0;         // the typed time; 0 when empty
    friend bool operator==(const KeyLockSettings&, const KeyLockSettings&) = default;
};
// The typed time as the field keeps it: 1-250.
int LimitKeyLockSeconds(int typed);
// A lock time out of range (an empty field too) is sent within 1-250, so no lock record ever
// reads as the lifting of the lock or as nothing at all.
CommandRecord EncodeKeyLock(const KeyLockSettings& settings);
KeyLockSettings DecodeKeyLock(const CommandRecord& record);

// ---- Lock times: lock states per key, relay or threshold, or keys and outputs locked for a time.
namespace LockKind {
inline constexpr int kKeyStates = 0;
inline constexpr int kKeys = 1;
inline constexpr int kOutputsDimmed = 2;
inline constexpr int kOutputs = 3;
inline constexpr int kRelayStates = 4;
inline constexpr int kThresholds = 5;
inline constexpr int kCount = 6;
}  // namespace LockKind
inline constexpr int kLockThresholdRows = 4;
inline constexpr int kLockPercentMax = 96;
struct LockTimeSettings {
    int kind = LockKind::kKeyStates;
    int table = 0;   // kind 0: 0-3, -1 none chosen (the record keeps code FF)
    int reg = 0;     // kind 5: register 0-3
    // Kinds 0 and 4: state 0-3 of rows 1-8; kind 5: state 0-2 of thresholds 1-4.
    std::array<int, kKeyRows> states{};
    std::uint8_t mask = 0;     // kinds 1-3: keys or outputs
    DelayCount delay{0, 1};    // kinds 1-3
    int percent = -1;          // kind 2: the dimmed level, -1 without the field
    friend bool operator==(const LockTimeSettings&, const LockTimeSettings&) = default;
};
// The kinds the panel offers the target, in order.
bool LockKindOffered(int kind, const ModuleIdentity& target);
bool HasLockPercent(const ModuleIdentity& target);
// A typed percentage as the field keeps it: 0-96, down to a multiple of 8.
int LimitLockPercent(int typed);
CommandRecord EncodeLockTime(const LockTimeSettings& settings);
// The kind a record opens with, and its settings; percent stays -1 when the target has no field.
LockTimeSettings DecodeLockTime(const CommandRecord& record, bool percentField);
