// uitimer.h — one-shot timers that fire on the user-interface thread; no FLTK type in here.
#pragma once

using UiTimerCallback = void (*)(void* data);

// The program installs the toolkit's timer; tests install a recorder.
class UiTimer {
public:
    virtual ~UiTimer() = default;
    // May be called from any thread: the timer hands the arming over to the user-interface thread itself.
    virtual void ArmOnce(double seconds, UiTimerCallback callback, void* data) = 0;
    // Removes every pending arming of this callback with this data (with any data for a null one);
    // user-interface thread only.
    virtual void Cancel(UiTimerCallback callback, void* data) = 0;
};

// nullptr removes it. Without a timer an arming is logged as an error and runs at once on the
// caller's thread, a cancel is logged and does nothing.
void SetUiTimer(UiTimer* timer);
bool UiTimerInstalled();
void ArmUiTimeout(double seconds, UiTimerCallback callback, void* data);
void CancelUiTimeout(UiTimerCallback callback, void* data);
