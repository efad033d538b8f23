// projectloadprogress.cpp — the progress of the project load running on this thread.
#include "database/projectfiles/projectloadprogress.h"

namespace {

thread_local JobProgress* currentLoadProgress = nullptr;

}  // namespace

ProjectLoadProgress::ProjectLoadProgress(JobProgress& progress) { currentLoadProgress = &progress; }

ProjectLoadProgress::~ProjectLoadProgress() { currentLoadProgress = nullptr; }

JobProgress* ProjectLoadProgress::Current() { return currentLoadProgress; }
