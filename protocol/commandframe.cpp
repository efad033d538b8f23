// commandframe.cpp — the common frame of the command builders.
#include "protocol/commandframe.h"

#include <algorithm>

// Assembles outgoing telegrams in layers: CommandFrame fills the header and payload, and
// FinalisedFrame8 adds the checksum last because later edits would invalidate it. The payload and
// the PutBytes ranges must end within the 20-byte buffer.
Telegram CommandFrame(const FrameSender& sender, int segment, int target, std::uint8_t header,
                      std::initializer_list<std::uint8_t> fromByte5)
{
    Telegram t;
    FillTelegramHeader(t, sender, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(target),
                       header & kHeaderGroupTarget, (header & kHeaderAnswerWanted) != 0, header & kHeaderLengthMask);
    std::ranges::copy(fromByte5, t.bytes.begin() + 5);
    return t;
}

Telegram FinalisedFrame8(const FrameSender& sender, int segment, int target, std::uint8_t header, std::uint8_t command,
                         std::uint8_t byte6, std::uint8_t byte7)
{
    // The length code is ORed in, so header must carry flags only; 0x08 there would give 0x0C, 20
    // bytes.
    Telegram t = CommandFrame(sender, segment, target, kLengthBits8 | header, {command, byte6, byte7});
    FinaliseTelegram(t);
    return t;
}

void PutBytes(Telegram& telegram, int first, std::span<const std::uint8_t> bytes)
{
    std::ranges::copy(bytes, telegram.bytes.begin() + first);
}
