// testfolders.h — keeps tests away from the real home folder.
#pragma once

#include <filesystem>

// Makes a fresh temporary folder, points "APPDATA", "USERPROFILE", HOME and XDG_CONFIG_HOME
// into it, pins TZ=Europe/Berlin and makes it the working folder. Returns the folder.
std::filesystem::path UseTemporaryUserFolders();

// Empties the temporary user folders and makes them anew, as on a fresh account. The folders keep
// their paths, so paths the program has taken from the environment stay right.
void EmptyTemporaryUserFolders();

// Leaves the temporary folder and removes it with everything the run wrote there.
void RemoveTemporaryUserFolders();

// The folder made by UseTemporaryUserFolders().
std::filesystem::path TestRootFolder();

// A new empty sub-folder of the test root, unique per call.
std::filesystem::path MakeTestFolder(const char* hint);
