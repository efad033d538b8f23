// sendrequests.h — what model operations posted to the "SendRequest" and "Awake" mailboxes, taken out for a test to check.
#pragma once

#include <algorithm>
#include <vector>

#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "protocol/sendrequestkind.h"

// Empties the mailbox and returns its items in order; items posted after a pause count once
// their pause is over on the send-request clock. The empty items that only wake the thread for
// such a post are left out.
inline std::vector<SendRequestItem> DrainRequests()
{
    ReleaseDueRequests();
    std::vector<SendRequestItem> items;
    SendRequestItem item;
    while (SendRequestMailbox.TryPop(item))
        if (item != SendRequestItem{})
            items.push_back(item);
    return items;
}

// How many of the items are of the kind.
inline int CountRequestsOfKind(const std::vector<SendRequestItem>& items, SendRequestKind kind)
{
    return static_cast<int>(std::ranges::count_if(items, [kind](const SendRequestItem& i) { return i.kind == kind; }));
}

// Empties the "Awake" mailbox and returns its events in order.
inline std::vector<AwakeEvent> DrainAwakeEvents()
{
    std::vector<AwakeEvent> events;
    AwakeEvent event;
    while (AwakeMailbox.TryPop(event))
        events.push_back(event);
    return events;
}
