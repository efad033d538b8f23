// fatalsignal.h — a crash keeps the user's work: one bounded backup attempt, then the program
// starts itself anew as a recovery run that talks to the user.
#pragma once

#include <optional>
#include <string>

// The recovery run's command line: program, this option, the signal number, the model state
// (one of CrashModelState) and the project path (may be empty).
inline constexpr const char* kRecoveryOption = "--recover-after-crash";

enum class CrashModelState : char {
    Unchanged = 'c',
    Unsaved = 'u',
    Unknown = '?',   // the model was locked by another thread and could not be looked at
};

// Installs the handler for SIGILL, SIGFPE, SIGSEGV and SIGABRT, gives the calling thread an
// alternate stack (so a stack overflow still reaches the handler) and unblocks those signals.
// Takes the program's own path and the user name now, while that is still safe. main calls it
// first, with its command line: in a recovery run every fatal signal ends the process at once,
// so a crash that repeats at start-up cannot loop.
//
// The handler touches no window and no lock it would wait for: on the first fatal signal it
// tries the model lock once, writes an unsaved project to CrashBackupTempPath (at most a few
// seconds, bounded by an alarm), and replaces the process with the recovery run. A further
// fatal signal ends the process with -1 at once.
void InstallFatalSignalHandlers(int argc, const char* const* argv);

// Keeps the open project's path where the handler can read it whatever another thread does.
// The project commands call it whenever the path changes.
void PublishCrashProjectPath(const std::string& path);

// From now on every fatal signal ends the process with -1: the recovery run is taken once.
void MarkFatalSignalHandled();

// The handler's backup of the project at path: path + ".backup.tmp".
std::string CrashBackupTempPath(const std::string& projectPath);

struct RecoveryRequest {
    std::string program;   // the program's own path, as the handler started it
    int signal = 0;
    CrashModelState state = CrashModelState::Unknown;
    std::string projectPath;
};
// The request of a recovery run's command line; nothing for any other command line.
std::optional<RecoveryRequest> ParseRecoveryArguments(int argc, const char* const* argv);
