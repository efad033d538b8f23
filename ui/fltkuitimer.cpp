// fltkuitimer.cpp — one-shot timers on the event loop for callers on any thread.
#include "ui/fltkuitimer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <FL/Fl.H>

#include "common/uithread.h"

namespace {

struct Arming {
    double seconds;
    UiTimerCallback callback;
    void* data;
};

// Armings handed to the loop by other threads and not armed yet: a cancel must reach them too,
// or a timer cancelled while its arming was on its way would fire all the same.
std::mutex onTheirWayMutex;
std::vector<Arming*> onTheirWay;

void ArmOnLoop(void* pending)
{
    const std::unique_ptr<Arming> arming(static_cast<Arming*>(pending));
    {
        std::lock_guard lock(onTheirWayMutex);
        const auto it = std::ranges::find(onTheirWay, arming.get());
        if (it == onTheirWay.end())
            return;
        onTheirWay.erase(it);
    }
    Fl::add_timeout(arming->seconds, arming->callback, arming->data);
}

}  // namespace

void FltkUiTimer::ArmOnce(double seconds, UiTimerCallback callback, void* data)
{
    // PostMustNotBlock is true on the user-interface thread itself: arm there at once.
    if (PostMustNotBlock()) {
        Fl::add_timeout(seconds, callback, data);
        return;
    }
    auto* arming = new Arming{seconds, callback, data};
    {
        std::lock_guard lock(onTheirWayMutex);
        onTheirWay.push_back(arming);
    }
    Fl::awake(ArmOnLoop, arming);
}

void FltkUiTimer::Cancel(UiTimerCallback callback, void* data)
{
    // The toolkit's removal takes a null data for any data; the armings on their way follow it.
    {
        std::lock_guard lock(onTheirWayMutex);
        std::erase_if(onTheirWay, [&](const Arming* a) { return a->callback == callback && (data == nullptr || a->data == data); });
    }
    Fl::remove_timeout(callback, data);
}
