// randomsource.cpp — the random source on getrandom.
#include "buscommunication/randomsource.h"

#include <algorithm>
#include <cerrno>

#include <sys/random.h>

bool FillRandom32(std::span<std::uint8_t, 32> buffer)
{
    // Requests of up to 256 bytes are answered whole once the generator is ready;
    // only a signal can interrupt them.
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const ssize_t got = getrandom(buffer.data(), buffer.size(), 0);
        if (got == static_cast<ssize_t>(buffer.size()))
            return true;
        if (got < 0 && errno != EINTR)
            break;
    }
    std::ranges::fill(buffer, 0);
    return false;
}
