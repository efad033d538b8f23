// uitick.h — the user-interface tick: it polls what the bus threads left behind and keeps the main window in step.
#pragma once

// The toolkit timer callback; armed once for 1 second before the event loop runs, it re-arms
// itself every 0.1 seconds.
void OnUiTimer(void* data);

// One pass of the tick's window work: the project tree's changed rows (all of them after a
// rebuild request), title mark, status lines, online colour, bus menu entries, reactions to the
// model flags, the "Error" and "BusMoni" mailboxes and one "Awake" event. Does nothing on any
// thread but the user-interface thread.
void RefreshMainWindow();
