// commandframe.cpp — the common frame of the command builders.
#include "buscommunication/commandframe.h"

#include <algorithm>

#include "common/settingsinifile.h"

std::uint8_t OwnBusId()
{
    return static_cast<std::uint8_t>(Settings().vekPlusId.load());
}

Telegram CommandFrame(int segment, int target, std::uint8_t header, std::initializer_list<std::uint8_t> fromByte5,
                      std::uint8_t source)
{
    Telegram t;
    FillTelegramHeader(t, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(target), source,
                       header & kHeaderGroupTarget, (header & kHeaderAnswerWanted) != 0, header & kHeaderLengthMask);
    std::ranges::copy(fromByte5, t.bytes.begin() + 5);
    return t;
}

void PutBytes(Telegram& telegram, int first, std::span<const std::uint8_t> bytes)
{
    std::ranges::copy(bytes, telegram.bytes.begin() + first);
}
