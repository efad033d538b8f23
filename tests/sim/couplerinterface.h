// couplerinterface.h — how the simulated bus coupler answers the program's question for its id.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/telegram.h"

inline constexpr std::uint8_t kSimCouplerId = 2;

// The answer to the id query (8 bytes from the program to itself, command 0xFE, data 0x04):
// the coupler's identity report from kSimCouplerId, finalised. Other frames: none.
std::vector<Telegram> AnswerInterfaceQuery(std::span<const std::uint8_t> request);
