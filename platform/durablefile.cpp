// durablefile.cpp — temporary file, fsync, rename and folder sync of a save.
#include "platform/durablefile.h"

#include <cerrno>

#include <sys/stat.h>

#include "platform/filesystemsteps.h"

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr mode_t kOwnerOnlyBits = S_IRUSR | S_IWUSR;

// The new file takes the old one's permissions, so a protection the user set survives the save;
// a file for its owner alone never lets others in.
void KeepModeOf(const std::string& path, int fd, FileReaders readers)
{
    const mode_t allowed = readers == FileReaders::kOwnerOnly ? kOwnerOnlyBits : 0777;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & allowed);
    else if (readers == FileReaders::kOwnerOnly)
        ::fchmod(fd, kOwnerOnlyBits);
}

}  // namespace

DurableFile::DurableFile(std::string path, FileReaders readers) : path_(std::move(path)), temp_(path_ + ".tmp")
{
    fd_ = FileSteps().OpenForWrite(temp_, true, readers == FileReaders::kOwnerOnly ? kOwnerOnlyBits : 0666);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    KeepModeOf(path_, fd_, readers);
    // Every buffered write goes through the steps, so the order of the calls can be seen.
    file_ = fopencookie(this, "wb", cookie_io_functions_t{nullptr, &DurableFile::WriteCookie, nullptr, nullptr});
    if (!file_) {
        error_ = errno ? errno : ENOMEM;
        return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

DurableFile::~DurableFile()
{
    if (file_)
        std::fclose(file_);
    if (fd_ >= 0)
        FileSteps().Close(fd_);
    if (!done_)
        FileSteps().Remove(temp_);
}

ssize_t DurableFile::WriteCookie(void* cookie, const char* data, std::size_t size)
{
    auto* self = static_cast<DurableFile*>(cookie);
    if (!FileSteps().Write(self->fd_, data, size)) {
        self->error_ = errno ? errno : EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

bool DurableFile::Fail()
{
    if (error_ == 0)
        error_ = errno ? errno : EIO;
    return false;
}

bool DurableFile::Commit(bool written)
{
    if (!file_)
        return false;
    if (!written || std::fflush(file_) != 0)
        return Fail();
    std::fclose(file_);   // only the stream: the descriptor stays ours
    file_ = nullptr;
    if (!FileSteps().SyncFile(fd_))
        return Fail();
    const int fd = fd_;
    fd_ = -1;
    if (!FileSteps().Close(fd))
        return Fail();
    if (!FileSteps().Rename(temp_, path_))
        return Fail();
    done_ = true;
    // Until the folder is synced, a power cut may bring back the old file.
    if (!FileSteps().SyncFolder(FolderOf(path_)))
        return Fail();
    return true;
}

bool WriteFileDurably(const std::string& path, std::string_view content, FileReaders readers)
{
    int error = 0;
    {
        DurableFile file(path, readers);
        const bool written = file.File() && std::fwrite(content.data(), 1, content.size(), file.File()) == content.size();
        if (file.Commit(written))
            return true;
        error = file.Error();
    }
    errno = error;   // set after the clean-up, which makes calls of its own
    return false;
}
