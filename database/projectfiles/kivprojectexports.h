// kivprojectexports.h — the project command that exports modules as dBase tables.
#pragma once

// Asks for a file name and writes the modules as dBase III tables beside it (segment and module
// -1: all); tells the user whether that worked.
bool ExportDbf(int segment, int module);
