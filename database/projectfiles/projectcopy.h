// projectcopy.h — the project copy that leaves the unsaved state and the title mark as they were.
#pragma once

#include <string>

class AllModuleData;

// The feedback archive's copy; a failure shows the file error box as any save does.
[[nodiscard]] bool SaveProjectCopy(AllModuleData& model, const std::string& path, const std::string& userName);
