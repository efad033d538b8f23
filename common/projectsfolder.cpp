// projectsfolder.cpp — the documents and projects folders, made on first use.
#include "common/projectsfolder.h"

#include "common/filehelper.h"
#include "common/settingsinifile.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"

bool GetDocumentsFolder(std::string& folder)
{
    const std::string base = DocumentsBaseFolder().string();
    folder = JoinPath(base, "KIV-VEK+");
    // On a fresh account the documents folder itself may be missing too.
    if (EnsureFolderExists(base) && EnsureFolderExists(folder))
        return true;
    folder.clear();
    return false;
}

bool GetProjectsFolder(std::string& folder)
{
    if (!Settings().projectDir.empty()) {
        folder = Settings().projectDir;
        return true;
    }
    if (!GetDocumentsFolder(folder))
        return false;
    folder = JoinPath(folder, "Projects");
    if (EnsureFolderExists(folder))
        return true;
    folder.clear();
    return false;
}
