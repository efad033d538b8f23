// itemanswerlength.cpp — the lengths each kind of item answer comes with.
#include <algorithm>
#include <cstdint>

#include "buscommunication/interpretsteps.h"
#include "protocol/commandcodes.h"

namespace {

// Answer codes of the key tables (table 0 first, counting down) and of the text blocks.
constexpr std::uint8_t kFirstKeyTableCode = 0x7F;
constexpr std::uint8_t kLastKeyTableCode = 0x76;
constexpr std::uint8_t kOneKeyTableCode = 0xFD;
constexpr std::uint8_t kTextCodes[] = {0x71, 0x7F, 0x80, 0xFD};   // the OEM text, then the module's texts

constexpr std::uint8_t k8 = 1;
constexpr std::uint8_t k12 = 2;
constexpr std::uint8_t k20 = 4;

struct AnswerLengths {
    std::uint8_t code;     // the answer's byte 6
    std::uint8_t lengths;  // the lengths it may come with
};

// Parameter answers that carry an item, by their code (the identity and the I-Port fragments
// are no items): the short records come with 12 bytes (older firmware sends
// the configuration word and the outputs with 8), the others with 20; the transponder enable
// record, the T-Port items and item 4 come with either.
constexpr AnswerLengths kParameterLengths[] = {
    {0x64, k20}, {0x66, k12}, {0x67, k20}, {0x68, k20}, {0x69, k12 | k20}, {0x6A, k12},       {0x6B, k20},
    {0x6C, k12}, {0x6D, k20}, {0x6E, k20}, {0x70, k20}, {0x74, k12 | k20}, {0x75, k20},       {0x76, k20},
    {0x77, k8},  {0x78, k12 | k20},        {0x79, k8 | k20},               {0x7C, k8 | k12},
};
static_assert(std::ranges::is_sorted(kParameterLengths, {}, &AnswerLengths::code));

std::uint8_t LengthBit(int length)
{
    return length == 8 ? k8 : length == 12 ? k12 : length == 20 ? k20 : 0;
}

// The length an item of these lengths is read with when the answer's own does not fit.
int MainLength(std::uint8_t lengths)
{
    return (lengths & k20) ? 20 : (lengths & k12) ? 12 : 8;
}

std::uint8_t LengthsOf(std::uint8_t command, std::uint8_t code)
{
    switch (command) {
    case Command::kParameter: {
        const auto it = std::ranges::lower_bound(kParameterLengths, code, {}, &AnswerLengths::code);
        return it != std::end(kParameterLengths) && it->code == code ? it->lengths : 0;
    }
    case Command::kKeyTable:
        // Firmware before the second key mask sends its mask short.
        if (code <= 1)
            return k12 | k20;
        return (code >= kLastKeyTableCode && code <= kFirstKeyTableCode) || code == kOneKeyTableCode ? k20 : 0;
    case Command::kText:
        return std::ranges::find(kTextCodes, code) != std::end(kTextCodes) ? k20 : 0;
    case Command::kLightScene:
        return k20;
    default:
        return 0;
    }
}

}  // namespace

int ItemAnswerLength(std::uint8_t command, std::uint8_t code, int length)
{
    const std::uint8_t lengths = LengthsOf(command, code);
    if (lengths == 0)
        return 0;
    return (lengths & LengthBit(length)) ? length : MainLength(lengths);
}
