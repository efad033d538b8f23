// projectfilestream.h — bounded little-endian reading and checked writing of project and template files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Writes through a buffered file; the first failed write sticks, so one check at the end is enough.
class ProjectFileWriter {
public:
    explicit ProjectFileWriter(std::FILE* file) : file_(file) {}
    void Bytes(std::span<const std::uint8_t> bytes);
    void U8(std::uint8_t value) { Bytes(std::span(&value, 1)); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    bool Failed() const { return failed_; }
    std::uint64_t Written() const { return written_; }

private:
    std::FILE* file_;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

// Reads a file of known size; a read past the end or a failed read sets the sticky failure,
// fills zeros, and names the field that failed first.
class ProjectFileReader {
public:
    ProjectFileReader(std::FILE* file, std::uint64_t size) : file_(file), remaining_(size) {}
    bool Bytes(std::span<std::uint8_t> out, const char* field);
    std::uint8_t U8(const char* field);
    std::uint16_t U16(const char* field);
    std::uint32_t U32(const char* field);
    bool Skip(std::uint64_t count, const char* field);
    std::uint64_t Remaining() const { return remaining_; }
    bool Failed() const { return !failedField_.empty(); }
    const std::string& FailedField() const { return failedField_; }
    // Marks the load failed for a reason other than a short read (a bad count or id).
    void Fail(const char* field);

private:
    std::FILE* file_;
    std::uint64_t remaining_;
    std::string failedField_;
};
