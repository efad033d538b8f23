// couplerinterface.h — how the simulated bus coupler answers the program's question for its id.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/telegram.h"

inline constexpr std::uint8_t kSimCouplerId = 2;

// The identity report's bytes from its kind byte on: serial number, no firmware date, no type.
inline constexpr std::uint8_t kSimCouplerIdentity[] = {0x7E, 0x21, 0x01, 0x01, 0x44, 0x55, 0x66, 0x0C};

// The answer to the id query (8 bytes from the program to itself, command 0xFE, data 0x04):
// the coupler's identity report from kSimCouplerId with the identity bytes (at most 14),
// finalised. Other frames: none.
std::vector<Telegram> AnswerInterfaceQuery(std::span<const std::uint8_t> request,
                                           std::span<const std::uint8_t> identity = kSimCouplerIdentity);
