// requestqueuepick.cpp — choosing the next telegram to send: order, repeats, conflicts and the burst limit.
#include <cstring>

#include "buscommunication/requestqueue.h"
#include "buscommunication/requestqueuecommon.h"
#include "common/settingsinifile.h"
#include "protocol/telegramframe.h"

namespace {

// A telegram whose echo never comes (the coupler or the bus does not take it) is sent again
// this often and then given up like one whose answer never came.
constexpr int kEchoLessRepeatLimit = 20;

// More telegrams in flight than this on a remote link make the session hold.
constexpr int kBurstLimit = 20;
constexpr std::int64_t kBurstResendSeconds = 10;

bool IsPriorityEntry(const RequestEntry& entry)
{
    constexpr std::uint16_t kBoth = RequestFlag::kNoAnswer | RequestFlag::kNoEcho;
    if ((entry.flags & kBoth) != kBoth)
        return false;
    const auto& b = entry.telegram.bytes;
    return (b[5] == 0x78 && GetTelegramLength(entry.telegram) == 12 && !IsGroupTelegram(entry.telegram)) ||
           (b[5] == 0x7F && b[6] == 1) || (b[5] == 0x7C && b[7] == 2);
}

bool IsBusFrame(const Telegram& telegram)
{
    const auto& b = telegram.bytes;
    const auto frame = std::span<const std::uint8_t>(b).first(static_cast<std::size_t>(GetTelegramLength(telegram)));
    return b[3] != 0xFF && b[5] != 0xFF && b[0] != 0 && b[4] != 0 && ComputeTelegramChecksum(frame) == b[2];
}

bool RepeatsExhausted(const RequestEntry& entry)
{
    if (entry.retriesLeft == 0)
        return true;
    return !(entry.flags & RequestFlag::kEchoSeen) && entry.echoMisses >= kEchoLessRepeatLimit;
}

// Moves the first deferred entry that may enter into slot 0. True when it was a priority entry.
bool MoveDeferredEntry(SegmentRequestTable& table)
{
    if (table.count >= kTableCapacity || table.deferred.empty())
        return false;
    int run = 0;
    while (run < table.count && (table.entries[run].flags & RequestFlag::kFromDeferred))
        ++run;
    // Deferred entries of one module go one at a time: one waits while another is at the head.
    auto blocked = [&](const RequestEntry& d) {
        for (int i = 0; i < run; ++i)
            if (SameTarget(table.entries[i].telegram, d.telegram))
                return true;
        return false;
    };
    auto it = table.deferred.begin();
    while (it != table.deferred.end() && !IsPriorityEntry(*it) && blocked(*it))
        ++it;
    if (it == table.deferred.end())
        return false;
    const RequestEntry moved = *it;
    RequestEntry* slots = table.entries.get();
    std::memmove(slots + 1, slots, sizeof(RequestEntry) * static_cast<std::size_t>(table.count));
    slots[0] = moved;
    ++table.count;
    table.deferred.remove(moved);
    return IsPriorityEntry(moved);
}

}  // namespace

bool RequestQueue::IsLossyLink(const SegmentRequestTable& table) const
{
    const int mode = Settings().sendBufferMode.load();
    if (mode == 1)
        return false;
    if (mode == 2)
        return true;
    if (localLink_ || table.sentCount == 0)
        return false;
    return static_cast<double>(table.echoCount) / table.sentCount < 0.9;
}

// Keeps one request per module on the wire, the deferred entries of a module ahead of its
// direct ones, and the telegrams of a keyed sequence strictly one after the other.
bool RequestQueue::IsHeldBack(const SegmentRequestTable& table, int index, int result) const
{
    const RequestEntry& chosen = table.entries[index];
    if (!(chosen.flags & RequestFlag::kFromDeferred)) {
        for (const RequestEntry& d : table.deferred)
            if (SameTarget(d.telegram, chosen.telegram))
                return true;
    }
    const bool keyed = chosen.key != 0;
    for (int i = 0; i < table.count; ++i) {
        if (i == index)
            continue;
        const RequestEntry& other = table.entries[i];
        if (!(other.flags & RequestFlag::kSent) && !(keyed && i < index))
            continue;
        if (keyed && result != PickResult::kRepeat && other.key == chosen.key)
            return true;
        if (SameTarget(other.telegram, chosen.telegram))
            return true;
    }
    return false;
}

void RequestQueue::Repeat(SegmentRequestTable& table, int index, int& result)
{
    RequestEntry& entry = table.entries[index];
    const bool deferred = (entry.flags & RequestFlag::kFromDeferred) != 0;
    if (entry.flags & RequestFlag::kEchoSeen) {
        --entry.retriesLeft;
        entry.answerTimer = static_cast<std::uint16_t>((deferred ? 10 : 20) + answerTicks_);
        result = PickResult::kRepeat;
    } else {
        // The telegram itself was lost: that costs no repeat of the answer.
        entry.answerTimer = static_cast<std::uint16_t>((deferred ? 10 : 5) + answerTicks_);
        ++entry.echoMisses;
        result = PickResult::kRepeatNoEcho;
    }
}

