// itembytes.h — big-endian numbers inside a parameter item and byte presets of area records.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "moduleitem.h"

inline std::uint16_t ItemU16(const ModuleItem& item, int at)
{
    return static_cast<std::uint16_t>(item.data[at] << 8 | item.data[at + 1]);
}

inline std::uint32_t ItemU32(const ModuleItem& item, int at)
{
    return static_cast<std::uint32_t>(ItemU16(item, at)) << 16 | ItemU16(item, at + 2);
}

inline void PutItemU16(ModuleItem& item, int at, std::uint16_t value)
{
    item.data[at] = static_cast<std::uint8_t>(value >> 8);
    item.data[at + 1] = static_cast<std::uint8_t>(value);
}

inline void PutItemU32(ModuleItem& item, int at, std::uint32_t value)
{
    PutItemU16(item, at, static_cast<std::uint16_t>(value >> 16));
    PutItemU16(item, at + 2, static_cast<std::uint16_t>(value));
}

// Sets every byte of a plain record, as the records whose preset is a byte pattern need.
template <typename Record>
void FillRecord(Record& record, std::uint8_t value)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(&record), value, sizeof(Record));
}

inline std::uint8_t Bit(std::uint8_t byte, int bit)
{
    return static_cast<std::uint8_t>(byte >> bit & 1);
}
