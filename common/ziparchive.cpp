// ziparchive.cpp — ZIP archives packed in memory through libzip, then saved by the durable writer.
#include "common/ziparchive.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <zip.h>

#include "common/logging.h"
#include "platform/durablefile.h"

namespace {

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void AddEntries(zip_t* archive, const std::string& archivePath, const std::vector<ArchiveEntry>& entries)
{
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
}

// The archive's bytes as libzip wrote them into the buffer; false when it could not be read back.
bool ReadBuffer(zip_source_t* buffer, std::string& bytes)
{
    // libzip drops an archive without entries instead of writing one: the empty archive is its end record.
    if (zip_source_is_deleted(buffer)) {
        bytes.assign("PK\x05\x06", 4);
        bytes.resize(22, '\0');
        return true;
    }
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) != 0)
        return false;
    bytes.resize(stat.size);
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    return read == static_cast<zip_int64_t>(stat.size);
}

// Packs the entries in memory: libzip's own writing to disk would delete or cut nothing, but a kill
// leaves its temporary file behind, and a failure of ours must not touch the older archive.
bool PackArchive(const std::string& archivePath, const std::vector<ArchiveEntry>& entries, std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        FILE_LOG->warn("Archive {} not opened: {}", archivePath, zip_error_strerror(&error));
        zip_error_fini(&error);
        if (buffer)
            zip_source_free(buffer);
        return false;
    }
    zip_error_fini(&error);
    zip_source_keep(buffer);   // the buffer outlives the archive, which is closed to fill it
    AddEntries(archive, archivePath, entries);
    bool packed = zip_close(archive) == 0;
    if (!packed) {
        FILE_LOG->warn("Archive {} not finished: {}", archivePath, zip_strerror(archive));
        zip_discard(archive);
    }
    packed = packed && ReadBuffer(buffer, bytes);
    zip_source_free(buffer);
    return packed;
}

}  // namespace

bool WriteZipArchive(const std::string& archivePath, const std::vector<ArchiveEntry>& entries)
{
    std::string bytes;
    if (!PackArchive(archivePath, entries, bytes))
        return false;
    if (!WriteFileDurably(archivePath, bytes)) {
        FILE_LOG->warn("Archive {} not saved: {}", archivePath, std::strerror(errno));
        return false;
    }
    return true;
}
