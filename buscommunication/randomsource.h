// randomsource.h — unpredictable bytes for the gateway key exchange.
#pragma once

#include <cstdint>
#include <span>

// Fills the buffer from the operating system's generator, which needs no seeding and is
// safe from any thread. False, with the buffer zeroed, when the generator fails.
bool FillRandom32(std::span<std::uint8_t, 32> buffer);
