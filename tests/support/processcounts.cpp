// processcounts.cpp — open descriptors and threads of the test process, from /proc.
#include "tests/support/processcounts.h"

#include <filesystem>
#include <iterator>
#include <string>

namespace {

// Counts the entries by walking the folder once; a folder that cannot be opened gives -1, which no
// real count can be.
int EntriesIn(const char* folder)
{
    std::error_code error;
    const std::filesystem::directory_iterator entries(folder, error);
    return error ? -1 : static_cast<int>(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)));
}

}  // namespace

int OpenDescriptorCount()
{
    // The walk holds a descriptor of its own on the folder, which is counted too, so compare two
    // counts rather than reading one as exact.
    return EntriesIn("/proc/self/fd");
}

int ThreadCount()
{
    return EntriesIn("/proc/self/task");
}

std::string OpenDescriptorList()
{
    std::string list;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // A descriptor may be gone before its link is read; the error code keeps that from
        // throwing, and the target stays empty.
        std::error_code unreadable;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), unreadable);
        list += entry.path().filename().string() + " -> " + target.string() + "\n";
    }
    return list;
}
