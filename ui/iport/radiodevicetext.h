// radiodevicetext.h — one radio device of the radio gateway's list, and how the device view names it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

inline constexpr std::uint32_t kFreeRadioEntry = 0xFFFFFFFF;

struct RadioDeviceEntry {
    std::uint32_t id = kFreeRadioEntry;   // EnOcean id
    std::uint32_t eep = 0;                // RORG x 65536 + FUNC x 256 + TYPE
    int manufacturer = 0;
};

// Entry `index` (0-4) of the list: five entries of 36 bytes, little-endian.
RadioDeviceEntry ReadRadioDeviceEntry(std::span<const std::uint8_t> list, int index);

// No radio device: an erased entry, or one the gateway never filled (a new gateway's list holds
// zeros, and no radio device has id 0).
inline bool IsFreeRadioEntry(const RadioDeviceEntry& entry) { return entry.id == kFreeRadioEntry || entry.id == 0; }

// The text of a known profile; "EEP RR-FF-TT" for any other, or when its text is missing.
std::string RadioEepText(std::uint32_t eep);

// 0 for a level byte without signal bits, else 25 to 100 by its two low bits.
int RadioLevelPercent(std::uint8_t level);
