// testfolders.cpp — temporary user folders for tests.
#include "tests/support/testfolders.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <unistd.h>

namespace {
// Gives a test run its own user folders under one temporary root. UseTemporaryUserFolders has to
// run first, since emptying the folders and making sub-folders join their names onto the root it
// sets. RemoveTemporaryUserFolders clears that root again, so a second removal returns at once.
std::filesystem::path root;
int folderCounter = 0;

void MakeUserFolders()
{
    std::filesystem::create_directories(root / "appdata");
    std::filesystem::create_directories(root / "profile" / "Documents");
}

}  // namespace

std::filesystem::path UseTemporaryUserFolders()
{
    // mkdtemp overwrites the six X in place, so this has to be a writable string; afterwards it
    // holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "kivtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    root = pattern;
    MakeUserFolders();
    const std::filesystem::path appData = root / "appdata";
    const std::filesystem::path profile = root / "profile";
    setenv("APPDATA", appData.c_str(), 1);
    setenv("USERPROFILE", profile.c_str(), 1);
    setenv("HOME", profile.c_str(), 1);
    setenv("XDG_CONFIG_HOME", appData.c_str(), 1);
    setenv("USERNAME", "tester", 1);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::filesystem::current_path(root);
    return root;
}

void EmptyTemporaryUserFolders()
{
    std::error_code ec;
    for (const char* folder : {"appdata", "profile"})
        std::filesystem::remove_all(root / folder, ec);
    MakeUserFolders();
}

void RemoveTemporaryUserFolders()
{
    if (root.empty())
        return;
    std::error_code ec;
    // The root is the working folder by now, so the process steps out before deleting it.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(root, ec);
    root.clear();
}

std::filesystem::path TestRootFolder()
{
    return root;
}

std::filesystem::path MakeTestFolder(const char* hint)
{
    // Counting up before use makes the first folder for "healthy" healthy-1; a repeated hint still
    // gets a new name.
    std::filesystem::path folder = root / (std::string(hint) + "-" + std::to_string(++folderCounter));
    std::filesystem::create_directories(folder);
    return folder;
}
