// recordappendfile.cpp — appending whole records through the file-system steps.
#include "platform/recordappendfile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/filesystemsteps.h"

bool RecordAppendFile::Open(const std::string& path)
{
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    path_ = path;
    return true;
}

bool RecordAppendFile::Append(const void* record, std::size_t size)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (FileSteps().Write(fd_, record, size))
        return true;
    const int error = errno;
    if (end >= 0 && ::ftruncate(fd_, end) != 0) {
        // The cut failed as well: the file may end in part of a record, so nothing more goes in.
        Close();
    }
    errno = error;
    return false;
}

void RecordAppendFile::Close()
{
    if (fd_ >= 0)
        FileSteps().Close(fd_);
    fd_ = -1;
    path_.clear();
}
