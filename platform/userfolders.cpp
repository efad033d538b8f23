// userfolders.cpp — the user's folders and name from the environment, XDG and /proc.
#include "platform/userfolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Finds the user's folders and name by trying sources in order of preference, environment
// variables first. EnvText turns an unset variable into an empty string, so unset and empty both
// lead on to the next source. UserFolder combines HomeFolder and XdgFolder; the paths are only put
// together, not created or checked for existence.
std::string EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path HomeFolder()
{
    std::string home = EnvText("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // Last resort when neither HOME nor the password database names a folder.
    return "/tmp";
}

// Reads KEY="$HOME/..." from user-dirs.dirs; empty when absent.
std::filesystem::path XdgFolder(const std::filesystem::path& home, const std::string& xdgKey)
{
    std::string config = EnvText("XDG_CONFIG_HOME");
    std::filesystem::path file = config.empty() ? home / ".config" : std::filesystem::path(config);
    std::ifstream in(file / "user-dirs.dirs");
    // With the '=' included and the match tied to the line's start, commented lines and longer
    // keys are passed over.
    const std::string key = xdgKey + "=";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Desk" gives /home/u/Desk. The rest is joined as text because
        // path's operator/ would let "/Desk" replace the home folder.
        if (value.rfind("$HOME", 0) == 0)
            return home.string() + value.substr(5);
        // Other values count only as absolute paths; a relative one is skipped and the search goes
        // on.
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return {};
}

}  // namespace

std::filesystem::path AppDataBaseFolder()
{
    std::string appData = EnvText("APPDATA");
    if (!appData.empty())
        return appData;
    std::string config = EnvText("XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    return HomeFolder() / ".config";
}

std::filesystem::path UserFolder(UserFolderKind kind)
{
    struct Names {
        const char* profileName;
        const char* xdgKey;
    };
    constexpr Names kNames[] = {
        {"Desktop", "XDG_DESKTOP_DIR"}, {"Downloads", "XDG_DOWNLOAD_DIR"}, {"Documents", "XDG_DOCUMENTS_DIR"}};
    // The kind is the index, so kNames must keep the order of UserFolderKind.
    const Names& names = kNames[static_cast<int>(kind)];
    std::string profile = EnvText("USERPROFILE");
    if (!profile.empty())
        return std::filesystem::path(profile) / names.profileName;
    const std::filesystem::path home = HomeFolder();
    std::filesystem::path xdg = XdgFolder(home, names.xdgKey);
    return xdg.empty() ? home / names.profileName : xdg;
}

std::filesystem::path DocumentsBaseFolder()
{
    return UserFolder(UserFolderKind::Documents);
}

std::string CurrentUserName()
{
    std::string name = EnvText("USERNAME");
    if (name.empty())
        name = EnvText("USER");
    if (name.empty())
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
            name = entry->pw_name;
    return name;
}

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working directory stands in; the error_code forms report
    // failures without throwing.
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}
