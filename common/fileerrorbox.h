// fileerrorbox.h — the error boxes of file and folder operations, shown where the user acted.
#pragma once

#include <string>

// "<path>\n<text 183>: <system error text>" for the last system error.
void ShowFileReadError(const std::string& path);

// "<path>\n<text 189>: <system error text>" for the last system error.
void ShowFileWriteError(const std::string& path);

// "<path>\n<text 190>".
void ShowCreateFolderError(const std::string& path);
