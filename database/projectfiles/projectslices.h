// projectslices.h — the project saved and copied one segment at a time, so a job on a worker
// holds the model's mutex for one segment only and the screen never waits for the whole project.
#pragma once

#include <string>

#include "common/jobprogress.h"

class AllModuleData;

// Writes the model to `path` in the project file's format, taking the mutex once per segment.
// The file holds the segments there were when the save began; one deleted meanwhile is written
// empty, one added meanwhile waits for the next save. A cancel before the last segment leaves the
// old file in place. False with the errno in `error` (0 when cancelled); flags stay as they are.
[[nodiscard]] bool SaveProjectInSlices(AllModuleData& model, const std::string& path, const std::string& userName,
                                       JobProgress& progress, int& error);
// Empties `copy` and fills it with the model as its project file would give it back, from memory
// and a segment at a time: the saved copy after a save or an open.
void CopyProjectInSlices(AllModuleData& model, AllModuleData& copy);
