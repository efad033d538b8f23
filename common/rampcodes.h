// rampcodes.h — the one-byte ramp code of dimming and switching times, and the motor run-time factor.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint8_t kNoRampTime = 255;
inline constexpr std::uint8_t kLargestTypedRampCode = 250;

// Seconds of a ramp code: 0..9 step through 0 to 5 s, code n from 10 on is 2n - 14 s;
// kNoRampTime gives -1.
float GetRampTimeSeconds(std::uint8_t code);

// Reads typed seconds into the largest ramp code whose time is not above them (at most
// kLargestTypedRampCode). Accepts digits, blanks, '-', '.' and ','; a comma is turned into a
// point in text. An empty text sets kNoRampTime. False for an empty text, another
// character, a text that is not one number, or a negative number.
bool ParseRampTimeText(std::string& text, std::uint8_t& code);

// The seconds of a code without needless decimals; empty for kNoRampTime.
std::string FormatRampTime(std::uint8_t code);

struct RampDuration {
    std::uint8_t factorByte = 0;  // fine factor step k as k - 56, one byte
    std::uint8_t code = 0;        // ramp code 1..254, 0 when none fits
    int achievedMs = 0;           // the time the pair gives, 0 when none fits
};

// The ramp code and fine factor whose time comes nearest to targetMs; an earlier code wins a tie.
RampDuration FindRampCodeForDuration(int targetMs);
