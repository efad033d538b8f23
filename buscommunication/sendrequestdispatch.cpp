// sendrequestdispatch.cpp — what the send-request thread does for each kind of request.
#include "buscommunication/sendrequestthread.h"

#include "buscommunication/sendrequestkind.h"

bool DispatchSendRequest(const SendRequestItem& item)
{
    switch (static_cast<SendRequestKind>(item.kind)) {
    case SendRequestKind::StopSendRequestThread:
        return false;
    default:
        break;
    }
    return true;
}
