// bitruncodec.cpp — run-length coding of 1-bit images.
#include "common/bitruncodec.h"

namespace {

// Packs runs of equal bits into 6-bit codes and unpacks them again, addressing both buffers by bit
// position. The encoder measures a run and lets PutBitRunCode append it; the decoder reads the
// same layout back, so the two must change together. Each write is preceded by a check that the
// whole code or run fits, so a full output ends on a complete one.
bool GetBit(std::span<const std::uint8_t> bytes, std::size_t position)
{
    return (bytes[position / 8] >> (7 - position % 8) & 1) != 0;
}

// Sets or clears the bit, so the output needs no clearing beforehand.
void SetBit(std::span<std::uint8_t> bytes, std::size_t position, bool value)
{
    // Position 10 is byte 1 with mask 0x80 >> 2 = 0x20.
    const auto mask = static_cast<std::uint8_t>(0x80 >> position % 8);
    if (value)
        bytes[position / 8] |= mask;
    else
        bytes[position / 8] &= static_cast<std::uint8_t>(~mask);
}

// Subtracting instead of adding position and bitCount keeps a huge count from wrapping around; the
// first test keeps the subtraction from going below zero.
bool Fits(std::span<const std::uint8_t> bytes, std::size_t position, std::size_t bitCount)
{
    return bitCount <= bytes.size() * 8 && position <= bytes.size() * 8 - bitCount;
}

}  // namespace

// runLength must be 1..kBitRunMaxLength, which is not checked: 33 would give the field 32, whose
// low five bits are 0, and so be stored as a run of 1.
int PutBitRunCode(std::span<std::uint8_t> out, std::size_t& bitPosition, bool value, int runLength)
{
    if (!Fits(out, bitPosition, kBitRunCodeBits))
        return kBitRunOutputFull;
    const int lengthField = runLength - 1;
    // A run of 4 has the field 3 and is written as 1 1 0 0 0, followed by the value bit.
    for (int i = 0; i < kBitRunCodeBits - 1; ++i)
        SetBit(out, bitPosition++, (lengthField >> i & 1) != 0);
    SetBit(out, bitPosition++, value);
    return kBitRunDone;
}

int EncodeBitRuns(std::span<const std::uint8_t> bits, std::size_t bitCount,
                  std::span<std::uint8_t> out, std::size_t& codeBits)
{
    codeBits = 0;
    if (!Fits(bits, 0, bitCount))
        return kBitRunMissingInput;
    std::size_t position = 0;
    while (position < bitCount) {
        const bool value = GetBit(bits, position);
        int runLength = 1;
        // The length limit splits long runs: 40 equal bits become codes of 32 and 8, 12 code bits
        // in all.
        while (runLength < kBitRunMaxLength && position + runLength < bitCount
               && GetBit(bits, position + runLength) == value)
            ++runLength;
        if (PutBitRunCode(out, codeBits, value, runLength) != kBitRunDone)
            return kBitRunOutputFull;
        position += static_cast<std::size_t>(runLength);
    }
    return kBitRunDone;
}

int DecodeBitRuns(std::span<const std::uint8_t> codes, std::size_t codeBitCount,
                  std::span<std::uint8_t> out, std::size_t& bitsWritten)
{
    bitsWritten = 0;
    if (!Fits(codes, 0, codeBitCount))
        return kBitRunMissingInput;
    // The step over whole codes ignores a tail: of 15 bits, two codes are read and 3 bits left.
    for (std::size_t position = 0; position + kBitRunCodeBits <= codeBitCount;
         position += kBitRunCodeBits) {
        int lengthField = 0;
        for (int i = 0; i < kBitRunCodeBits - 1; ++i)
            lengthField |= static_cast<int>(GetBit(codes, position + i)) << i;
        const bool value = GetBit(codes, position + kBitRunCodeBits - 1);
        const auto runLength = static_cast<std::size_t>(lengthField + 1);
        // A run that does not fit is not begun, so bitsWritten still marks the end of the last
        // whole run.
        if (!Fits(out, bitsWritten, runLength))
            return kBitRunOutputFull;
        for (std::size_t i = 0; i < runLength; ++i)
            SetBit(out, bitsWritten++, value);
    }
    return kBitRunDone;
}
