// bitruncodec.h — the 1-bit run-length code of display panel images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Bits are packed from the most significant bit of the first byte on. One code is 6 bits: the
// run length minus 1 (runs of 1..32 bits) least significant bit first, then the run's bit value.
inline constexpr int kBitRunCodeBits = 6;
inline constexpr int kBitRunMaxLength = 32;

// Results of the codec functions.
inline constexpr int kBitRunDone = 1;
inline constexpr int kBitRunOutputFull = 3;
inline constexpr int kBitRunMissingInput = 4;  // the count names more bits than the input holds

// Writes one code at bitPosition and advances it. Returns kBitRunDone, or kBitRunOutputFull (and
// writes nothing) when the code does not fit into `out`.
int PutBitRunCode(std::span<std::uint8_t> out, std::size_t& bitPosition, bool value, int runLength);

// Codes the first bitCount bits of `bits`, one code per run of equal bits (a run ends at a change
// or at 32 bits). codeBits receives the number of bits written. No bits write nothing.
int EncodeBitRuns(std::span<const std::uint8_t> bits, std::size_t bitCount,
                  std::span<std::uint8_t> out, std::size_t& codeBits);

// Decodes the complete codes among the first codeBitCount bits of `codes`; fewer than 6 bits left
// over are not decoded. bitsWritten receives the number of bits written to `out`.
int DecodeBitRuns(std::span<const std::uint8_t> codes, std::size_t codeBitCount,
                  std::span<std::uint8_t> out, std::size_t& bitsWritten);
