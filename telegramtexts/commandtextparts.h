// commandtextparts.h — pieces many command-family texts share: bit symbols, percentages, ramps, prefixed texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One character per bit 0..count-1: the 1-based bit number ('1'..'9') when set, '-' when clear.
std::string BitDigits(unsigned bits, int count);

// The symbols with one blank between them ("1-3" gives "1 - 3").
std::string Spaced(std::string_view symbols);

// Eight symbols with one blank between them and one more after the fourth: 16 characters.
std::string GroupedEight(std::string_view symbols);

// A brightness byte in percent: 0.5 % steps for a module with 200 steps, 2 % for 50 steps.
double BrightnessPercent(int value, bool fineSteps);

// Seconds of a ramp code as the texts show them (-1 for "no ramp").
double RampSeconds(std::uint8_t code);

// "prefix: text" of two language texts.
std::string PrefixedText(int prefixTextNo, int textNo);
