// filesystemsteps.cpp — the system's own file-system calls behind durable saves.
#include "platform/filesystemsteps.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

FileSystemSteps systemSteps;
std::atomic<FileSystemSteps*> installedSteps{nullptr};

}  // namespace

int FileSystemSteps::OpenForWrite(const std::string& path, bool create, unsigned mode)
{
    // A new file is made exclusively and never through a link, so a link planted at its name
    // cannot send the bytes elsewhere. What stands there first (a file a killed save left, or a
    // link) is removed; unlink removes a link itself, never the file it points to.
    if (create)
        FileSystemSteps::Remove(path);
    const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | (create ? O_CREAT | O_EXCL | O_NOFOLLOW : 0);
    int fd;
    do
        fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool FileSystemSteps::Write(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileSystemSteps::SyncFile(int fd)
{
    return ::fsync(fd) == 0;
}

bool FileSystemSteps::Close(int fd)
{
    // After a close interrupted by a signal the descriptor is gone on Linux: never close twice.
    return ::close(fd) == 0 || errno == EINTR;
}

bool FileSystemSteps::Rename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileSystemSteps::SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void FileSystemSteps::Remove(const std::string& path)
{
    const int error = errno;
    ::unlink(path.c_str());
    errno = error;   // cleaning up never hides the error that made it necessary
}

FileSystemSteps& FileSteps()
{
    FileSystemSteps* steps = installedSteps.load();
    return steps ? *steps : systemSteps;
}

FileSystemSteps* SetFileSystemSteps(FileSystemSteps* steps)
{
    return installedSteps.exchange(steps);
}
