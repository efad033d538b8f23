// fuzztelegramstream.cpp — arbitrary bytes as a receive buffer: find, validate and classify frames.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "buscommunication/telegram.h"
#include "buscommunication/telegramclass.h"
#include "buscommunication/telegramframe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> buffer(data, data + size);
    std::span<std::uint8_t> rest(buffer);
    // Each round consumes at least one byte, so the walk ends.
    while (!rest.empty()) {
        FoundTelegram found;
        const bool whole = FindTelegram(rest, found);
        if (!whole || found.start == nullptr || found.length <= 0)
            break;
        Telegram telegram;
        const std::size_t length = static_cast<std::size_t>(found.length);
        std::copy_n(found.start, std::min(length, telegram.bytes.size()), telegram.bytes.begin());
        TelegramClass telegramClass;
        ClassifyTelegram(telegram, telegramClass);
        const std::size_t used = static_cast<std::size_t>(found.start - rest.data()) + length;
        rest = rest.subspan(std::min(used, rest.size()));
    }
    if (size >= 6) {
        std::vector<std::uint8_t> frame(data, data + size);
        int length = 0;
        ValidateTelegram(frame, length);
    }
    return 0;
}
