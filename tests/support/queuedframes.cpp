// queuedframes.cpp — the telegrams a request queue holds, as text.
#include "tests/support/queuedframes.h"

#include <gtest/gtest.h>

#include "protocol/telegramframe.h"
#include "tests/support/hexbytes.h"

// Turns queued wire telegrams into comparable text, working on a copy so that the queue's entry
// stays as it was.
std::string QueuedFrame(const Telegram& wire)
{
    Telegram t = wire;
    const auto frame = std::span<const std::uint8_t>(t.bytes).first(static_cast<std::size_t>(GetTelegramLength(t)));
    // This must come before the two edits below: frame is a view of the same copy and would show
    // their changes.
    EXPECT_EQ(ComputeTelegramChecksum(frame), t.bytes[2]);
    t.bytes[0] = ReverseByteBits(t.bytes[0]);
    t.bytes[2] = 0;
    return HexText(std::span<const std::uint8_t>(t.bytes).first(frame.size()));
}

std::vector<std::string> QueuedFrames(const std::vector<RequestEntry>& entries)
{
    std::vector<std::string> out;
    for (const RequestEntry& e : entries)
        out.push_back(QueuedFrame(e.telegram));
    return out;
}
