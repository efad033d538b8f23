// filesystemsteps.h — the file-system calls a durable save makes, replaceable so a test can see them in order.
#pragma once

#include <cstddef>
#include <string>

// The system's own calls; a test derives, records and passes each call on. Failures return
// false (or -1) with errno set.
class FileSystemSteps {
public:
    virtual ~FileSystemSteps() = default;
    // Opens a file for writing and empties it; `create` makes it anew in place of whatever stands at
    // the path, exclusively and never through a link, with the permissions `mode` (less the
    // umask), else it must exist.
    virtual int OpenForWrite(const std::string& path, bool create, unsigned mode);
    // Writes every byte, going on after partial writes and interruptions.
    virtual bool Write(int fd, const void* data, std::size_t size);
    virtual bool SyncFile(int fd);
    virtual bool Close(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
    // Makes a rename inside the folder survive a power cut.
    virtual bool SyncFolder(const std::string& folder);
    virtual void Remove(const std::string& path);
};

// The installed steps, or the system's own.
FileSystemSteps& FileSteps();
// nullptr restores the system's own; returns the steps it replaces.
FileSystemSteps* SetFileSystemSteps(FileSystemSteps* steps);