namespace {

void UndoHeldRepeat(RequestEntry& entry, int result)
{
    ++entry.retriesLeft;
    if (result == PickResult::kRepeatNoEcho)
        --entry.echoMisses;
}

}  // namespace

void RequestQueue::FinishPick(SegmentRequestTable& table, int index, int result, int retryCount, bool& wake)
{
    RequestEntry& entry = table.entries[index];
    if (result == PickResult::kUnanswered) {
        Complete(table, index);
        wake = true;
        return;
    }
    entry.sendOrder = ++sends_;
    if (result != PickResult::kSend)
        return;
    constexpr std::uint16_t kBoth = RequestFlag::kNoAnswer | RequestFlag::kNoEcho;
    if (!IsBusFrame(entry.telegram)) {
        // Goes out once as it is, but could never be confirmed or answered.
        Remove(table, index);
        wake = true;
    } else if ((entry.flags & kBoth) == kBoth) {
        Complete(table, index);
        wake = true;
    } else {
        entry.flags |= RequestFlag::kSent;
        if (entry.flags & RequestFlag::kNoEcho)
            entry.flags |= RequestFlag::kEchoSeen;
        const int base = (entry.flags & RequestFlag::kFromDeferred) ? 10 : (entry.flags & RequestFlag::kNoEcho) ? 20 : 5;
        entry.answerTimer = static_cast<std::uint16_t>(base + answerTicks_);
        entry.retriesLeft = static_cast<std::uint16_t>(retryCount);
        entry.echoMisses = 0;
    }
}

int RequestQueue::PickNext(SegmentRequestTable& table, Telegram& out, bool closed, int retryCount, bool& wake,
                           int& loginAction)
{
    wake = false;
    loginAction = 0;
    const bool priorityMoved = !closed && MoveDeferredEntry(table);
    if (closed || table.count == 0)
        return PickResult::kEmpty;

    const bool lossy = IsLossyLink(table);
    int inFlight = 0;
    for (int i = 0; i < table.count; ++i)
        inFlight += AwaitsEcho(table.entries[i]) ? 1 : 0;

    int result = PickResult::kNothingNow;
    int chosen = -1;
    int candidate = -1;   // a repeat that waits behind new telegrams
    int i = 0;
    while (i < table.count) {
        RequestEntry& entry = table.entries[i];
        if (!(entry.flags & RequestFlag::kSent)) {
            if (!priorityMoved && IsHeldBack(table, i, PickResult::kSend)) {
                ++i;
                continue;
            }
            chosen = i;
            result = PickResult::kSend;
            break;
        }
        if (entry.answerTimer > 0) {
            ++i;
            continue;
        }
        if (entry.matchMode == MatchMode::kHoldAfterEcho || (entry.flags & RequestFlag::kCompleteOnTimeout)) {
            Complete(table, i);   // the slot now holds the next entry
            wake = true;
            continue;
        }
        if (candidate >= 0) {
            ++i;
            continue;
        }
        if (!RepeatsExhausted(entry)) {
            if (lossy || (entry.flags & (RequestFlag::kKeyed | RequestFlag::kLastOfKey))) {
                int repeat = 0;
                Repeat(table, i, repeat);
                if (!priorityMoved && IsHeldBack(table, i, repeat)) {
                    UndoHeldRepeat(entry, repeat);
                    ++i;
                    continue;
                }
                chosen = i;
                result = repeat;
                break;
            }
            candidate = i;
            ++i;
            continue;
        }
        if (entry.flags & RequestFlag::kSilentTimeout) {
            Complete(table, i);
            wake = true;
            continue;
        }
        chosen = i;
        result = PickResult::kUnanswered;
        break;
    }
    if (chosen < 0 && candidate >= 0) {
        int repeat = 0;
        Repeat(table, candidate, repeat);
        if (!priorityMoved && IsHeldBack(table, candidate, repeat)) {
            UndoHeldRepeat(table.entries[candidate], repeat);
            return PickResult::kNothingNow;
        }
        chosen = candidate;
        result = repeat;
    }
    if (chosen < 0)
        return PickResult::kNothingNow;

    const RequestEntry& entry = table.entries[chosen];
    out = entry.telegram;
    loginAction = (entry.flags & RequestFlag::kNeedsProgMode) ? 1 : (entry.flags & RequestFlag::kEndsLogin) ? -1 : 0;

    if (!localLink_) {
        const std::int64_t nowSeconds = Now() / 1000;
        if (inFlight > kBurstLimit) {
            loginAction = 0;
            if (burstStamp_ == 0) {
                burstStamp_ = nowSeconds;
            } else if (nowSeconds - burstStamp_ > kBurstResendSeconds) {
                // The echoes are lost for good: send the whole burst again.
                burstStamp_ = nowSeconds;
                for (int k = 0; k < table.count; ++k)
                    if (AwaitsEcho(table.entries[k]))
                        table.entries[k].flags &= static_cast<std::uint16_t>(~RequestFlag::kSent);
            }
            return PickResult::kHold;
        }
        if (burstStamp_ != 0 && nowSeconds - burstStamp_ > 1)
            burstStamp_ = 0;
    }

    FinishPick(table, chosen, result, retryCount, wake);
    ++table.sentCount;
    return result;
}
