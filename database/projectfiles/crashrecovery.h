// crashrecovery.h — the run after a crash: the user keeps or drops the backup, reports the crash,
// and the program starts again with what was kept.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/projectfiles/fatalsignal.h"

// What the recovery run asks of the screen, in this order.
struct RecoverySteps {
    std::function<void()> showFatalError;
    // True when the user wants the unsaved project kept as a backup.
    std::function<bool()> askForBackup;
    std::function<void(const std::string& backupPath)> showBackupKept;
    std::function<void()> showFeedback;
    // Replaces the process with argv[0] and the arguments; returns only when that failed.
    std::function<void(const std::vector<std::string>& argv)> restart;
};

// Makes every further fatal signal end the process, then: the fatal-error window; for an unsaved
// project the backup question, which turns the handler's file into path + ".backup" (with the
// notice) or removes it; the project as kept, loaded for the feedback; the feedback; and the
// restart: with the backup, with the unchanged project's path (empty without a project), and
// none when the backup was declined or is missing. Returns the restart's arguments.
std::optional<std::vector<std::string>> RunRecovery(const RecoveryRequest& request, const RecoverySteps& steps);

// Starts the program anew in place of this process (descriptors do not pass over); returns only
// when that failed.
void ExecProgram(const std::vector<std::string>& argv);
