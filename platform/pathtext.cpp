// pathtext.cpp — joining and splitting path texts at either separator.
#include "platform/pathtext.h"

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string joined(folder);
    if (!joined.empty() && !IsPathSeparator(joined.back()))
        joined += '/';
    joined += name;
    return joined;
}

std::size_t LastPathSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}
