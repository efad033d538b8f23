// xmlexport.h — the project's export to an XML document.
#pragma once

#include <string>

#include "common/jobprogress.h"

class AllModuleData;

// Locks per module. The file is written beside its name and renamed over it when complete, so a
// failed export leaves no half file.
// The whole project as an XML document, written segment by segment as it is built; false when
// the file could not be written or the job was cancelled (the old file then stays). `progress`
// (when given) counts the modules written.
[[nodiscard]] bool ExportXml(AllModuleData& model, const std::string& path, int ignored, const std::string& generator,
                             JobProgress* progress = nullptr);
