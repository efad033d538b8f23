// requestqueueanswers.cpp — bus echoes, answer matching and the 100-ms answer tick of the request queue.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/moduleflags.h"
#include "protocol/sendrequestkind.h"
#include "protocol/telegramframe.h"

namespace {

// Work that answer matching causes outside the queue; done after the queue's mutex is released.
struct FollowUp {
    enum class Kind { ConfigAcknowledged, SegmentIdChanged } kind;
    std::uint8_t segment = 0;
    std::uint8_t module = 0;
    std::uint8_t newSegment = 0;
};

// Takes the length from the telegram itself, not from the number of bytes received.
int AnswerLength(const Telegram& telegram)
{
    return GetTelegramLength(telegram);
}

// The acknowledgement branch: modes whose answer is a plain acknowledgement.
bool AckSourceMatches(const RequestEntry& entry, std::uint8_t source)
{
    // Byte 4 of a group telegram holds a group, not a module, so the source can't be compared with
    // it and any module may acknowledge.
    if (IsGroupTelegram(entry.telegram))
        return true;
    // The caller comes here only when none of the bits 0x7F3F are set, so these three bits are all
    // that can still differ.
    const int kind = entry.matchMode & 0x80C0;
    // With kOtherSegment the source must still be the addressed module; the differing segment was
    // already checked by MatchAnswer.
    if (kind == 0 || kind == MatchMode::kOtherSegment)
        return source == entry.telegram.bytes[4];
    if (kind == MatchMode::kAckFromValue)
        return source == entry.matchValue;
    return false;
}

// Progress means the right module replied but has not finished; MatchAnswer then restarts the wait
// and keeps the entry.
enum class DataMatch { No, Yes, Progress };

// The low six bits of the mode choose one test on byte 6; the higher bits then add conditions on
// bytes 7 and 8, and all of them must hold. kCommandOnly skips everything, since the caller has
// already compared source and command.
DataMatch DataBytesMatch(const RequestEntry& entry, const Telegram& answer)
{
    const auto& e = entry.telegram.bytes;
    const auto& d = answer.bytes;
    const int mode = entry.matchMode;
    if (mode & MatchMode::kCommandOnly)
        return DataMatch::Yes;
    bool ok = false;
    switch (mode & 0x3F) {
    case MatchMode::kDataByte6Sub:
        // The top bit of the request's byte is dropped before comparing: a request with 0x85 is
        // answered by 0x05.
        ok = d[6] == (e[6] & 0x7F);
        break;
    case MatchMode::kDataByte6Reply:
        ok = d[6] == 0x7E || d[6] == 0x7F || d[6] == 0x80 || d[6] == 0xFD;
        break;
    case MatchMode::kDataByte6Same:
        ok = d[6] == e[6];
        break;
    case MatchMode::kDataByte6LowNibble:
        // Only the low nibble counts: a request with 0x23 accepts 0x53 but not 0x24.
        ok = (d[6] & 0x0F) == (e[6] & 0x0F);
        break;
    case MatchMode::kDataByte6Value:
        // With kMatchByte13 set, byte 7 of the answer must also repeat byte 13 of the request.
        ok = d[6] == entry.matchValue && (!(entry.flags & RequestFlag::kMatchByte13) || d[7] == e[13]);
        break;
    case MatchMode::kDataByte6Progress:
        // With matchValue 10, values 5 to 9 are progress, 10 goes on to the checks below, and 4 or
        // 11 is no match.
        if (d[6] != entry.matchValue)
            return d[6] >= 5 && d[6] < entry.matchValue ? DataMatch::Progress : DataMatch::No;
        ok = true;
        break;
    default:
        return DataMatch::No;
    }
    if (!ok)
        return DataMatch::No;
    if ((mode & MatchMode::kDataByte7Same) && d[7] != e[7])
        return DataMatch::No;
    if ((mode & MatchMode::kDataByte7Value) && d[7] != entry.matchValue)
        return DataMatch::No;
    // Strictly above: with matchValue 3, a 3 is refused and 4 is accepted.
    if ((mode & MatchMode::kDataByte7Above) && !(entry.matchValue < d[7]))
        return DataMatch::No;
    if ((mode & MatchMode::kDataByte8Same) && d[8] != e[8])
        return DataMatch::No;
    return DataMatch::Yes;
}

// Multi-part answers (key tables, settings, texts, lists) keep their entry until the reader
// has seen the last part.
bool ExpectsMoreParts(const RequestEntry& entry)
{
    const int mode = entry.matchMode;
    // Compares the whole mode, not single bits, so a mode that combines one of these with other
    // bits goes on to the checks below.
    if (mode == MatchMode::kAck || mode == MatchMode::kOtherSegment || mode == MatchMode::kAckFromValue)
        return false;
    if (IsGroupTelegram(entry.telegram))
        return false;
    const auto& e = entry.telegram.bytes;
    // Apart from command 0x10, only requests of 8 bytes can have an answer in several parts.
    if (GetTelegramLength(entry.telegram) != 8 && e[5] != 0x10)
        return false;
    switch (e[5]) {
    case 0x10:
    case 0x7A:
    case 0x7B:
    case 0x7E:
        return true;
    case 0x28:
        return e[6] == 4;
    case 0x6E:
        return e[6] == 0xFF || e[6] == 0xFC;
    case 0x78:
        return e[6] != 0xFE;
    default:
        return false;
    }
}

void RunFollowUps(const std::vector<FollowUp>& followUps)
{
    for (const FollowUp& f : followUps) {
        if (f.kind == FollowUp::Kind::SegmentIdChanged) {
            SendRequestItem item;
            item.kind = SendRequestKind::ChangeSegID;
            item.segment = f.segment;
            item.module = f.module;
            item.param1 = f.newSegment;
            SendRequestMailbox.TryPush(item);   // the session thread never waits on this mailbox
            continue;
        }
        AllModuleData& model = LiveModel();
        auto lock = model.Lock();
        // The pointer is used only while the model's lock is held, which lasts to the end of this
        // loop pass.
        ModuleData* module = model.GetModuleUnlocked(f.segment, f.module);
        if (!module || !(module->flags & ModuleFlag::kAwaitsConfigAck))
            continue;
        // Tested and cleared under one lock, so a second acknowledgement for the same module posts
        // no second event.
        module->flags &= ~ModuleFlag::kAwaitsConfigAck;
        AwakeEvent event;
        event.code = AwakeCode::kDataChanged;
        event.argument = {f.segment, f.module, 0, 0};
        event.value = 1;
        AwakeMailbox.TryPush(event);   // the model mutex is held: never wait here
    }
}

}  // namespace

