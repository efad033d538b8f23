// projectfilestream.cpp — bounded little-endian reading and checked writing of project and template files.
#include "database/codecs/projectfilestream.h"

#include <algorithm>
#include <array>

#include "common/byteorder.h"

// Moves bytes and little-endian numbers between memory and an open file, with the whole traffic of
// each class passing through its own Bytes method. Failures stick: after the first one the writer
// writes nothing more and the reader hands out zeros, so callers can run through a whole layout
// and test Failed() afterwards. Neither class closes the file.
void ProjectFileWriter::Bytes(std::span<const std::uint8_t> bytes)
{
    if (failed_ || bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        failed_ = true;
    written_ += bytes.size();
}

void ProjectFileWriter::U16(std::uint16_t value)
{
    std::array<std::uint8_t, 2> b{};
    PutU16Le(b, 0, value);
    Bytes(b);
}

void ProjectFileWriter::U32(std::uint32_t value)
{
    std::array<std::uint8_t, 4> b{};
    PutU32Le(b, 0, value);
    Bytes(b);
}

void ProjectFileReader::Fail(const char* field)
{
    // Failed() tests whether this name is empty, so a field name must have at least one character.
    if (failedField_.empty())
        failedField_ = field;
}

bool ProjectFileReader::Bytes(std::span<std::uint8_t> out, const char* field)
{
    // The size is tested before reading, so a read that would pass the end consumes nothing.
    if (Failed() || out.size() > remaining_ || std::fread(out.data(), 1, out.size(), file_) != out.size()) {
        std::ranges::fill(out, std::uint8_t{0});
        Fail(field);
        return false;
    }
    remaining_ -= out.size();
    return true;
}

std::uint8_t ProjectFileReader::U8(const char* field)
{
    std::uint8_t b = 0;
    Bytes(std::span(&b, 1), field);
    return b;
}

std::uint16_t ProjectFileReader::U16(const char* field)
{
    std::array<std::uint8_t, 2> b{};
    Bytes(b, field);
    return GetU16Le(b, 0);
}

std::uint32_t ProjectFileReader::U32(const char* field)
{
    std::array<std::uint8_t, 4> b{};
    Bytes(b, field);
    return GetU32Le(b, 0);
}

bool ProjectFileReader::Skip(std::uint64_t count, const char* field)
{
    // Seeking past the end of a file can succeed, so only the comparison with remaining_ catches
    // it.
    if (Failed() || count > remaining_ ||
        std::fseek(file_, static_cast<long>(count), SEEK_CUR) != 0) {
        Fail(field);
        return false;
    }
    remaining_ -= count;
    return true;
}
