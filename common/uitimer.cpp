// uitimer.cpp — the installed user-interface timer; without one, armings run at once and say so.
#include "common/uitimer.h"

#include <atomic>

#include "common/logging.h"

namespace {

// Forwards armings and cancels to the installed timer through a plain pointer that is never
// deleted here, so its owner must keep it alive.
std::atomic<UiTimer*> installedTimer{nullptr};

}  // namespace

void SetUiTimer(UiTimer* timer)
{
    installedTimer.store(timer);
}

bool UiTimerInstalled()
{
    return installedTimer.load() != nullptr;
}

void ArmUiTimeout(double seconds, UiTimerCallback callback, void* data)
{
    // Loaded once, so a removal on another thread can't turn the pointer null between the test and
    // the call.
    if (UiTimer* timer = installedTimer.load()) {
        timer->ArmOnce(seconds, callback, data);
        return;
    }
    FILE_LOG->error("No user-interface timer installed: the {:.1f}-s call runs at once", seconds);
    callback(data);
}

void CancelUiTimeout(UiTimerCallback callback, void* data)
{
    if (UiTimer* timer = installedTimer.load()) {
        timer->Cancel(callback, data);
        return;
    }
    FILE_LOG->error("No user-interface timer installed: nothing to cancel");
}