void RequestQueue::ConfirmTransmitted(const Telegram& echo)
{
    Telegram wire = echo;
    // The first byte of the echo has its bits in reverse order compared with the queued telegram;
    // without this turn no entry would compare equal.
    wire.bytes[0] = ReverseByteBits(echo.bytes[0]);
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        SegmentRequestTable* table = FindTable(wire.bytes[3]);
        if (!table)
            return;
        constexpr std::uint16_t kInUseAndSent = RequestFlag::kInUse | RequestFlag::kSent;
        for (int i = 0; i < table->count; ++i) {
            RequestEntry& entry = table->entries[i];
            if ((entry.flags & kInUseAndSent) != kInUseAndSent ||
                !SameBytes(entry.telegram, wire, GetTelegramLength(entry.telegram)))
                continue;
            // Nothing more is expected for such a telegram, so its echo already completes it.
            if (entry.flags & RequestFlag::kNoAnswer) {
                Complete(*table, i);
                wake = true;
            } else {
                // Timers count ticks of 100 ms: 20 is about 2 s, 10 for a deferred entry about 1
                // s, each lengthened by answerTicks_.
                const int base = (entry.flags & RequestFlag::kFromDeferred) ? 10 : 20;
                // For kHoldAfterEcho, matchValue is itself the time in ticks: 30 holds the entry
                // for about 3 s, after which PickNext completes it.
                entry.answerTimer = entry.matchMode == MatchMode::kHoldAfterEcho
                                        ? entry.matchValue
                                        : static_cast<std::uint16_t>(base + answerTicks_);
                // From here on a timeout means a missing answer, so Repeat takes one from
                // retriesLeft instead of counting an echo miss.
                entry.flags |= RequestFlag::kEchoSeen;
            }
            // IsLossyLink divides this count by sentCount to judge the link, so one echo may count
            // only once.
            ++table->echoCount;
            break;
        }
    }
    if (wake)
        condition_.notify_all();
}

