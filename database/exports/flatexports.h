// flatexports.h — the project's exports to a CSV file and to dBase tables.
#pragma once

#include <string>
#include <vector>

#include "common/jobprogress.h"

class AllModuleData;

// Both exports lock for one segment at a time. Every file is written beside its name and renamed
// over it when complete, so a failed export leaves no half file; a cancel comes before any file
// is written and leaves every file as it was.
// One line per unprogrammed component and module; false (after the file-write error box)
// when the file cannot be written.
[[nodiscard]] bool ExportCsv(AllModuleData& model, const std::string& path);
// The same, on any thread: silent, false with the errno in `error` (0 when cancelled).
[[nodiscard]] bool WriteCsvExport(AllModuleData& model, const std::string& path, JobProgress& progress, int& error);
// One dBase III table per hardware type (module -1), or one for the modules with that id;
// files are base + "_" + short type name + ".dbf". Segment -1: all, else the stored id.
// False when a file cannot be written; earlier files stay. `written` (when given) receives the
// path of every file written, none when no module matched; `why` (when given) the failed file's
// path with the system's reason, as the user reads it. A cancel in `progress` (when given) stops
// it before any file is written.
[[nodiscard]] bool ExportDbfFiles(AllModuleData& model, int segment, int module, const std::string& basePath,
                                  std::vector<std::string>* written = nullptr, std::string* why = nullptr,
                                  JobProgress* progress = nullptr);
