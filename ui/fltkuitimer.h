// fltkuitimer.h — the toolkit's one-shot timers for the core, armed on the user-interface thread.
#pragma once

#include "common/uitimer.h"

// The program's installation puts one in place before the event loop runs.
class FltkUiTimer final : public UiTimer {
public:
    // From another thread the arming is handed to the event loop with Fl::awake.
    void ArmOnce(double seconds, UiTimerCallback callback, void* data) override;
    void Cancel(UiTimerCallback callback, void* data) override;
};
