// kivprojects.h — the project commands (new, open, save, close, project settings) and the open project's path.
// User-interface thread only; each command returns whether it did what it was asked.
#pragma once

#include <string>

#include "common/projectsfolder.h"
#include "database/projectproperties.h"

class AllModuleData;

// The path of the open project file; empty while the project has no file.
const std::string& CurrentProjectPath();
// Stores the path and gives the main window its title: "KIV-VEK+", followed by " :  " and the
// file name when that names a project file.
void SetProjectPath(const std::string& path);
// The window title with the mark of unsaved changes ("KIV-VEK+ : *a.kve").
std::string MarkTitleChanged(std::string title);

// Where a file chooser of the project commands starts: the open project's path, the chooser's
// last folder, else the projects folder; false when that cannot be made.
bool ChooserStart(std::string& start);

// Where the file work of open, save and save as runs: here and now, or beside the screen as a
// file job (filejobs.h), whose end does what follows the work. Beside, true means started.
enum class FileWork { Now, Beside };

bool SaveProjectAs(FileWork when = FileWork::Now);
bool SaveProject(FileWork when = FileWork::Now);
// False when the user keeps the project open: the question about unsaved changes was closed, or
// the save they asked for failed. Unsaved changes are never dropped without a "no".
bool CloseProject();
bool OpenProject(FileWork when = FileWork::Now);
bool OpenLastProject(const std::string& path, FileWork when = FileWork::Now);
// Loads the file into the live model and fills the saved copy from it, with no project open. A
// file that does not load is named to the user with whether it could not be read or is damaged;
// the field the loader stopped at goes to the log, in words of the file format no user has to know.
bool OpenProjectFile(const std::string& path, FileWork when);

// True when the project's name can be its file's name in its folder (an empty name is no file
// yet); otherwise tells the user so, with the name, and gives false.
bool ProjectNameIsPlain(const std::string& name);
// Tells the user that the project file did not open: it could not be read, or (any other `why`
// the loader gives) it is damaged or no project file.
void ReportProjectNotOpened(const std::string& path, const std::string& why);
// Names a new project holding only the own segment; the file comes into being at the first save.
// Always false.
bool NewProject();
// The model of a new project planned offline: the own segment with a placeholder coupler, as
// both the start dialog's "Offline" and File/New project begin.
void StartOfflineSegment(AllModuleData& model);
