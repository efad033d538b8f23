// kivprojectexports.h — the project command that exports modules as dBase tables.
#pragma once

// Asks for a file name and writes the modules as dBase III tables beside it (segment and module
// -1: all); tells the user whether that worked. The tables are made and written as a file job
// (filejobs.h): with a runner, true means the job was started.
bool ExportDbf(int segment, int module);
