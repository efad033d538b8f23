// uicallqueue.h — calls that other threads hand to the user-interface thread; the loop runs them when it wakes.
#pragma once

#include <functional>

#include "common/viewkinds.h"

// Queues the call and wakes the event loop; returns at once on every thread.
void RunOnUiThread(std::function<void()> call);
// Runs the queued calls now (the loop's wake-up does this); user-interface thread only.
void RunQueuedUiCalls();

// The view calls of the bus threads, queued: the screen side's user interface forwards its
// view-call overrides here.
void QueueCloseModuleViews(int segment, int module, bool discard, ViewKind kind);
void QueueRefreshModuleViews(int segment, int module);
void QueueRefreshDetachedViews(int segment, int module);
void QueueCloseDetachedViews(int segment, int module);
void QueueOpenModuleView(int segment, int module, ViewKind kind, int subIndex);
