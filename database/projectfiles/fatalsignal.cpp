// fatalsignal.cpp — the crash handler: a one-shot flag, one bounded backup attempt, then the recovery run.
#include "database/projectfiles/fatalsignal.h"

#include <atomic>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include "database/allmoduledata.h"
#include "database/projectfiles/projectfile.h"
#include "platform/userfolders.h"

namespace {

constexpr int kFatalSignals[] = {SIGILL, SIGFPE, SIGSEGV, SIGABRT};
// A save of even a large project takes well under a second; more means it hangs.
constexpr unsigned kBackupSeconds = 5;
// The process ends with -1 when the crash handling itself crashes.
constexpr int kSecondSignalExit = 255;
constexpr std::size_t kPathCapacity = PATH_MAX;
constexpr std::size_t kAltStackSize = 256 * 1024;

std::atomic<bool> handlerEntered{false};
volatile std::sig_atomic_t crashSignal = 0;
volatile char crashState = static_cast<char>(CrashModelState::Unknown);

char programPath[kPathCapacity];
std::string userName;

// Two slots: the publisher fills the one the handler does not read, then switches.
char pathSlots[2][kPathCapacity];
std::atomic<int> currentSlot{0};

char signalText[16];
char stateText[2];

alignas(16) char altStack[kAltStackSize];

void FormatSignalNumber(int signal)
{
    auto [end, ec] = std::to_chars(signalText, signalText + sizeof signalText - 1, signal);
    *(ec == std::errc{} ? end : signalText) = '\0';
}

[[noreturn]] void ExecRecovery()
{
    alarm(0);   // a pending alarm would survive into the new image
    // Every descriptor closes with the old image: the bus link and any half-written file end here.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    FormatSignalNumber(crashSignal);
    stateText[0] = crashState;
    stateText[1] = '\0';
    char* const argv[] = {programPath, const_cast<char*>(kRecoveryOption), signalText, stateText,
                          pathSlots[currentSlot.load()], nullptr};
    if (programPath[0] != '\0')
        execv(programPath, argv);
    _exit(kSecondSignalExit);
}

// The backup took too long: whatever was written is given up, the user is asked anyway.
void OnBackupTimeout(int)
{
    ExecRecovery();
}

void TryBackup(const char* projectPath)
{
    struct sigaction timeout {};
    timeout.sa_handler = OnBackupTimeout;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(kBackupSeconds);

    AllModuleData& model = LiveModel();
    auto lock = model.TryLock();
    if (!lock.owns_lock())
        return;
    const bool unsaved = (model.FlagsUnlocked() & ModelFlag::kUnsaved) != 0;
    crashState = static_cast<char>(unsaved ? CrashModelState::Unsaved : CrashModelState::Unchanged);
    if (unsaved && projectPath[0] != '\0') {
        int error = 0;
        (void)WriteProjectFileUnlocked(model, CrashBackupTempPath(projectPath), userName, error);
    }
}

void OnFatalSignal(int signal)
{
    if (handlerEntered.exchange(true))
        _exit(kSecondSignalExit);
    crashSignal = signal;
    TryBackup(pathSlots[currentSlot.load()]);
    ExecRecovery();
}

void RememberProgramPath()
{
    const ssize_t length = readlink("/proc/self/exe", programPath, sizeof programPath - 1);
    programPath[length > 0 ? length : 0] = '\0';
}

}  // namespace

void InstallFatalSignalHandlers(int argc, const char* const* argv)
{
    if (argc > 1 && std::string_view(argv[1]) == kRecoveryOption)
        MarkFatalSignalHandled();
    RememberProgramPath();
    userName = CurrentUserName();

    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    sigaltstack(&stack, nullptr);

    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGALRM);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // No deferral: a fault inside the handler must reach it again and end the process with -1.
    action.sa_flags = SA_NODEFER | SA_ONSTACK;
    for (int signal : kFatalSignals) {
        sigaction(signal, &action, nullptr);
        sigaddset(&unblock, signal);
    }
    // A recovery run started from inside a handler inherits that handler's blocked signals.
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void PublishCrashProjectPath(const std::string& path)
{
    const int next = 1 - currentSlot.load();
    // A path the buffer cannot hold whole is no path to save to.
    const std::size_t length = path.size() < kPathCapacity ? path.size() : 0;
    std::memcpy(pathSlots[next], path.data(), length);
    pathSlots[next][length] = '\0';
    currentSlot.store(next);
}

void MarkFatalSignalHandled()
{
    handlerEntered.store(true);
}

std::string CrashBackupTempPath(const std::string& projectPath)
{
    return projectPath + ".backup.tmp";
}

std::optional<RecoveryRequest> ParseRecoveryArguments(int argc, const char* const* argv)
{
    if (argc != 5 || std::string_view(argv[1]) != kRecoveryOption)
        return std::nullopt;
    RecoveryRequest request;
    request.program = argv[0];
    const std::string_view number = argv[2];
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), request.signal);
    if (ec != std::errc{} || end != number.data() + number.size())
        return std::nullopt;
    const std::string_view state = argv[3];
    if (state.size() != 1)
        return std::nullopt;
    switch (state[0]) {
    case 'c': request.state = CrashModelState::Unchanged; break;
    case 'u': request.state = CrashModelState::Unsaved; break;
    case '?': request.state = CrashModelState::Unknown; break;
    default: return std::nullopt;
    }
    request.projectPath = argv[4];
    return request;
}
