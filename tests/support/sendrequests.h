// sendrequests.h — what model operations posted to the "SendRequest" and "Awake" mailboxes, taken out for a test to check.
#pragma once

#include <vector>

#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"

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

// Empties the "Awake" mailbox and returns its events in order.
inline std::vector<AwakeEvent> DrainAwakeEvents()
{
    std::vector<AwakeEvent> events;
    AwakeEvent event;
    while (AwakeMailbox.TryPop(event))
        events.push_back(event);
    return events;
}
