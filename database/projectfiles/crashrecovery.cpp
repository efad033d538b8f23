// crashrecovery.cpp — the recovery run's decisions: backup kept or dropped, the project for the report, the restart.
#include "database/projectfiles/crashrecovery.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "common/logging.h"
#include "database/allmoduledata.h"
#include "database/projectproperties.h"
#include "platform/pathtext.h"

namespace {

bool RecoveryFileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void Remove(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The handler's file becomes the backup the next start opens.
bool KeepBackup(const std::string& temp, const std::string& backup)
{
    std::error_code ec;
    std::filesystem::rename(temp, backup, ec);
    if (ec)
        FILE_LOG->warn("KeepBackup {}: {}", backup, ec.message());
    return !ec;
}

// The feedback's project copy comes from the model, which this fresh process has not loaded yet.
void LoadForFeedback(const std::string& file, const std::string& projectPath)
{
    if (file.empty() || !RecoveryFileExists(file) || !LiveModel().LoadProjectFile(file))
        return;
    const std::size_t separator = LastPathSeparator(projectPath);
    const std::string fileName = separator == std::string::npos ? projectPath : projectPath.substr(separator + 1);
    projectProperties.name = fileName.substr(0, fileName.rfind('.'));
}

}  // namespace

std::optional<std::vector<std::string>> RunRecovery(const RecoveryRequest& request, const RecoverySteps& steps)
{
    MarkFatalSignalHandled();
    FILE_LOG->info("Error {:d}", request.signal);
    FILE_LOG->flush();
    steps.showFatalError();

    const std::string& path = request.projectPath;
    const std::string temp = path.empty() ? std::string() : CrashBackupTempPath(path);
    if (!temp.empty())
        Remove(temp + ".tmp");   // a write the alarm cut short
    std::optional<std::string> restartWith;
    std::string projectFile = path;
    bool keepTemp = false;
    if (request.state == CrashModelState::Unchanged) {
        restartWith = path;
    } else if (steps.askForBackup() && !temp.empty() && RecoveryFileExists(temp)) {
        const std::string backup = path + ".backup";
        if (KeepBackup(temp, backup)) {
            steps.showBackupKept(backup);
            restartWith = backup;
            projectFile = backup;
        } else {
            keepTemp = true;   // the user wants it: the only copy of the work is not deleted
        }
    }
    if (!temp.empty() && !keepTemp)
        Remove(temp);
    LoadForFeedback(projectFile, path);
    steps.showFeedback();
    if (!restartWith) {
        FILE_LOG->info("No restart");
        return std::nullopt;
    }
    std::vector<std::string> argv{request.program, *restartWith};
    FILE_LOG->info("Restart with \"{}\"", *restartWith);
    FILE_LOG->flush();
    steps.restart(argv);
    return argv;
}

void ExecProgram(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return;
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(pointers[0], pointers.data());
    FILE_LOG->error("Restart of {} failed: {}", argv[0], std::strerror(errno));
}
