// sendrequeststart.cpp — owns the send-request thread object, so every orderly end joins it.
#include "ui/sendrequeststart.h"

#include <thread>

#include "buscommunication/sendrequestkind.h"
#include "common/mailboxes.h"
#if __has_include("buscommunication/sendrequestthread.h")
#include "buscommunication/sendrequestthread.h"
#define KIV_HAS_SEND_REQUEST_THREAD 1
#endif

namespace {

std::thread sendRequestThread;

void SendRequestThreadEntry()
{
#ifdef KIV_HAS_SEND_REQUEST_THREAD
    SendRequestThread();
#else
    for (;;)
        if (SendRequestMailbox.Pop().kind == static_cast<int>(SendRequestKind::StopSendRequestThread))
            return;
#endif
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
    SendRequestMailbox.Clear();
    SendRequestItem stop;
    stop.kind = static_cast<int>(SendRequestKind::StopSendRequestThread);
    SendRequestMailbox.Push(stop);
    sendRequestThread.join();
}
