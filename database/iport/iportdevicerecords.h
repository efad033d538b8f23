// iportdevicerecords.h — the fixed records through which views read and change an I-Port device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// General settings (48 bytes). Which fields a device has follows from its settings bits.
struct IPortSettingsRecord {
    std::uint8_t minorVersion = 0;   // display key panels only
    std::uint8_t majorVersion = 0;   // display key panels only
    std::uint8_t reserved2[2]{};
    std::int32_t mode = 0;
    std::uint8_t flag7 = 0;
    std::uint8_t flag0 = 0;
    std::uint8_t flag800 = 0;
    std::uint8_t flag100 = 0;
    std::uint8_t flag10 = 0;
    std::uint8_t ledMode1 = 0;
    std::uint8_t ledMode2 = 0;
    std::uint8_t ledMode3 = 0;
    std::array<std::array<std::uint8_t, 4>, 3> ledDetails{};  // two values, two 2-bit values per LED
    std::int32_t value20 = 0;
    std::int32_t value40 = 0;
    std::int32_t value80 = 0;
    std::uint8_t flag200 = 0;
    std::uint8_t reserved41 = 0;
    std::uint16_t options = 0;
    std::uint8_t flag1000 = 0;
    std::uint8_t reserved45[3]{};
};
static_assert(sizeof(IPortSettingsRecord) == 48);
static_assert(offsetof(IPortSettingsRecord, mode) == 4 && offsetof(IPortSettingsRecord, ledMode1) == 13);
static_assert(offsetof(IPortSettingsRecord, ledDetails) == 16 && offsetof(IPortSettingsRecord, value20) == 28);
static_assert(offsetof(IPortSettingsRecord, flag200) == 40 && offsetof(IPortSettingsRecord, options) == 42);
static_assert(offsetof(IPortSettingsRecord, flag1000) == 44);

// One channel (8 bytes); every byte 0xFF before it is filled.
struct IPortChannelRecord {
    std::uint8_t first = 0xFF;
    std::uint8_t second = 0xFF;
    std::uint8_t channelMode = 0xFF;   // 15 switched off, 0xFF unused
    std::uint8_t byte3 = 0xFF;         // display key panels: entry byte 3
    std::uint8_t valid = 0xFF;         // input channels
    std::uint8_t bits5 = 0xFF;         // three 2-bit values
    std::uint8_t bits6 = 0xFF;
    std::uint8_t bits7 = 0xFF;
};
static_assert(sizeof(IPortChannelRecord) == 8);

// A record of plain bytes whose multi-byte fields are in machine order at fixed offsets.
template <std::size_t N>
struct ByteRecord {
    std::array<std::uint8_t, N> bytes{};

    template <typename T>
    T Get(std::size_t offset) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
    template <typename T>
    void Put(std::size_t offset, T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes.data() + offset, &value, sizeof(T));
    }
    std::uint8_t& operator[](std::size_t i) { return bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes[i]; }
};

using IPortExtSettingsRecord = ByteRecord<294>;
using IPortPanelEntryRecord = ByteRecord<9>;
using IPortPageRecord = ByteRecord<592>;
using IPortExtraRecord = ByteRecord<32>;
using IPortExtendedBlockRecord = ByteRecord<2127>;
