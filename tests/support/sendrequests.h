// sendrequests.h — what model operations posted to the "SendRequest" mailbox, taken out for a test to check.
#pragma once

#include <vector>

#include "common/mailboxes.h"

// Empties the mailbox and returns its items in order.
inline std::vector<SendRequestItem> DrainRequests()
{
    std::vector<SendRequestItem> items;
    SendRequestItem item;
    while (SendRequestMailbox.TryPop(item))
        items.push_back(item);
    return items;
}
