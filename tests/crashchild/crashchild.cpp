// crashchild.cpp — a small program the crash tests start as a child: it opens a project, crashes
// as told, goes through its recovery run with scripted answers and records what happened.
//
//   kivcrashchild <mode> <project folder> <record file>
// modes: "segv-unsaved", "segv-unchanged", "abort-unsaved", "segv-noproject", "ttin".
// Environment: KIV_CHILD_ANSWER ("yes" or "no") answers the backup question; KIV_CHILD_RECOVERY_CRASH
// makes the recovery run crash again, at its "start" or in its fatal-error "window". The record file name is passed on in KIV_CHILD_RECORD.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "database/allmoduledata.h"
#include "database/projectfiles/crashrecovery.h"
#include "database/projectfiles/fatalsignal.h"
#include "database/projectfiles/kivprojects.h"

namespace {

void Record(const std::string& line)
{
    const char* file = std::getenv("KIV_CHILD_RECORD");
    if (!file)
        return;
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
}

int Recover(const RecoveryRequest& request)
{
    Record("recovery " + std::to_string(request.signal) + " " + static_cast<char>(request.state) + " " +
           request.projectPath);
    RecoverySteps steps;
    steps.showFatalError = [] {
        Record("fatal window");
        const char* crash = std::getenv("KIV_CHILD_RECOVERY_CRASH");
        if (crash && std::string_view(crash) == "window")
            std::raise(SIGSEGV);
    };
    steps.askForBackup = [] {
        const char* answer = std::getenv("KIV_CHILD_ANSWER");
        Record("backup question");
        return answer && std::string_view(answer) == "yes";
    };
    steps.showBackupKept = [](const std::string& backup) { Record("backup kept " + backup); };
    steps.showFeedback = [] { Record("feedback"); };
    steps.restart = ExecProgram;
    RunRecovery(request, steps);
    Record("ended without restart");
    return 0;
}

int Crash(std::string_view mode, const std::string& folder)
{
    AllModuleData& model = LiveModel();
    model.CreateSegment(5, 255);
    if (mode != "segv-noproject") {
        const std::string path = folder + "/P.kve";
        if (!model.SaveProjectFile(path, "tester"))
            return 3;
        SetProjectPath(path);
    }
    if (mode != "segv-unchanged")
        model.SetFlags(ModelFlag::kUnsaved);
    if (mode == "ttin")
        std::raise(SIGTTIN);
    else if (mode == "abort-unsaved")
        std::abort();
    else
        std::raise(SIGSEGV);
    Record("survived");
    return 4;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program does: the handler first, then the recovery run when the command line asks.
    InstallFatalSignalHandlers(argc, argv);
    const char* recoveryCrash = std::getenv("KIV_CHILD_RECOVERY_CRASH");
    if (const auto request = ParseRecoveryArguments(argc, argv)) {
        if (recoveryCrash && std::string_view(recoveryCrash) == "start")
            std::raise(SIGSEGV);
        return Recover(*request);
    }
    if (argc == 2) {
        Record(std::string("restarted [") + argv[1] + "]");
        return 0;
    }
    if (argc != 4)
        return 2;
    setenv("KIV_CHILD_RECORD", argv[3], 1);
    return Crash(argv[1], argv[2]);
}
