// durablefile.h — saves that survive a power cut: written beside the target, synced, renamed over it, folder synced.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// One save. The bytes go to path + ".tmp", made anew and never through a link; Commit flushes
// them, syncs the file, renames it over the target and syncs the folder, so a save reported as
// done keeps its bytes, and a failed one keeps the old file. The new file keeps the old one's
// permissions. A folder that refuses new files refuses the save: writing into the target in
// place would leave a cut file behind a failure or a kill.
//
// A file for its owner alone (one holding a secret) is made readable by the owner only, and an
// existing one keeps only its owner's permissions: a stricter mode the user set stays, a wider
// one an older version left is narrowed.
enum class FileReaders { kAnyone, kOwnerOnly };

class DurableFile {
public:
    explicit DurableFile(std::string path, FileReaders readers = FileReaders::kAnyone);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // The buffered stream to write to; null when no file could be opened (Error tells why).
    std::FILE* File() const { return file_; }
    // The errno of the first failure; 0 while none.
    int Error() const { return error_; }
    // Finishes the save; false when `written` is false or any step fails.
    bool Commit(bool written);

private:
    static ssize_t WriteCookie(void* cookie, const char* data, std::size_t size);
    bool Fail();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    std::FILE* file_ = nullptr;
    int error_ = 0;
    bool done_ = false;
};

// Saves the whole content as above; false with errno set.
bool WriteFileDurably(const std::string& path, std::string_view content, FileReaders readers = FileReaders::kAnyone);
