// couplerinterface.cpp — the simulated coupler's identity report.
#include "protocol/commandcodes.h"
#include "tests/sim/couplerinterface.h"

#include <algorithm>

#include "protocol/telegramframe.h"

// Builds a reply only for the one exact query, sending it back to the asker's id, with at most 14
// identity bytes behind the 6 header bytes.
std::vector<Telegram> AnswerInterfaceQuery(std::span<const std::uint8_t> request, std::span<const std::uint8_t> identity)
{
    // The size is tested first, so the byte accesses after it stay in range.
    if (request.size() != 8 || request[5] != Command::kInterface || request[6] != 0x04 || request[0] != request[4])
        return {};
    Telegram answer;
    auto& b = answer.bytes;
    b[0] = kSimCouplerId;
    b[1] = kLengthBits20;
    b[3] = 0;
    b[4] = request[0];
    b[5] = Command::kInterface;
    std::ranges::copy(identity.first(std::min<std::size_t>(identity.size(), 14)), b.begin() + 6);
    FinaliseTelegram(answer);
    return {answer};
}
