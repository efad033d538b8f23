// filehelper.cpp — application-data folder, folder creation, renames and path splitting.
#include "common/filehelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "common/commontexts.h"
#include "common/fileerrorbox.h"
#include "common/languagetext.h"
#include "common/logging.h"
#include "platform/pathtext.h"
#include "common/userinterface.h"

namespace {

// Wraps the file system calls for folders, renames and path texts, reporting failures as a bool,
// with an error box where the user should know. Existence is tested on the link itself, so a
// dangling link still counts as an occupied name. CreateFolder only logs a failure;
// GetAppDataFolder and EnsureFolderExists build on it and add the box.
bool PathOrLinkExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool GetAppDataFolder(std::string& folder)
{
    const std::filesystem::path programFolder = ProgramDataFolder();
    const std::filesystem::path base = programFolder.parent_path();
    folder = programFolder.string();
    // The XDG configuration folder that stands in for "APPDATA" may itself be missing.
    if (IsFolder(folder) || ((IsFolder(base.string()) || CreateFolder(base.string())) && CreateFolder(folder)))
        return true;
    // The box needs the path, so it comes before the clear.
    ShowCreateFolderError(folder);
    folder.clear();
    return false;
}

bool CreateFolder(const std::string& path)
{
    static auto log = FileLogger("filehelper");
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // Saved at once, because the IsFolder call below may change errno.
    const int error = errno;
    if (error == EEXIST && IsFolder(path))
        return true;
    log->info("Error creating Directory {:s} {:d}", path, error);
    return false;
}

bool EnsureFolderExists(const std::string& path)
{
    if (PathOrLinkExists(path) || CreateFolder(path))
        return true;
    ShowCreateFolderError(path);
    return false;
}

bool RenameFileOrFolder(const std::string& from, const std::string& to, bool isFolder)
{
    // rename() would silently replace an existing target file, so an occupied target is refused
    // beforehand.
    if (!PathOrLinkExists(from) || (isFolder && !IsFolder(from)) || PathOrLinkExists(to))
        return false;
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    Ui().ShowMessageBox(MessageKind::Warning, fmt::format("<{}>\n{}", from, LangText(Text::kFileCouldNotBeRenamed)), {});
    return false;
}

void ReplaceFileExtension(std::string& path, std::optional<std::string_view> extension)
{
    const std::size_t separator = LastPathSeparator(path);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.rfind('.');
    // In "/a.b/c" the last dot lies before the name's start, so nothing is cut; "/a/x.tar.gz"
    // loses only ".gz".
    if (dot != std::string::npos && dot >= nameStart)
        path.erase(dot);
    if (!extension)
        return;
    // An empty extension differs from none: "x.txt" becomes "x." here, but plain "x" with nullopt.
    if (extension->empty() || extension->front() != '.')
        path += '.';
    path += *extension;
}

bool IsWriteProtected(const std::string& path)
{
    // The owner's bit counts on its own: the administrator may write anything, yet a file
    // its owner took the write permission from is protected all the same.
    struct stat status;
    // A missing path or anything but a regular file, such as a folder, counts as unprotected.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return (status.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed, and names
    // with umlauts would be refused as control characters.
    return std::ranges::none_of(name, [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

std::string SplitFolderAndFileName(std::string& path)
{
    if (IsFolder(path))
        return {};
    const std::size_t separator = LastPathSeparator(path);
    if (separator == std::string::npos)
        return {};
    std::string name = path.substr(separator + 1);
    // The separator goes too: "/a/b.txt" leaves "/a" in path and returns "b.txt".
    path.erase(separator);
    return name;
}
