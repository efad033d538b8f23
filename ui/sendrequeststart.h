// sendrequeststart.h — the one send-request thread of the program: started with the main window, joined at exit.
#pragma once

// Starts the thread unless it runs already.
void StartSendRequestThreadOnce();
bool SendRequestThreadRuns();
// Empties the "SendRequest" mailbox, asks the thread to stop and joins it; nothing when it does not run.
void StopSendRequestThread();
