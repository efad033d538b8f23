// commandrecord.h — the 3-byte command record of key tables, command slots and thresholds, its families and which family a record belongs to.
#pragma once

#include <array>
#include <cstdint>

// {code, parameter 1, parameter 2}, stored, copied and compared in this order.
using CommandRecord = std::array<std::uint8_t, 3>;

// The slot holds no command; a record is tested for it by its code byte alone.
inline constexpr CommandRecord kEmptyCommandRecord{0xFF, 0xFF, 0xFF};
// The explicit "unprogrammed" command: a command of its own, not the empty slot.
inline constexpr CommandRecord kUnprogrammedCommandRecord{0x00, 0x00, 0xFF};

inline bool IsEmptyCommandRecord(const CommandRecord& record)
{
    return record[0] == kEmptyCommandRecord[0];
}

// Parameter bytes that mark an output command's record as another family's form.
inline constexpr std::uint8_t kMotorMark = 0xE4;          // an output pair driven as a motor
inline constexpr std::uint8_t kFlickerMark = 0xFD;        // flicker
inline constexpr std::uint8_t kRelativeUpMark = 0xFC;     // relative dimming up
inline constexpr std::uint8_t kRelativeDownMark = 0xFB;   // relative dimming down

// The command families the editor shows a record in: the values of its category choice.
namespace CommandCategory {
inline constexpr int kNone = -1;
inline constexpr int kUnprogrammed = 0;
inline constexpr int kOutput = 1;
inline constexpr int kFlicker = 2;
inline constexpr int kRelativeDim = 3;
inline constexpr int kDynamicGroup = 4;
inline constexpr int kLed = 5;
inline constexpr int kLedLevel = 6;
inline constexpr int kLightScene = 7;
inline constexpr int kMotor = 8;
inline constexpr int kBeep = 9;
inline constexpr int kRegulator = 10;
inline constexpr int kRelay = 11;
inline constexpr int kRelayTimer = 12;
inline constexpr int kStatusCommand = 13;
inline constexpr int kStatusMessage = 14;
inline constexpr int kKeySend = 15;
inline constexpr int kDelayedKeySend = 16;
inline constexpr int kKeyLock = 17;
inline constexpr int kLockTime = 18;
inline constexpr int kThreshold = 19;
inline constexpr int kCounting = 20;
inline constexpr int kDali = 21;
inline constexpr int kProgramming = 22;
inline constexpr int kPeriphery = 23;
inline constexpr int kNeverOffered = 24;
inline constexpr int kKeyTable = 25;
inline constexpr int kLast = 25;
}  // namespace CommandCategory

// What decides the family of a record beyond its bytes.
struct CommandRecordFacts {
    // The target is a regular module with the four threshold registers (from kFirstWithNewVariables on).
    bool registerTarget = false;
    // The source module drives shutter motors with its relays 1-4, or 5-8.
    bool shutterRelays1to4 = false;
    bool shutterRelays5to8 = false;
};

// The category of the record; kNone for codes the editor does not know (the empty record too).
int CategoryOfCommand(const CommandRecord& record, const CommandRecordFacts& facts);
