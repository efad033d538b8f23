// uicallqueue.h — calls that other threads hand to the user-interface thread; the loop runs them when it wakes.
#pragma once

#include <functional>

#include "common/viewkinds.h"

// Queues the call and wakes the event loop; returns at once on every thread.
void RunOnUiThread(std::function<void()> call);
// Runs the queued calls now (the loop's wake-up does this); user-interface thread only.
void RunQueuedUiCalls();
// Forgets the calls not run yet: the connection or project they were handed over for is gone.
void DropQueuedUiCalls();
