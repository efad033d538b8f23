// recordinguitimer.h — a user-interface timer for tests: it records armings and cancels, and fires only when told.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "common/uitimer.h"

struct RecordingUiTimer : UiTimer {
    struct Arming {
        double seconds = 0;
        UiTimerCallback callback = nullptr;
        void* data = nullptr;
    };

    RecordingUiTimer() { SetUiTimer(this); }
    ~RecordingUiTimer() override { SetUiTimer(nullptr); }
    RecordingUiTimer(const RecordingUiTimer&) = delete;
    RecordingUiTimer& operator=(const RecordingUiTimer&) = delete;

    void ArmOnce(double seconds, UiTimerCallback callback, void* data) override
    {
        std::lock_guard lock(mutex);
        armed.push_back({seconds, callback, data});
        pending.push_back({seconds, callback, data});
    }
    void Cancel(UiTimerCallback callback, void* data) override
    {
        std::lock_guard lock(mutex);
        ++cancels;
        std::erase_if(pending, [&](const Arming& a) { return a.callback == callback && a.data == data; });
    }

    // Every arming so far, fired or not.
    std::vector<Arming> Armed() const
    {
        std::lock_guard lock(mutex);
        return armed;
    }
    int Cancels() const
    {
        std::lock_guard lock(mutex);
        return cancels;
    }
    // Runs the pending armings as the timer would when they are due; true when there was one.
    bool FirePending()
    {
        std::vector<Arming> due;
        {
            std::lock_guard lock(mutex);
            due.swap(pending);
        }
        for (const Arming& a : due)
            a.callback(a.data);
        return !due.empty();
    }

private:
    mutable std::mutex mutex;
    std::vector<Arming> armed;
    std::vector<Arming> pending;
    int cancels = 0;
};
