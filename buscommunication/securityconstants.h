// securityconstants.h — the fixed values of the gateway key exchange and handshake.
#pragma once

#include <array>
#include <cstdint>

// Both ends of a secure gateway link must hold the same values: the program and the
// gateway it talks to (and the simulated gateway of the tests) all use these.
extern const std::array<std::uint8_t, 32> kExchangeMask;      // XORed into the exchanged value
extern const std::array<std::uint8_t, 16> kDigestConstant;    // XORed into the first digest
extern const std::array<std::uint8_t, 256> kKeyTable;         // key material
extern const std::array<std::uint8_t, 16> kKeyTablePositions; // distinct indexes into kKeyTable
extern const std::array<std::uint8_t, 14> kHandshakeTag;
extern const std::array<std::uint8_t, 32> kFallbackValue;     // used when no random value passes
