// jxtlines.h — the gateway's text lines: cutting them from the byte stream and the telegram lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/telegram.h"

class SecurityManagerBase;

// Received bytes cut into lines at LF, in one fixed buffer. A line that does not fit is never
// completed: the buffer then offers no free space.
class JxtLineBuffer {
public:
    static constexpr std::size_t kCapacity = 1536;

    // Room behind the bytes held; empty when the buffer is full.
    std::span<std::uint8_t> FreeSpace();
    void Commit(std::size_t count);
    // The next complete line without its LF, valid until the next call of any member; false
    // when no complete line is held.
    bool NextLine(std::string_view& line);
    void Clear() { start_ = fill_ = 0; }

private:
    std::array<std::uint8_t, kCapacity> data_{};
    std::size_t start_ = 0;   // the first byte not yet handed out
    std::size_t fill_ = 0;
};

// The most text a telegram line may carry behind "#": the Base64 form of 20 bytes.
inline constexpr std::size_t kMaxTelegramLineText = 28;

// "#", the Base64 text of the encrypted telegram and LF; empty when the cipher refuses.
std::string EncodeTelegramLine(std::span<const std::uint8_t> telegram, const SecurityManagerBase& security);
// The text behind "#" of a received line, decoded and decrypted into `out`: its byte count
// (6 to 20), or 0 for a text that is no telegram. Longer texts are refused before decoding.
int DecodeTelegramLine(std::string_view text, const SecurityManagerBase& security, Telegram& out);
