// fileerrorbox.h — the error boxes of file and folder operations, shown where the user acted.
#pragma once

#include <string>

// "<path>\n<text 183>: <system error text>" for the system error (an errno value).
void ShowFileReadError(const std::string& path, int systemError);
void ShowFileReadError(const std::string& path);  // for the last system error

// "<path>\n<text 189>: <system error text>" for the system error (an errno value).
void ShowFileWriteError(const std::string& path, int systemError);
void ShowFileWriteError(const std::string& path);  // for the last system error
// The text of that box, for a box that says more above it.
std::string FileWriteErrorText(const std::string& path, int systemError);

// "<path>\n<text 190>".
void ShowCreateFolderError(const std::string& path);
