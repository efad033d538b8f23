// imagebits.h — single bits of device image bytes.
#pragma once

#include <cstdint>

inline bool IsBitSet(std::uint8_t byte, int bit)
{
    return (byte >> bit & 1) != 0;
}

inline void SetBit(std::uint8_t& byte, int bit, bool on)
{
    byte = static_cast<std::uint8_t>(on ? byte | 1 << bit : byte & ~(1 << bit));
}
