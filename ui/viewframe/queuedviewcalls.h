// queuedviewcalls.h — the view calls of the bus threads, queued for the user-interface thread.
#pragma once

#include "common/viewkinds.h"

// Queued through RunOnUiThread: the screen side's user interface forwards its
// view-call overrides here.
void QueueCloseModuleViews(int segment, int module, bool discard, ViewKind kind);
void QueueRefreshModuleViews(int segment, int module);
void QueueRefreshDetachedViews(int segment, int module);
void QueueCloseDetachedViews(int segment, int module);
void QueueOpenModuleView(int segment, int module, ViewKind kind, int subIndex);
