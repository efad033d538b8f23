// modelcopies.h — project copies that leave the unsaved state and the title mark as they were.
#pragma once

#include <string>

#include "database/allmoduledata.h"

// The feedback archive's copy; a failure shows the file error box as any save does.
[[nodiscard]] bool SaveProjectCopy(AllModuleData& model, const std::string& path, const std::string& userName);
// Writes the project file with the mutex held (Lock or TryLock); shows nothing and leaves the
// flags alone. False with the failed step's errno in `error`.
bool WriteProjectFileUnlocked(AllModuleData& model, const std::string& path, const std::string& userName, int& error);
