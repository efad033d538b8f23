// iportdevicetypes.h — the I-Port device-type table: what each type byte offers and which class holds it.
#pragma once

#include <cstdint>

enum class DeviceKind : std::uint8_t { Plain, Flash, Panel, Dkq, Nwx, Bjf };

struct DeviceTypeRow {
    std::uint8_t first;          // the row covers the types first..last
    std::uint8_t last;
    DeviceKind kind;
    std::uint32_t settingsBits;
    std::int16_t dataLength;
    std::int8_t statusLength;
    std::int8_t keyCount;
    std::int8_t outputCount;
    std::int8_t inputCount;
    std::int8_t ledFieldCount;
    std::uint32_t optionMask;
    std::int8_t fragmentCount;
    std::uint32_t state;
};

// The row of a type, or null for a type the table does not know.
const DeviceTypeRow* FindDeviceTypeRow(std::uint8_t type);

// The class the factory makes for a type; unknown types are plain.
DeviceKind DeviceKindOf(std::uint8_t type);
