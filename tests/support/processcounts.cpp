// processcounts.cpp — open descriptors and threads of the test process, from /proc.
#include "tests/support/processcounts.h"

#include <filesystem>
#include <iterator>

namespace {

int EntriesIn(const char* folder)
{
    std::error_code error;
    const std::filesystem::directory_iterator entries(folder, error);
    return error ? -1 : static_cast<int>(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)));
}

}  // namespace

int OpenDescriptorCount()
{
    return EntriesIn("/proc/self/fd");
}

int ThreadCount()
{
    return EntriesIn("/proc/self/task");
}
