// crc.cpp — bitwise CRC-8 and CRC-16/ARC.
#include "protocol/crc.h"

// Computes both checksums bit by bit without tables; empty input yields the initial value.
std::uint8_t ComputeCrc8(std::span<const std::uint8_t> bytes)
{
    std::uint8_t crc = 0xFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? crc << 1 ^ 0x07 : crc << 1);
    }
    return crc;
}

std::uint16_t ComputeCrc16(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // The reflected form works from the low end: bit 0 leaves first and decides whether the
        // polynomial is XORed in.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) != 0 ? crc >> 1 ^ 0xA001 : crc >> 1);
    }
    return crc;
}
