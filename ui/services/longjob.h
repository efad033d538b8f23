// longjob.h — a job that grows with the project (the XML export, the project search, the project
// load at start) runs on a worker of its own, so the tick keeps running; a small window shows
// how far it has come and offers to cancel it.
#pragma once

#include <functional>

#include "common/jobprogress.h"

// The work, on the worker: true when it did what it was asked. It takes the model mutex in short
// slices only and looks at `cancelled` between them.
using LongJobWork = std::function<bool(JobProgress& progress)>;
// Then, on the user-interface thread: `done` false when the work failed or was cancelled.
using LongJobEnd = std::function<void(bool done, bool cancelled)>;

// What the project tree does while the job runs: it follows the model tick by tick, or, for a
// job that replaces the whole project, it stays as it is and is built once when the job ends.
enum class JobTree { kFollows, kBuiltAtEnd };

// Starts the work with a progress window titled with the text; false (nothing started) while
// another job runs. User-interface thread only.
bool StartLongJob(int titleText, LongJobWork work, LongJobEnd end, JobTree tree = JobTree::kFollows);
bool LongJobRunning();
// The job under way leaves the project tree alone until it ends.
bool LongJobHoldsTree();
// The progress window's cancel button: the work stops at its next slice.
void CancelLongJob();
// The tick: the progress window follows the work.
void LongJobTick();
// Waits for the job under way without showing its end: at the program's exit.
void AbandonLongJob();

class Fl_Window;
// The progress window while a job runs, else null.
Fl_Window* LongJobWindow();
// Tests hold a job's worker here before its work begins, to watch the screen while the job
// runs; null lets every job begin at once.
void SetLongJobStartGate(std::function<void()> gate);
