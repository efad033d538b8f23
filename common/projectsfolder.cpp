// projectsfolder.cpp — the documents and projects folders, made on first use.
#include "common/projectsfolder.h"

#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/settingsinifile.h"
#include "platform/pathtext.h"
#include "platform/userfolders.h"

// Finds the program's folders and makes them when missing, parent before child, leaving the path
// in folder even on failure. GetProjectsFolder returns a configured path as it stands and
// otherwise builds on GetDocumentsFolder.
bool GetDocumentsFolder(std::string& folder)
{
    const std::filesystem::path base = DocumentsBaseFolder();
    folder = (base / "KIV-VEK+").string();
    if (IsFolder(folder) || ((IsFolder(base.string()) || CreateFolder(base.string())) && CreateFolder(folder)))
        return true;
    ShowCreateFolderError(folder);
    return false;
}

bool GetProjectsFolder(std::string& folder)
{
    if (!Settings().projectDir.empty()) {
        folder = Settings().projectDir;
        return true;
    }
    // GetDocumentsFolder has already shown the error box, so the failure is passed on silently.
    if (!GetDocumentsFolder(folder))
        return false;
    folder += "/Projects";
    if (IsFolder(folder) || CreateFolder(folder))
        return true;
    ShowCreateFolderError(folder);
    return false;
}
