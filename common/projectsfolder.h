// projectsfolder.h — the program's folder in the user's documents and the projects folder in it; each shows the folder error box when it cannot be made.
#pragma once

#include <string>

// The program's folder under the user's documents folder, created when missing. On failure
// shows the folder error box and returns false.
bool GetDocumentsFolder(std::string& folder);

// The setting "ProjectDir" when set; else "Projects" in the documents folder, created when
// missing. False after the folder error box when it cannot be made.
bool GetProjectsFolder(std::string& folder);
