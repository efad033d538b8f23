// itembytes.h — big-endian numbers inside a parameter item and byte presets of area records.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/byteorder.h"
#include "database/moduleitem.h"

inline std::uint16_t ItemU16(const ModuleItem& item, int at)
{
    return GetU16Be(item.data, static_cast<std::size_t>(at));
}

inline std::uint32_t ItemU32(const ModuleItem& item, int at)
{
    return GetU32Be(item.data, static_cast<std::size_t>(at));
}

inline void PutItemU16(ModuleItem& item, int at, std::uint16_t value)
{
    PutU16Be(item.data, static_cast<std::size_t>(at), value);
}

inline void PutItemU32(ModuleItem& item, int at, std::uint32_t value)
{
    PutU32Be(item.data, static_cast<std::size_t>(at), value);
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
