// uitimer.cpp — the installed user-interface timer, and the default that runs the call at once.
#include "common/uitimer.h"

#include <atomic>

#include "common/logging.h"

namespace {

std::atomic<UiTimer*> installedTimer{nullptr};

}  // namespace

void SetUiTimer(UiTimer* timer)
{
    installedTimer.store(timer);
}

void ArmUiTimeout(double seconds, UiTimerCallback callback, void* data)
{
    if (UiTimer* timer = installedTimer.load()) {
        timer->ArmOnce(seconds, callback, data);
        return;
    }
    FileLogger("uitimer")->info("No user-interface timer: running the {:.1f}-s call at once", seconds);
    callback(data);
}
