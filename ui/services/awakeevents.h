// awakeevents.h — the user-interface side of the "Awake" mailbox: one bus event per tick, one
// question on screen at a time; the room that answers an event puts its handler in place here.
#pragma once

#include <cstdint>
#include <functional>

#include "common/awakeevent.h"

// When a handler runs.
enum class AwakeRun {
    kAtOnce,       // inside the tick
    kForOpenView,  // inside the tick, and only while the module view with the event's number as its key is open
    kAfterTick,    // from the event loop after the tick has returned, so a question it opens never sits inside the tick
};
using AwakeHandler = std::function<void(AwakeEvent& event)>;

// One handler per code; an empty handler takes the code's handler out.
void SetAwakeHandler(std::int32_t code, AwakeRun run, AwakeHandler handler);
// Every code the bus threads post has its handler.
bool AwakeHandlersInstalled();

// Runs on every user-interface tick: takes at most one event, and none while the previous one's
// handler has not finished. A code without a handler is dropped.
void ProcessAwakeEvent();
// True from taking an event until its handler has finished.
bool AwakeEventPending();
// Forgets an event taken whose handler waits for the tick's end: the connection it came from is gone.
void DropDeferredAwakeEvent();