bool RequestQueue::MatchAnswer(const Telegram& answer)
{
    if (IsGroupTelegram(answer))
        return false;
    const auto& d = answer.bytes;
    std::vector<FollowUp> followUps;
    bool matched = false;
    {
        std::lock_guard lock(mutex_);
        SegmentRequestTable* table = FindTable(d[3]);
        if (!table)
            return false;
        // Entries sent with kNoEcho qualify too, because FinishPick sets kEchoSeen on them when
        // they go out.
        constexpr std::uint16_t kSentAndEchoed = RequestFlag::kSent | RequestFlag::kEchoSeen;
        for (int i = 0; i < table->count && !matched; ++i) {
            RequestEntry& entry = table->entries[i];
            if ((entry.flags & kSentAndEchoed) != kSentAndEchoed)
                continue;
            const auto& e = entry.telegram.bytes;
            const int mode = entry.matchMode;
            // An answer from a different segment counts only if the mode allows it and matchValue
            // names that segment.
            if (d[3] != e[3] && !((mode & MatchMode::kOtherSegment) && d[3] == entry.matchValue))
                continue;
            const bool group = IsGroupTelegram(entry.telegram);
            if ((mode & 0x7F3F) == 0) {
                if (!AckSourceMatches(entry, d[0]))
                    continue;
                if (e[5] == 0x40 && e[6] == 0 && e[7] == 3 && mode == MatchMode::kAck && !group)
                    followUps.push_back({FollowUp::Kind::ConfigAcknowledged, e[3], e[4], 0});
                const int length = AnswerLength(answer);
                if (d[5] != 0 || (length != 6 && length != 8))
                    continue;
            } else {
                // For a group request any module may answer, but the command byte must still be
                // the same.
                if ((!group && d[0] != e[4]) || d[5] != e[5])
                    continue;
                const DataMatch data = DataBytesMatch(entry, answer);
                if (data == DataMatch::Progress) {
                    // The module is busy and reports how far it got: wait anew, but never repeat.
                    entry.answerTimer = static_cast<std::uint16_t>(20 + answerTicks_);
                    // With no repeats left, PickNext ends the entry at its next timeout instead of
                    // sending it again.
                    entry.retriesLeft = 0;
                    continue;
                }
                if (data == DataMatch::No)
                    continue;
            }
            matched = true;
            // Must come before Remove, after which this reference no longer stands for the
            // answered entry.
            if (entry.flags & RequestFlag::kLastOfKey)
                completedKeys_.set(entry.key);
            if (e[5] == 0x78 && e[6] == 0xEC && GetTelegramLength(entry.telegram) == 20) {
                int current = e[7] == 0xFF ? e[4] : e[3];
                // Segment byte 0 stands for the own segment, so it is replaced by the real id
                // before comparing. With own id 5, a new id of 5 is no change, while 7 causes a
                // follow-up.
                if (current == 0)
                    current = OwnSegmentId();
                if (e[7] != current)
                    followUps.push_back({FollowUp::Kind::SegmentIdChanged, e[3], e[4], e[7]});
            }
            if (ExpectsMoreParts(entry)) {
                entry.flags |= RequestFlag::kPartlyAnswered;
                // The entry stops counting as a deferred one at the head of the table, and a later
                // repeat gets the longer wait of 20 ticks.
                entry.flags &= static_cast<std::uint16_t>(~RequestFlag::kFromDeferred);
            } else {
                Remove(*table, i);
            }
        }
    }
    if (matched)
        condition_.notify_all();
    // The queue's mutex is free by now, so the model's lock is never taken here while holding it.
    RunFollowUps(followUps);
    return false;
}

// Ends the first fitting entry in table order and returns its byte 7, or -1 if there is none; a
// byte is never negative, so the two can't be confused.
int RequestQueue::EndOldestSentRequest(int segment, int module, int command, int data0,
                                       const std::function<bool(int)>& accepts)
{
    const int segmentByte = TableSegmentByte(segment);
    int data1 = -1;
    {
        std::lock_guard lock(mutex_);
        SegmentRequestTable* table = FindTable(segmentByte);
        if (!table)
            return -1;
        for (int i = 0; i < table->count; ++i) {
            const RequestEntry& entry = table->entries[i];
            const auto& b = entry.telegram.bytes;
            // accepts is asked last, only for entries that fit otherwise, and runs with the
            // queue's mutex held: keep it short and don't let it call back into the queue.
            if (!(entry.flags & RequestFlag::kSent) || b[3] != segmentByte || b[4] != module || IsGroupTelegram(entry.telegram) ||
                b[5] != command || b[6] != data0 || !accepts(b[7]))
                continue;
            // Read before Complete, which frees the slot that b refers to.
            data1 = b[7];
            Complete(*table, i);
            break;
        }
    }
    if (data1 >= 0)
        condition_.notify_all();
    return data1;
}

void RequestQueue::TickAnswerTimers()
{
    std::lock_guard lock(mutex_);
    const std::int64_t now = Now();
    // The first call only starts the timer; no wait is shortened until a full 100 ms have passed.
    if (!tickTimer_.IsActive()) {
        tickTimer_.StartAt(100, now);
        return;
    }
    if (!tickTimer_.IsExpiredAt(now))
        return;
    // The line gives the echoes back in the order the telegrams went out: on a slow line one
    // sent behind many others waits for theirs first. So only the oldest telegram still without
    // its echo counts its echo wait down; the others start theirs once it is back or sent again.
    std::optional<std::uint32_t> oldestInFlight;
    for (auto& table : tables_)
        for (int i = 0; i < table->count; ++i)
            if (const RequestEntry& entry = table->entries[i]; AwaitsEcho(entry))
                oldestInFlight = std::min(oldestInFlight.value_or(entry.sendOrder), entry.sendOrder);
    for (auto& table : tables_)
        for (int i = 0; i < table->count; ++i) {
            RequestEntry& entry = table->entries[i];
            // If telegrams 7, 8 and 9 are out and only 7 has its echo, 8 is the oldest: 7 counts
            // down its answer wait, 8 its echo wait, and 9 stands still.
            const bool behindAnother = AwaitsEcho(entry) && entry.sendOrder != oldestInFlight;
            // The count stops at 0, which is what PickNext looks for to repeat or end the entry.
            if ((entry.flags & RequestFlag::kSent) && entry.answerTimer > 0 && !behindAnother)
                --entry.answerTimer;
        }
    // Starts from now, not from when the tick was due: a call 350 ms late still counts one tick,
    // so a stalled caller lengthens waits rather than ending them early.
    tickTimer_.StartAt(100, now);
}
