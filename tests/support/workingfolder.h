// workingfolder.h — runs a test in a fresh working folder, for code that writes relative file names.
#pragma once

#include <filesystem>

#include "tests/support/testfolders.h"

class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const char* hint)
        : previous_(std::filesystem::current_path()), folder_(MakeTestFolder(hint))
    {
        std::filesystem::current_path(folder_);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
