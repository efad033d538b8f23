// userfolders.h — the user's folders and name as the environment gives them.
#pragma once

#include <filesystem>
#include <string>

// "APPDATA" when set, else $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path AppDataBaseFolder();

// "USERPROFILE" + "Documents" when set, else the XDG documents folder, else $HOME/Documents.
std::filesystem::path DocumentsBaseFolder();

enum class UserFolderKind { Desktop, Downloads, Documents };
// "USERPROFILE" + "Desktop", "Downloads" or "Documents" when set, else the XDG folder of that
// kind, else that name in $HOME.
std::filesystem::path UserFolder(UserFolderKind kind);

// "USERNAME" when set, else $USER, else the password database.
std::string CurrentUserName();

// The folder of the running binary.
std::filesystem::path ProgramFolder();
