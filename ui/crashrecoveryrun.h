// crashrecoveryrun.h — the recovery run after a crash, with the program's own windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

// main calls it once the settings, language texts, theme and icons are loaded and before the
// main window is built. For a recovery run's command line it shows the fatal-error window, the
// backup question and notice and the feedback dialog, restarts the program when there is
// something to open, and returns true: main then ends with 0. Any other command line: false.
bool RunRecoveryIfAsked(int argc, char** argv);

// Replaces the restart (ExecProgram); tests capture its arguments. Empty: ExecProgram again.
void SetRecoveryRestart(std::function<void(const std::vector<std::string>& argv)> restart);
