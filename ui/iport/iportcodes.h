// iportcodes.h — the I-Port access codes: four digits 1 to 4, packed two bits a digit into one byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The byte that stands for "no code".
inline constexpr std::uint8_t kNoIPortCode = 255;

// "1112" to "4443": every digit 1 to 4. "4444" would pack to the "no code" byte, so it is none.
bool IsIPortCode(std::string_view text);
// The text a code field may keep: empty, a code, or fewer than four characters (kept as no code).
bool IsAcceptedIPortCodeInput(std::string_view text);
// The byte of a code, the first digit highest; "no code" for anything that is no code.
std::uint8_t PackIPortCode(std::string_view text);
// The four digits of a byte; empty for "no code".
std::string IPortCodeText(std::uint8_t code);
