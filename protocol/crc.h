// crc.h — the CRC-8 of I-Port data blocks and the CRC-16 of the gateway handshake.
#pragma once

#include <cstdint>
#include <span>

// Polynomial 0x07, initial value 0xFF, most significant bit first, no final XOR.
// Not used on telegrams, which carry their own checksum.
std::uint8_t ComputeCrc8(std::span<const std::uint8_t> bytes);

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final XOR.
std::uint16_t ComputeCrc16(std::span<const std::uint8_t> bytes);
