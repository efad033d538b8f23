// modelsearchexports.h — the project search and the project's exports to CSV, dBase and XML files.
#pragma once

#include <string>
#include <vector>

#include "common/jobprogress.h"
#include "common/searchpreset.h"
#include "database/allmoduledata.h"

// Project search and exports. Each locks for itself: the search and the XML export per module,
// the CSV export for its whole build, the dBase export per file. Every file is written beside
// its name and renamed over it when complete, so a failed export leaves no half file.
// Runs the criterion over the segments and modules it admits; hits go to its result page.
// `progress` (when given) counts the segments searched; a cancel stops it at the next module.
void SearchProject(AllModuleData& model, const SearchCriteria& criteria, JobProgress* progress = nullptr);
// One line per unprogrammed component and module; false (after the file-write error box)
// when the file cannot be written.
[[nodiscard]] bool ExportCsv(AllModuleData& model, const std::string& path);
// One dBase III table per hardware type (module -1), or one for the modules with that id;
// files are base + "_" + short type name + ".dbf". Segment -1: all, else the stored id.
// False when a file cannot be written; earlier files stay. `written` (when given) receives the
// path of every file written, none when no module matched.
[[nodiscard]] bool ExportDbfFiles(AllModuleData& model, int segment, int module, const std::string& basePath,
                                  std::vector<std::string>* written = nullptr);
// The whole project as an XML document, written segment by segment as it is built; false when
// the file could not be written or the job was cancelled (the old file then stays). `progress`
// (when given) counts the modules written.
[[nodiscard]] bool ExportXml(AllModuleData& model, const std::string& path, int ignored, const std::string& generator,
                             JobProgress* progress = nullptr);
