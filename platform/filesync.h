// filesync.h — pushes a written file to the disk before it replaces an older one.
#pragma once

#include <cstdio>

// Flushes the stream's buffer and the system's cache of the file; false when either fails.
bool FlushFileToDisk(std::FILE* file);
