// ziparchive.cpp — ZIP archives through libzip; the files are read when the archive is finished.
#include "common/ziparchive.h"

#include <filesystem>

#include <zip.h>

#include "common/logging.h"

namespace {

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool WriteZipArchive(const std::string& archivePath, const std::vector<ArchiveEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        FILE_LOG->warn("Archive {} not opened: libzip error {}", archivePath, error);
        return false;
    }
    for (const ArchiveEntry& entry : entries) {
        if (!IsFile(entry.source))
            continue;
        zip_source_t* source = zip_source_file(archive, entry.source.c_str(), 0, 0);
        if (!source || zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            FILE_LOG->warn("Archive {}: {} not added: {}", archivePath, entry.source, zip_strerror(archive));
            if (source)
                zip_source_free(source);
        }
    }
    if (zip_close(archive) != 0) {
        FILE_LOG->warn("Archive {} not finished: {}", archivePath, zip_strerror(archive));
        zip_discard(archive);
        std::error_code ec;
        std::filesystem::remove(archivePath, ec);
        return false;
    }
    return true;
}
