// filejobs.cpp — the runner of the project commands' file work, or the work at once without one.
#include "common/filejobs.h"

#include <utility>

namespace {

FileJobRunner& Runner()
{
    static FileJobRunner runner;
    return runner;
}

}  // namespace

void SetFileJobRunner(FileJobRunner runner) { Runner() = std::move(runner); }

bool FileJobRunnerInstalled() { return static_cast<bool>(Runner()); }

bool RunFileJob(int titleText, FileJobWork work, FileJobEnd end, bool replacesProject)
{
    if (Runner())
        return Runner()(titleText, replacesProject, std::move(work), std::move(end));
    return RunFileWorkNow(work, end);
}

bool RunFileWorkNow(const FileJobWork& work, const FileJobEnd& end)
{
    JobProgress progress;
    const bool done = work(progress);
    if (end)
        end(done, false);
    return done;
}
