// awakeevents.h — the "Awake" events the bus threads post, run on the user-interface thread one per tick.
#pragma once

// Runs at most one pending event, and none while another is still being handled.
void ProcessAwakeEvent();
