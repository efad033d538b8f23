// sendrequestthread.cpp — the send-request thread's loop.
#include "buscommunication/sendrequestthread.h"

#include "common/mailboxes.h"

void SendRequestThread()
{
    // Pop blocks while the mailbox is empty, so an idle thread costs nothing.
    while (DispatchSendRequest(SendRequestMailbox.Pop())) {
    }
}
