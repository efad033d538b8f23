// filesync.cpp — pushes a written file to the disk before it replaces an older one.
#include "platform/filesync.h"

#include <unistd.h>

bool FlushFileToDisk(std::FILE* file)
{
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}
