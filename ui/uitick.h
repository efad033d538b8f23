// uitick.h — the user-interface tick: it polls what the bus threads left behind and keeps the main window in step.
#pragma once

#include <cstdint>
#include <functional>

struct MonitorRecord;

// The toolkit timer callback; armed once for 1 second before the event loop runs, it re-arms
// itself every 0.1 seconds.
void OnUiTimer(void* data);

// One pass of the tick's window work: the project tree's changed rows (all of them after a
// rebuild request), title mark, status lines, online colour, bus menu entries, reactions to the
// model flags, the "Error" and "BusMoni" mailboxes and one "Awake" event. Does nothing on any
// thread but the user-interface thread.
void RefreshMainWindow();

// The next refresh treats every segment as changed.
void RequestTreeRebuild();
bool TreeRebuildRequested();

// Where the drained monitor records go, and the count of those that did not fit into the
// mailbox (after the records that were queued before them); without a receiver they are dropped.
void SetMonitorRecordReceiver(std::function<void(const MonitorRecord&)> receiver,
                              std::function<void(std::uint64_t dropped)> droppedReceiver = nullptr);
bool MonitorRecordReceiverInstalled();
