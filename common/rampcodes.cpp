// rampcodes.cpp — the one-byte ramp code of dimming and switching times, and the motor run-time factor.
#include "common/rampcodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "common/decimaltext.h"

namespace {

// Converts between one-byte ramp codes and seconds, by a table for codes 0 to 9 and a formula
// above it. Typed text is rounded down to a code, while FindRampCodeForDuration searches the codes
// for the one whose time, scaled by a fine factor, lies closest to a duration.
constexpr std::array<float, 10> kShortRampSeconds = {0.0f, 0.25f, 0.5f, 0.66f, 1.0f, 1.4f, 2.0f, 3.0f, 4.0f, 5.0f};

int RampTimeMs(std::uint8_t code)
{
    return static_cast<int>(std::lround(static_cast<double>(GetRampTimeSeconds(code)) * 1000));
}

}  // namespace

float GetRampTimeSeconds(std::uint8_t code)
{
    if (code == kNoRampTime)
        return -1.0f;
    if (code < kShortRampSeconds.size())
        return kShortRampSeconds[code];
    // Code 10 gives 6 s, right after the table's 5 s, and each further code adds 2 s.
    return static_cast<float>(2 * code - 14);
}

bool ParseRampTimeText(std::string& text, std::uint8_t& code)
{
    if (text.empty()) {
        code = kNoRampTime;
        return false;
    }
    const bool allowed = std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '.' || c == ',';
    });
    if (!allowed)
        return false;
    std::ranges::replace(text, ',', '.');
    std::size_t used = 0;
    const std::optional<double> seconds = ReadLeadingNumber(text, &used);
    if (!seconds || text.find_first_not_of(' ', used) != std::string::npos || *seconds < 0)
        return false;
    const double v = *seconds;
    if (v >= 6) {
        // The cap comes before the cast, as a huge number would not fit an int. 9.5 s gives 1.75
        // steps, cut to 1, so code 11, which is 8 s.
        const double steps = std::min((v - 6) / 2, double{kLargestTypedRampCode});
        code = static_cast<std::uint8_t>(std::min(10 + static_cast<int>(steps), int{kLargestTypedRampCode}));
        return true;
    }
    // Below 6 s: the largest short code whose time is not above v.
    static constexpr std::array<double, 9> kUpperBounds = {0.25, 0.5, 0.66, 1, 1.4, 2, 3, 4, 5};
    // Counts the bounds not above v: 0.7 has three, giving code 3, which is 0.66 s.
    code = static_cast<std::uint8_t>(std::ranges::upper_bound(kUpperBounds, v) - kUpperBounds.begin());
    return true;
}

std::string FormatRampTime(std::uint8_t code)
{
    if (code == kNoRampTime)
        return {};
    return FormatTrimmedDecimals(GetRampTimeSeconds(code));
}

RampDuration FindRampCodeForDuration(int targetMs)
{
    // The starting error is that of a zero time, which a pair must beat.
    std::int64_t bestDiff = targetMs;
    int bestStep = 0;
    RampDuration best;
    for (int j = 1; j <= 254 && bestDiff != 0; ++j) {
        const int t = RampTimeMs(static_cast<std::uint8_t>(j));
        if (t < targetMs)
            continue;
        const double ratio = static_cast<double>(targetMs) / t + 0.16;
        if (ratio > 1)
            continue;
        // Truncation puts the target between steps k and k + 1. For 1000 ms and t = 1400, k is 43,
        // and the two steps give about 980 and 1008 ms.
        const int k = static_cast<int>(50 * ratio);     // ratio lies in 0.16..1 here
        const auto achievable = [t](int step) { return static_cast<int>((step / 50.0 - 0.16) * t); };
        const int a1 = achievable(k);
        const int a2 = achievable(k + 1);
        if (std::int64_t{targetMs} - a1 < bestDiff) {
            bestDiff = std::int64_t{targetMs} - a1;
            bestStep = k;
            best.code = static_cast<std::uint8_t>(j);
            best.achievedMs = a1;
        }
        if (std::int64_t{a2} - targetMs < bestDiff) {
            bestDiff = std::int64_t{a2} - targetMs;
            bestStep = k + 1;
            best.code = static_cast<std::uint8_t>(j);
            best.achievedMs = a2;
        }
    }
    // Steps below 56 wrap in the unsigned byte: 44 - 56 is stored as 244.
    best.factorByte = static_cast<std::uint8_t>(bestStep - 56);
    return best;
}
