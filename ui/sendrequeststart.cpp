// sendrequeststart.cpp — owns the send-request thread object, so every orderly end joins it.
#include "ui/sendrequeststart.h"

#include <thread>

#include "buscommunication/sendrequestthread.h"
#include "common/mailboxes.h"
#include "protocol/sendrequestkind.h"

namespace {

std::thread sendRequestThread;

void SendRequestThreadEntry()
{
    SendRequestThread();
}

}  // namespace

void StartSendRequestThreadOnce()
{
    if (!sendRequestThread.joinable())
        sendRequestThread = std::thread(SendRequestThreadEntry);
}

bool SendRequestThreadRuns() { return sendRequestThread.joinable(); }

void StopSendRequestThread()
{
    if (!sendRequestThread.joinable())
        return;
    // Emptied first, so the stop request is the next item the thread takes.
    SendRequestMailbox.Clear();
    SendRequestItem stop;
    stop.kind = SendRequestKind::StopSendRequestThread;
    SendRequestMailbox.Push(stop);
    sendRequestThread.join();
}
