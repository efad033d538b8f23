// byteorder.h — 16- and 32-bit numbers at a place in a byte buffer, big- or little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The low eight bits of a number, as a telegram or item byte.
inline std::uint8_t Byte(int value)
{
    return static_cast<std::uint8_t>(value);
}

// Numbers inside module items, telegrams and device images are big-endian.
inline std::uint16_t GetU16Be(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

inline std::uint32_t GetU32Be(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(GetU16Be(bytes, at)) << 16 | GetU16Be(bytes, at + 2);
}

inline void PutU16Be(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

inline void PutU32Be(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
{
    PutU16Be(bytes, at, static_cast<std::uint16_t>(value >> 16));
    PutU16Be(bytes, at + 2, static_cast<std::uint16_t>(value));
}

// The project file's own fields and a few device header fields are little-endian.
inline std::uint16_t GetU16Le(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t GetU32Le(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return GetU16Le(bytes, at) | static_cast<std::uint32_t>(GetU16Le(bytes, at + 2)) << 16;
}

inline void PutU16Le(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutU32Le(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
{
    PutU16Le(bytes, at, static_cast<std::uint16_t>(value));
    PutU16Le(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}
