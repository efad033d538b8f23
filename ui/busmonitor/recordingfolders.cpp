// recordingfolders.cpp — the folders and proposed names of bus monitor recordings.
#include "ui/busmonitor/recordingfolders.h"

#include "common/fileerrorbox.h"
#include "common/filehelper.h"
#include "common/logging.h"
#include "database/projectfiles/kivprojects.h"
#include "platform/localtime.h"
#include "telegramtexts/monitor/monitorrecordfile.h"

namespace {

constexpr const char* kRecordingSubfolder = "/Monitor";

// The project path when it names a folder, else its part before the last separator.
std::string OpenProjectFolder()
{
    std::string folder = CurrentProjectPath();
    SplitFolderAndFileName(folder);
    return folder;
}

std::string ProjectsFolderOrEmpty()
{
    std::string folder;
    // The lookup's result decides, so whatever a failed call left in `folder` is not passed on.
    return GetProjectsFolder(folder) ? folder : std::string();
}

}  // namespace

std::string MonitorSaveFolder()
{
    // With a project the subfolder is added; without one the bare projects folder comes back,
    // unlike in MonitorLiveFolder.
    if (!CurrentProjectPath().empty())
        return OpenProjectFolder() + kRecordingSubfolder;
    return ProjectsFolderOrEmpty();
}

std::string MonitorLiveFolder()
{
    const std::string base = CurrentProjectPath().empty() ? ProjectsFolderOrEmpty() : OpenProjectFolder();
    // An empty base must be caught before the subfolder is added, or the result would be
    // "/Monitor" at the root.
    return base.empty() ? std::string() : base + kRecordingSubfolder;
}

std::string MakeRecordingFileName()
{
    const std::string folder = MonitorSaveFolder();
    // The empty test comes first, so CreateFolder is not asked to make a folder without a path.
    if (folder.empty() || !CreateFolder(folder)) {
        FILE_LOG->warn("RecordingFolderMissing {}", folder);
        ShowCreateFolderError(folder);
        // No file name is added here, and the text can even be empty.
        return folder;
    }
    return folder + "/" + MakeDefaultRecordingName(GetLocalTime());
}
