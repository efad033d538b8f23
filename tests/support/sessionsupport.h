// sessionsupport.h — waiting for the session thread, emptying the mailboxes, a clean bus side between tests.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "common/include/mailbox.h"

// Waits for a condition another thread brings about; bounded in real time (about 5 s).
template <typename Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

template <typename T>
std::vector<T> DrainAll(Mailbox<T>& mailbox)
{
    std::vector<T> items;
    T item;
    while (mailbox.TryPop(item))
        items.push_back(item);
    return items;
}

// The current session: connected and online; ended (Stopped) but not yet dropped.
bool IsSessionOnline();
bool IsSessionStopped();
// Waits until the session is online. A gateway's segment scan waits its answer time at every
// step, and that time grows with the round trips the login measured on a loaded machine: up to
// about 20 s here.
bool EventuallyOnline();

// The queue and the mailboxes outlive the tests: no timer or item of one test may reach the next.
void ResetBusSide();
