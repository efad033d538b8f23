// fuzzsupport.cpp — temporary user folders for fuzz targets.
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Gives the process a private folder tree: UseFuzzFolders creates it, points the environment and
// working folder at it, and keeps its root here, since the exit handler takes no arguments.
std::filesystem::path fuzzRoot;

// libFuzzer leaves through exit(), so the folder goes at exit.
void RemoveFuzzFolders()
{
    std::error_code ec;
    // Moves out before the tree is deleted; ec keeps a failure from throwing during exit.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(fuzzRoot, ec);
}

}  // namespace

void UseFuzzFolders()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kivfuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        std::abort();
    const std::filesystem::path root = pattern;
    fuzzRoot = root;
    std::atexit(RemoveFuzzFolders);
    std::filesystem::create_directories(root / "appdata");
    std::filesystem::create_directories(root / "profile" / "Documents");
    setenv("APPDATA", (root / "appdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "appdata").c_str(), 1);
    setenv("USERPROFILE", (root / "profile").c_str(), 1);
    setenv("HOME", (root / "profile").c_str(), 1);
    setenv("TZ", "Europe/Berlin", 1);
    std::filesystem::current_path(root);
}
