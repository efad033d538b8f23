// frameresponder.h — what the simulated peers ask for the answers to a request frame.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "protocol/telegram.h"

// Gets one frame a peer received from the program, byte 0 in normal bit order; returns the
// answers of the simulated bus as finalised telegrams (wire form), sent in order.
using FrameResponder = std::function<std::vector<Telegram>(std::span<const std::uint8_t> request)>;
