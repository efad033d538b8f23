// fltkuitimer.cpp — one-shot timers on the event loop for callers on any thread.
#include "ui/fltkuitimer.h"

#include <FL/Fl.H>

#include "common/uithread.h"

namespace {

struct Arming {
    double seconds;
    UiTimerCallback callback;
    void* data;
};

void ArmOnLoop(void* pending)
{
    const Arming* arming = static_cast<Arming*>(pending);
    Fl::add_timeout(arming->seconds, arming->callback, arming->data);
    delete arming;
}

}  // namespace

void FltkUiTimer::ArmOnce(double seconds, UiTimerCallback callback, void* data)
{
    // PostMustNotBlock is true on the user-interface thread itself: arm there at once.
    if (PostMustNotBlock()) {
        Fl::add_timeout(seconds, callback, data);
        return;
    }
    Fl::awake(ArmOnLoop, new Arming{seconds, callback, data});
}

void FltkUiTimer::Cancel(UiTimerCallback callback, void* data)
{
    Fl::remove_timeout(callback, data);
}
