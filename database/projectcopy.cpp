// projectcopy.cpp — copies of the project file that are no save: the unsaved state and the title stay.
#include "database/allmoduledata.h"

#include "common/fileerrorbox.h"

bool AllModuleData::SaveProjectCopy(const std::string& path, const std::string& userName)
{
    std::unique_lock lock(mutex_);
    int error = 0;
    if (WriteProjectFileUnlocked(path, userName, error))
        return true;
    // The error box waits for the user: the model is let go first.
    lock.unlock();
    ShowFileWriteError(path, error);
    return false;
}
