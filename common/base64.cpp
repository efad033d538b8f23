// base64.cpp — standard Base64 encoding and decoding.
#include "common/base64.h"

#include <array>

#include <openssl/evp.h>

namespace {

// Converts bytes to Base64 text and back, into buffers the caller supplies. Encoding leaves the
// work to OpenSSL once the room is checked, while decoding looks each character up in a table
// built from the alphabet at compile time. Both count the terminating zero into the room they ask
// for, and both answer -1 before writing when it is missing.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The alphabet's values run from 0 to 63, so this marker cannot be mistaken for one.
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    // Padding has to pass the lookup like a character worth 0; the length arithmetic in
    // Base64Decode then takes its bytes off.
    table['='] = 0;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

int Base64Encode(std::span<const std::uint8_t> data, std::span<char> out)
{
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    const std::size_t textLength = (data.size() + 2) / 3 * 4;
    if (out.size() < textLength + 1)
        return -1;
    return EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                           static_cast<int>(data.size()));
}

// Decoded by hand: EVP_DecodeBlock skips white space and counts the padding as data bytes,
// while the gateway's lines must be taken exactly as received.
int Base64Decode(std::string_view text, std::span<std::uint8_t> out)
{
    if (text.size() % 4 != 0)
        return -1;
    std::size_t count = text.size() / 4 * 3;
    // The length check above leaves at least four characters here, so size() - 2 is a valid index.
    // "TQ==" counts 3 - 2 = 1 byte.
    if (!text.empty() && text.back() == '=')
        count -= text[text.size() - 2] == '=' ? 2 : 1;
    if (out.size() < count + 1)
        return -1;
    std::size_t written = 0;
    for (std::size_t group = 0; group < text.size(); group += 4) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint8_t value = kDecodeTable[static_cast<std::uint8_t>(text[group + i])];
            // Groups before the bad character are already in `out` by then, so its content means
            // nothing after -1.
            if (value == kNotInAlphabet)
                return -1;
            bits = bits << 6 | value;
        }
        // The top byte of the 24 bits comes first; the limit `count` drops the bytes that only
        // padding filled.
        for (int shift = 16; shift >= 0 && written < count; shift -= 8)
            out[written++] = static_cast<std::uint8_t>(bits >> shift);
    }
    out[count] = 0;
    return static_cast<int>(count);
}
