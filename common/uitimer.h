// uitimer.h — one-shot timers that fire on the user-interface thread; no FLTK type in here.
#pragma once

using UiTimerCallback = void (*)(void* data);

// main installs the toolkit's timer; tests install a recorder. Arm may be called from any
// thread: the installed timer hands the arming over to the user-interface thread itself.
class UiTimer {
public:
    virtual ~UiTimer() = default;
    virtual void ArmOnce(double seconds, UiTimerCallback callback, void* data) = 0;
};

// nullptr restores the default: without a user interface the call runs at once on the caller's thread.
void SetUiTimer(UiTimer* timer);
void ArmUiTimeout(double seconds, UiTimerCallback callback, void* data);
