// uicallqueue.cpp — calls that other threads hand to the user-interface thread; the loop runs them when it wakes.
#include "kivelements/uicallqueue.h"

#include <deque>
#include <mutex>

#include "kivelements/kivtabs.h"
#include "kivelements/viewpool.h"
#include "kivelements/viewsave.h"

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

void QueueCloseModuleViews(int segment, int module, bool discard, ViewKind kind)
{
    RunOnUiThread([=] {
        if (KIVTabs* area = ModuleArea())
            area->CloseModuleViews(segment, module, discard, kind);
    });
}

void QueueRefreshModuleViews(int segment, int module)
{
    RunOnUiThread([=] {
        if (KIVTabs* area = ModuleArea())
            area->refreshAllTabs(segment, module);
    });
}

void QueueRefreshDetachedViews(int segment, int module)
{
    RunOnUiThread([=] { RefreshOpenPoolWindows(segment, module); });
}

void QueueCloseDetachedViews(int segment, int module)
{
    RunOnUiThread([=] { ClosePoolWindows(segment, module); });
}

void QueueOpenModuleView(int segment, int module, ViewKind kind, int subIndex)
{
    RunOnUiThread([=] { OpenAllocPoolGroup(segment, module, kind, 0, subIndex, nullptr, subIndex); });
}
