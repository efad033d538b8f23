// projectcopy.cpp — copies of the project file that are no save: the unsaved state and the title stay.
#include "database/projectfiles/projectcopy.h"

#include "common/fileerrorbox.h"
#include "database/allmoduledata.h"
#include "database/projectfiles/projectfile.h"

bool SaveProjectCopy(AllModuleData& model, const std::string& path, const std::string& userName)
{
    auto lock = model.Lock();
    int error = 0;
    if (WriteProjectFileUnlocked(model, path, userName, error))
        return true;
    // The error box waits for the user: the model is let go first.
    lock.unlock();
    ShowFileWriteError(path, error);
    return false;
}
