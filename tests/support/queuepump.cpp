// queuepump.cpp — the scripted session of the request-queue tests.
#include "tests/support/queuepump.h"

#include "protocol/telegramframe.h"

// Drives a request queue by hand, turning wire telegrams back into normal bit order on the way
// out, and builds the requests and answers that tests feed in.
PickedTelegram QueuePump::Pick()
{
    PickedTelegram picked;
    picked.result = queue_.PickNextFromCurrent(picked.telegram, picked.loginAction);
    picked.telegram.bytes[0] = ReverseByteBits(picked.telegram.bytes[0]);
    return picked;
}

void QueuePump::Tick(int n)
{
    queue_.TickAnswerTimers();   // starts the tick timer when it is not running yet
    for (int i = 0; i < n; ++i) {
        // Each step goes just past 100 ms, so Tick(3) moves the clock by 303 ms and calls the
        // queue four times.
        clock_.Advance(101);
        queue_.TickAnswerTimers();
    }
}

Telegram MakeTelegram(std::uint8_t source, std::uint8_t header, std::uint8_t segment, std::uint8_t target,
                      std::initializer_list<std::uint8_t> fromByte5)
{
    Telegram t;
    t.bytes[0] = source;
    t.bytes[1] = header;
    t.bytes[3] = segment;
    t.bytes[4] = target;
    std::size_t i = 5;
    for (std::uint8_t b : fromByte5)
        t.bytes[i++] = b;
    return t;
}

Telegram MakeRequest(std::uint8_t source, std::uint8_t header, std::uint8_t segment, std::uint8_t target,
                     std::initializer_list<std::uint8_t> fromByte5)
{
    Telegram t = MakeTelegram(source, header, segment, target, fromByte5);
    // Comes last because the checksum covers the bytes set before it; a later change would leave
    // it stale.
    FinaliseTelegram(t);
    return t;
}

Telegram MakeAck(std::uint8_t source, std::uint8_t segment)
{
    return MakeTelegram(source, 0x00, segment, 1, {0x00});
}
