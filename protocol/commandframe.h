// commandframe.h — the common frame the command builders fill: own source id, header, segment, target.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "protocol/telegram.h"
#include "protocol/telegramframe.h"

// A telegram from `sender` with the header bits of `header` (length code, group bit,
// acknowledgement bit), the segment written as 0 for the sender's own segment (else with the
// foreign-segment bit), the target and the bytes from byte 5 on. Not finalised.
Telegram CommandFrame(const FrameSender& sender, int segment, int target, std::uint8_t header,
                      std::initializer_list<std::uint8_t> fromByte5);

// An 8-byte telegram {command, byte6, byte7} built as CommandFrame does, finalised for the queue.
Telegram FinalisedFrame8(const FrameSender& sender, int segment, int target, std::uint8_t header, std::uint8_t command,
                         std::uint8_t byte6, std::uint8_t byte7);

// Copies bytes into the telegram from byte `first` on.
void PutBytes(Telegram& telegram, int first, std::span<const std::uint8_t> bytes);

// The acknowledgement bit of telegrams that go to a module: module 255 (every component
// without an id) answers nothing.
inline std::uint8_t AckUnlessUnaddressed(int module)
{
    return module != 255 ? kHeaderAnswerWanted : 0;
}
