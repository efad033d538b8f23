// filehelper.h — small path and folder helpers used wherever the program stores files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program's application-data folder ("APPDATA" + "KIV-VEK+"), created when missing.
// On failure shows the folder error box, empties the folder and returns false.
bool GetAppDataFolder(std::string& folder);

// True when the path names an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// Creates one folder. True when a folder of that name exists afterwards; a file of
// that name counts as failure. Failures are logged with the system error number.
bool CreateFolder(const std::string& path);

// True when the path exists (folder or file) or could be created as a folder;
// otherwise shows the folder error box and returns false.
bool EnsureFolderExists(const std::string& path);

// Renames only when the source exists (a folder when isFolder) and the target does not.
// A rename the system refuses shows an error box. True only on success.
bool RenameFileOrFolder(const std::string& from, const std::string& to, bool isFolder);

// Removes the extension of the last path component (dots in folder names do not count),
// then appends the given extension, adding its dot when it has none.
void ReplaceFileExtension(std::string& path, std::optional<std::string_view> extension);

// True when the file exists and its owner may not write it, or this user may not: protection
// set on purpose, which a save over it asks about first.
bool IsWriteProtected(const std::string& path);

// True when the name can stand as one file name inside a folder: not empty, not "." or "..",
// with no path separator of either kind and no control character, so it never reaches outside
// the folder it is put in.
bool IsPlainFileName(std::string_view name);

// A path that names a folder stays whole and gives "". Otherwise the path is cut at its
// last separator and the part behind it is returned ("" when it has no separator).
std::string SplitFolderAndFileName(std::string& path);
