// filesteprecorder.h — records the file-system steps of saves by file name, and can make one kind of step fail.
#pragma once

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/filesystemsteps.h"

// Installs itself for its lifetime. Steps read "open Haus.kve.tmp", "write Haus.kve.tmp",
// "fsync Haus.kve.tmp", "close Haus.kve.tmp", "rename Haus.kve.tmp Haus.kve", "fsync folder";
// a run of writes to one file is one step.
struct FileStepRecorder : FileSystemSteps {
    std::vector<std::string> steps;
    std::string failing;    // a step kind ("open", "write", "fsync", ...) that fails with failWith
    std::string failingName;  // only for this file name when not empty
    int failWith = EIO;

    FileStepRecorder() : previous_(SetFileSystemSteps(this)) {}
    ~FileStepRecorder() override { SetFileSystemSteps(previous_); }
    FileStepRecorder(const FileStepRecorder&) = delete;
    FileStepRecorder& operator=(const FileStepRecorder&) = delete;

    int OpenForWrite(const std::string& path, bool create, unsigned mode) override
    {
        const std::string name = NameOf(path);
        if (Record("open", name))
            return -1;
        const int fd = FileSystemSteps::OpenForWrite(path, create, mode);
        if (fd >= 0)
            names_[fd] = name;
        return fd;
    }
    bool Write(int fd, const void* data, std::size_t size) override
    {
        const std::string step = "write " + names_[fd];
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
        if (Fails("write", names_[fd])) {
            errno = failWith;
            return false;
        }
        return FileSystemSteps::Write(fd, data, size);
    }
    bool SyncFile(int fd) override { return !Record("fsync", names_[fd]) && FileSystemSteps::SyncFile(fd); }
    bool Close(int fd) override
    {
        const bool fails = Record("close", names_[fd]);
        const bool closed = FileSystemSteps::Close(fd);   // the descriptor is gone either way
        if (fails)
            errno = failWith;
        return !fails && closed;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return !Record("rename", NameOf(from) + " " + NameOf(to)) && FileSystemSteps::Rename(from, to);
    }
    bool SyncFolder(const std::string& folder) override { return !Record("fsync", "folder") && FileSystemSteps::SyncFolder(folder); }
    void Remove(const std::string& path) override
    {
        Record("remove", NameOf(path));
        FileSystemSteps::Remove(path);
    }

private:
    static std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
    bool Fails(const std::string& kind, const std::string& name) const
    {
        return kind == failing && (failingName.empty() || name.starts_with(failingName));
    }
    // Records the step; true (with errno) when it is to fail.
    bool Record(const std::string& kind, const std::string& name)
    {
        steps.push_back(kind + " " + name);
        if (!Fails(kind, name))
            return false;
        errno = failWith;
        return true;
    }

    FileSystemSteps* previous_;
    std::map<int, std::string> names_;
};
