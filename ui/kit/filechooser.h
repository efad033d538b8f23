// filechooser.h — the program's own modal file chooser: places, folder listing, name, pattern, new folder.
#pragma once

#include <cstddef>
#include <string>

// The folder of the last confirmed chooser run; the project commands start there.
extern std::string lastChooserFolder;

// path: the start folder, or a file path whose folder is used (cut in place to its folder
// when it names no folder). patterns: ';'-separated, such as "*.kve;*.csv", each at most
// 9 characters. Without a name: the start name comes from the path and result is the full
// path of the chosen file. With a name: it is the start name and receives the chosen name
// (at most nameSize - 1 bytes), and result is the folder. A name without a dot gets the
// chosen pattern's extension unless "*.*" is chosen. False when cancelled or no name is given.
bool ShowFileChooser(std::string& path, const std::string& patterns, const char* title, std::string& result,
                     std::string* name = nullptr, std::size_t nameSize = 260);
