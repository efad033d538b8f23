// projectloadprogress.h — a project load on a worker reports its segments here and stops at a cancel.
#pragma once

#include "common/jobprogress.h"

// While it lives, a project load on the thread that made it counts its segments into the
// progress, and a cancel fails the load at its next module (the project is then empty).
class ProjectLoadProgress {
public:
    explicit ProjectLoadProgress(JobProgress& progress);
    ~ProjectLoadProgress();
    ProjectLoadProgress(const ProjectLoadProgress&) = delete;
    ProjectLoadProgress& operator=(const ProjectLoadProgress&) = delete;

    // The progress of this thread's load; null without one.
    static JobProgress* Current();
};
