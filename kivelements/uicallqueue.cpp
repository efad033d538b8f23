// uicallqueue.cpp — calls that other threads hand to the user-interface thread; the loop runs them when it wakes.
#include "kivelements/uicallqueue.h"

#include <deque>
#include <mutex>

#include <FL/Fl.H>

namespace {

std::mutex queueMutex;
std::deque<std::function<void()>> queued;

void WakeUp(void*) { RunQueuedUiCalls(); }

}  // namespace

void RunOnUiThread(std::function<void()> call)
{
    {
        std::lock_guard lock(queueMutex);
        queued.push_back(std::move(call));
    }
    Fl::awake(WakeUp, nullptr);
}

void RunQueuedUiCalls()
{
    // One call at a time, without the lock: a call may open a question and run a nested loop.
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(queueMutex);
            if (queued.empty())
                return;
            call = std::move(queued.front());
            queued.pop_front();
        }
        call();
    }
}

void DropQueuedUiCalls()
{
    // Destroyed outside the lock: a call's captures may hand a result to a thread that is waiting.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(queueMutex);
    dropped.swap(queued);
}
