// sendrequestthread.cpp — the send-request thread's loop and the pauses of its pollers.
#include "buscommunication/sendrequestthread.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "buscommunication/interprettelegram.h"
#include "buscommunication/requestqueuecommon.h"
#include "common/mailboxes.h"
#include "protocol/sendrequestkind.h"

namespace {

struct PausedRequest {
    std::int64_t dueMs;
    SendRequestItem item;
};

std::mutex pauseMutex;
std::vector<PausedRequest> paused;
std::function<std::int64_t()> pauseClock;
thread_local bool onSendRequestThread = false;

std::int64_t PauseClockMs()
{
    if (pauseClock)
        return pauseClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pollers a module's answer moves on: the read's wait for the identity and its completion check.
bool IsReadPollerOf(const SendRequestItem& item, int segmentByte, int module)
{
    const auto kind = item.kind;
    return (kind == SendRequestKind::RequestAllData || kind == SendRequestKind::ReadComplete) &&
           item.module == module && TableSegmentByte(item.segment) == TableSegmentByte(segmentByte);
}

}  // namespace

void SendRequestThread()
{
    // Both halves of the bus pipeline come up together: from now on every received telegram
    // is interpreted, and the follow-ups it posts are carried out here.
    InstallTelegramInterpretation();
    onSendRequestThread = true;
    for (;;) {
        const std::int64_t wait = ReleaseDueRequests();
        SendRequestItem item;
        // Pop blocks while the mailbox is empty, so an idle thread costs nothing; with a paused
        // poller it wakes when that one is due.
        if (wait < 0)
            item = SendRequestMailbox.Pop();
        else if (!SendRequestMailbox.PopFor(item, std::chrono::milliseconds(std::max<std::int64_t>(wait, 1))))
            continue;
        if (!DispatchSendRequest(item))
            break;
    }
    onSendRequestThread = false;
}

void PostRequestAfterPause(const SendRequestItem& item, std::int64_t ms)
{
    {
        std::lock_guard lock(pauseMutex);
        paused.push_back({PauseClockMs() + ms, item});
    }
    if (!onSendRequestThread)
        SendRequestMailbox.TryPush({});
}

std::int64_t ReleaseDueRequests()
{
    std::vector<SendRequestItem> due;
    std::int64_t next = -1;
    {
        std::lock_guard lock(pauseMutex);
        const std::int64_t now = PauseClockMs();
        std::erase_if(paused, [&](const PausedRequest& p) {
            if (p.dueMs > now) {
                next = next < 0 ? p.dueMs - now : std::min(next, p.dueMs - now);
                return false;
            }
            due.push_back(p.item);
            return true;
        });
    }
    // TryPush: the caller is the mailbox's only consumer and must never wait for room.
    for (const SendRequestItem& item : due)
        SendRequestMailbox.TryPush(item);
    return next;
}

void ReleasePausedReads(int segmentByte, int module)
{
    std::vector<SendRequestItem> released;
    {
        std::lock_guard lock(pauseMutex);
        std::erase_if(paused, [&](const PausedRequest& p) {
            if (!IsReadPollerOf(p.item, segmentByte, module))
                return false;
            released.push_back(p.item);
            return true;
        });
    }
    // TryPush: the caller works off received telegrams and must never wait for room; an item
    // that finds no room goes to the mailbox's overflow list.
    for (const SendRequestItem& item : released)
        if (!SendRequestMailbox.ContainsIf(IsSameKindAndTarget, item))
            SendRequestMailbox.TryPush(item);
}

bool AnswersWaitFrom(int segmentByte, int module)
{
    const auto isFrom = [](const Telegram& t, const std::pair<int, int>& from) {
        return TableSegmentByte(t.bytes[3]) == from.first && t.bytes[0] == from.second;
    };
    return SessionReceiveMailbox.ContainsIf(isFrom, std::pair{TableSegmentByte(segmentByte), module});
}

void DropPausedRequests()
{
    std::lock_guard lock(pauseMutex);
    paused.clear();
}

void DropPausedRequestsOf(int segmentByte)
{
    std::lock_guard lock(pauseMutex);
    std::erase_if(paused, [&](const PausedRequest& p) {
        return TableSegmentByte(p.item.segment) == TableSegmentByte(segmentByte);
    });
}

void SetSendRequestClock(std::function<std::int64_t()> clock)
{
    std::lock_guard lock(pauseMutex);
    pauseClock = std::move(clock);
}
