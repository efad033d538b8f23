// ziparchive.h — packing files from disk into one ZIP archive.
#pragma once

#include <string>
#include <vector>

struct ArchiveEntry {
    std::string source;   // the file on disk
    std::string name;     // its name inside the archive
};

// Writes the archive anew with the entries whose files exist, in order; a missing file is skipped.
// False when the archive could not be packed or saved; then an older archive at the path stays as it was.
bool WriteZipArchive(const std::string& archivePath, const std::vector<ArchiveEntry>& entries);
