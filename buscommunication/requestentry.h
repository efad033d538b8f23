// requestentry.h — one pending bus request, its flags and answer-match modes, and a segment's table of them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "common/timeouttimer.h"
#include "protocol/telegram.h"

namespace RequestFlag {
inline constexpr std::uint16_t kInUse = 0x0001;
inline constexpr std::uint16_t kSent = 0x0002;              // on the wire, waits for echo or answer
inline constexpr std::uint16_t kNoAnswer = 0x0004;          // completes on its echo
inline constexpr std::uint16_t kFromDeferred = 0x0008;
inline constexpr std::uint16_t kKeyed = 0x0010;
inline constexpr std::uint16_t kLastOfKey = 0x0020;
inline constexpr std::uint16_t kCompleteOnTimeout = 0x0040; // completes when its answer time runs out
inline constexpr std::uint16_t kNeedsProgMode = 0x0080;     // the session logs the module in first
inline constexpr std::uint16_t kEndsLogin = 0x0100;         // the session clears the module's login
inline constexpr std::uint16_t kEchoSeen = 0x0200;
inline constexpr std::uint16_t kNoEcho = 0x0400;            // no echo expected: counts as seen when sent
inline constexpr std::uint16_t kSilentTimeout = 0x0800;     // dropped without an error after all repeats
inline constexpr std::uint16_t kAllowDuplicate = 0x1000;    // store even when an equal telegram waits
inline constexpr std::uint16_t kPartlyAnswered = 0x2000;    // answered; more answer telegrams follow
inline constexpr std::uint16_t kMatchByte13 = 0x4000;       // match mode 16 also compares byte 13
// The caller's flags an appended or pushed entry keeps.
inline constexpr std::uint16_t kStoredCallerBits =
    kCompleteOnTimeout | kNeedsProgMode | kEndsLogin | kNoEcho | kSilentTimeout | kMatchByte13;
// The caller's flags a deferred entry keeps.
inline constexpr std::uint16_t kDeferredCallerBits =
    kNoAnswer | kCompleteOnTimeout | kNeedsProgMode | kEndsLogin | kNoEcho | kMatchByte13;
}  // namespace RequestFlag

// How a received telegram is recognised as the answer of an entry. Modes whose bits 0x7F3F are
// clear wait for a plain acknowledgement; the others compare the command and data bytes.
namespace MatchMode {
inline constexpr int kNone = -1;                 // no answer wanted
inline constexpr int kAck = 0;                   // acknowledgement from the addressed module
inline constexpr int kDataByte6Sub = 1;          // byte 6 = request's byte 6 AND 0x7F
inline constexpr int kDataByte6Reply = 2;        // byte 6 one of 7E, 7F, 80, FD
inline constexpr int kDataByte6Same = 4;
inline constexpr int kDataByte6LowNibble = 8;
inline constexpr int kDataByte6Value = 16;       // byte 6 = match value
inline constexpr int kDataByte6Progress = 32;    // byte 6 = match value; lower values report progress
inline constexpr int kOtherSegment = 0x40;       // the answer's segment is the match value
inline constexpr int kHoldAfterEcho = 128;       // no answer: complete match-value ticks after the echo
inline constexpr int kDataByte7Same = 0x100;
inline constexpr int kDataByte7Value = 0x400;
inline constexpr int kDataByte7Above = 0x800;
inline constexpr int kDataByte8Same = 0x1000;
inline constexpr int kCommandOnly = 0x2000;      // any answer with the same command
inline constexpr int kAckFromValue = 0x8000;     // acknowledgement from the module id in the match value
}  // namespace MatchMode

// Bit 15 of a request key passed to Append marks the last telegram of a keyed sequence.
inline constexpr std::uint16_t kLastOfKeyBit = 0x8000;
inline constexpr std::uint16_t kMaxRequestKey = 32766;

struct RequestEntry {
    std::uint16_t answerTimer = 0;   // 100-ms ticks left before the entry is looked at again
    std::uint16_t retriesLeft = 0;   // repeats after a missing answer
    std::uint16_t flags = 0;         // RequestFlag
    std::uint16_t matchValue = 0;
    std::uint16_t matchMode = 0;
    std::uint16_t key = 0;           // 1..32766, 0 when none
    Telegram telegram;               // finalised: source in wire bit order, checksum in byte 2
    std::uint16_t echoMisses = 0;    // repeats sent because the bus echo did not come
    std::uint32_t sendOrder = 0;     // when it last went out, counted in the queue's sends

    // Equal in every field, as the deferred list compares its entries.
    friend bool operator==(const RequestEntry& a, const RequestEntry& b)
    {
        return a.answerTimer == b.answerTimer && a.retriesLeft == b.retriesLeft && a.flags == b.flags &&
               a.matchValue == b.matchValue && a.matchMode == b.matchMode && a.key == b.key &&
               a.telegram.bytes == b.telegram.bytes && a.echoMisses == b.echoMisses && a.sendOrder == b.sendOrder;
    }
};

inline constexpr int kTableCapacity = 16250;

// The pending requests of one segment (or of all, outside per-segment mode): used slots are
// 0..count-1 without gaps, in sending order. The queue's mutex guards every field.
struct SegmentRequestTable {
    SegmentRequestTable() : entries(new RequestEntry[kTableCapacity]) {}

    std::uint32_t secondId = 0;      // a former segment id the table is still found under
    std::uint32_t segmentId = 0;     // 5..127, 0 for table 0
    std::int32_t count = 0;
    std::unique_ptr<RequestEntry[]> entries;
    std::list<RequestEntry> deferred; // entries that enter the table one at a time
    std::int32_t sendPauseMs = 0;
    TimeoutTimer sendPauseTimer;      // in microseconds
    TimeoutTimer segmentTimer;
    std::int32_t sentCount = 0;       // telegrams handed out (sends, repeats, failures)
    std::int32_t echoCount = 0;       // echoes that matched an entry
};
