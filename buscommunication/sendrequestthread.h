// sendrequestthread.h — the thread that turns posted requests into bus work.
#pragma once

#include "buscommunication/sendrequestitem.h"

// The thread body: pops SendRequestMailbox one item at a time and carries it out, until it
// pops {StopSendRequestThread}. Started once by the main window.
void SendRequestThread();

// Carries out one request; false only for {StopSendRequestThread}. Unknown kinds do nothing.
bool DispatchSendRequest(const SendRequestItem& item);
