// commandframe.cpp — the common frame of the command builders.
#include "buscommunication/commandframe.h"

#include <algorithm>

#include "common/settingsinifile.h"

// The bus id is read from the settings at each call, so a changed id takes effect with the next
// telegram built.
std::uint8_t OwnBusId()
{
    return static_cast<std::uint8_t>(Settings().vekPlusId.load());
}

// The header byte combines group flag, answer flag and length bits; the masks split them again.
// Ids are cut to 8 bits.
Telegram CommandFrame(int segment, int target, std::uint8_t header, std::initializer_list<std::uint8_t> fromByte5,
                      std::uint8_t source)
{
    Telegram t;
    FillTelegramHeader(t, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(target), source,
                       header & kHeaderGroupTarget, (header & kHeaderAnswerWanted) != 0, header & kHeaderLengthMask);
    // The caller keeps the list short enough to fit behind byte 5.
    std::ranges::copy(fromByte5, t.bytes.begin() + 5);
    return t;
}

// Adds the length bits itself, so header carries just the group and answer bits.
Telegram FinalisedFrame8(int segment, int target, std::uint8_t header, std::uint8_t command, std::uint8_t byte6,
                         std::uint8_t byte7)
{
    Telegram t = CommandFrame(segment, target, kLengthBits8 | header, {command, byte6, byte7});
    FinaliseTelegram(t);
    return t;
}

void PutBytes(Telegram& telegram, int first, std::span<const std::uint8_t> bytes)
{
    std::ranges::copy(bytes, telegram.bytes.begin() + first);
}
