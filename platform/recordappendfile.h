// recordappendfile.h — a file that grows by whole records: opened once, appended to record by record.
#pragma once

#include <cstddef>
#include <string>

// A record written only in part is cut off again, so the file always holds whole records and a
// failure never shifts the records behind it.
class RecordAppendFile {
public:
    RecordAppendFile() = default;
    ~RecordAppendFile() { Close(); }
    RecordAppendFile(const RecordAppendFile&) = delete;
    RecordAppendFile& operator=(const RecordAppendFile&) = delete;

    // Opens the file for appending, making it when missing; false with errno set.
    bool Open(const std::string& path);
    bool IsOpenFor(const std::string& path) const { return fd_ >= 0 && path_ == path; }
    // Appends the record whole or not at all; false with errno set.
    bool Append(const void* record, std::size_t size);
    void Close();

private:
    int fd_ = -1;
    std::string path_;
};
