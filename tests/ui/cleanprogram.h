// cleanprogram.h — the clean program every user-interface test starts from and leaves.
#pragma once

// Puts the program back as the test process started it: no window shown, the project closed
// unsaved, the bus and update threads stopped, the mailboxes, the request queue and the view
// pool empty, and only the seams the test main installs in place. Runs after every test of the
// user-interface program, so no test depends on those before it.
void ResetProgram();
