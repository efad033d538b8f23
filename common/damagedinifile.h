// damagedinifile.h — telling an ini file that neither the program nor a hand edit can have left, and keeping it aside.
#pragma once

#include <string>
#include <string_view>

// Whether these bytes of an ini file are damaged: a NUL byte (another encoding such as UTF-16, or
// a binary block), no section header at the start of any line, or a last line without its line
// break that is neither a header nor a "name=value" line (a write cut inside a line; a hand edit
// may leave out only the last break). An empty file is sound, and so are lines the program does
// not know.
bool IsDamagedIniText(std::string_view text);

// When the file at `path` is damaged, renames it to path + ".damaged" (replacing an older one), so
// the defaults written next leave its bytes for the user; returns that name, or empty when the
// file is sound, missing or cannot be renamed.
std::string SetAsideDamagedIniFile(const std::string& path);
// Renames the file at `path` to path + ".damaged" (replacing an older one), for a file found
// incomplete while it was read; returns that name, or empty when it cannot be renamed.
std::string KeepIniFileAside(const std::string& path);
