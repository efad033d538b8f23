// sendrequestitem.h — one request to the send-request thread, the item of the "SendRequest" mailbox.
#pragma once

#include <cstdint>

#include "protocol/sendrequestkind.h"

struct SendRequestItem {
    SendRequestKind kind = SendRequestKind::InvalidRequestId;  // what the thread is to do; 0 and unknown kinds are ignored
    std::uint8_t segment = 0;   // 0 or the own segment id mean the own segment
    std::uint8_t module = 0;
    std::uint8_t param1 = 0;
    std::uint8_t param2 = 0;

    friend bool operator==(const SendRequestItem&, const SendRequestItem&) = default;
};
static_assert(sizeof(SendRequestItem) == 8);
