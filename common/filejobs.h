// filejobs.h — how the project commands run their file work: the program hands it to a worker
// with a progress window and cancel (the long jobs of the screen); without a runner, as in the
// core's tests, it runs at once on the caller's thread.
#pragma once

#include <functional>

#include "common/jobprogress.h"

// The work, on the worker: true when it did what it was asked; it looks at `cancelled` between
// its slices. The end runs on the user-interface thread: `done` false when the work failed or
// was cancelled.
using FileJobWork = std::function<bool(JobProgress& progress)>;
using FileJobEnd = std::function<void(bool done, bool cancelled)>;
// Starts the work titled with the language text; false when nothing was started. A job that
// replaces the whole project leaves the project tree alone until it ends.
using FileJobRunner = std::function<bool(int titleText, bool replacesProject, FileJobWork work, FileJobEnd end)>;

void SetFileJobRunner(FileJobRunner runner);
bool FileJobRunnerInstalled();
// The work and its end at once on the caller's thread; the work's result.
bool RunFileWorkNow(const FileJobWork& work, const FileJobEnd& end);
// With a runner: whether the job was started. Without: the work and its end have run, and the
// result is the work's.
bool RunFileJob(int titleText, FileJobWork work, FileJobEnd end, bool replacesProject = false);
