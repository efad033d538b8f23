// fuzzcodecs.cpp — arbitrary bytes through standard Base64, hex text and the bit-run decoder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/bitruncodec.h"
#include "common/hextext.h"

namespace {

// The first byte picks the codec and sizes the output, so short outputs are reached too.
void DecodeBase64(std::string_view text, std::size_t outSize)
{
    std::vector<std::uint8_t> out(outSize);
    const int n = Base64Decode(text, out);
    // A negative result gives no byte count, so it must return before n is cast to an unsigned
    // size.
    if (n < 0)
        return;
    // Base64 turns each started group of three bytes into four characters: n = 5 gives (5 + 2) / 3
    // = 2 groups, so 8 characters and one spare.
    std::vector<char> again(4 * ((static_cast<std::size_t>(n) + 2) / 3) + 1);
    Base64Encode(std::span<const std::uint8_t>(out.data(), static_cast<std::size_t>(n)), again);
}

void DecodeHex(std::string_view text, std::size_t outSize)
{
    std::vector<std::uint8_t> out(outSize);
    HexTextToBytes(text, out);
}

void DecodeBitRuns(std::span<const std::uint8_t> codes, std::size_t outSize)
{
    std::vector<std::uint8_t> out(outSize);
    // Carries the number of decoded bytes on to the encoder, which takes it as its input length.
    std::size_t written = 0;
    ::DecodeBitRuns(codes, codes.size() * 8, out, written);
    std::vector<std::uint8_t> recoded(codes.size() * 2 + 8);
    std::size_t codeBits = 0;
    EncodeBitRuns(out, written, recoded, codeBits);
}

}  // namespace

// Byte 0 modulo 3 picks the codec, byte 1 gives the output size and the rest is the coded input:
// 4, 10 goes to the hex reader with room for 10 bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[0];
    const std::size_t outSize = data[1];
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    switch (choice % 3) {
    case 0:
        DecodeBase64(text, outSize);
        break;
    case 1:
        DecodeHex(text, outSize);
        break;
    default:
        // Bit runs get four times the room, 0 to 1020 bytes.
        DecodeBitRuns(rest, outSize * 4);
        break;
    }
    return 0;
}
