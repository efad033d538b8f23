// jxtlines.cpp — line cutting in place and the encrypted Base64 telegram lines.
#include "buscommunication/jxtlines.h"

#include <algorithm>
#include <cstring>

#include "buscommunication/securitymanagerbase.h"
#include "common/base64.h"

// Cuts received bytes into lines inside one fixed buffer, and turns telegrams into encrypted
// Base64 lines and back. A reader fills the span from FreeSpace, reports the byte count through
// Commit and drains NextLine until it returns false. FreeSpace moves the unread rest to the front,
// so a view handed out earlier loses its text. The two telegram functions mirror each other:
// cipher then Base64 one way, Base64 then cipher the other.
std::span<std::uint8_t> JxtLineBuffer::FreeSpace()
{
    if (start_ > 0) {
        std::memmove(data_.data(), data_.data() + start_, fill_ - start_);
        fill_ -= start_;
        start_ = 0;
    }
    return std::span(data_).subspan(fill_);
}

void JxtLineBuffer::Commit(std::size_t count)
{
    fill_ = std::min(kCapacity, fill_ + count);
}

bool JxtLineBuffer::NextLine(std::string_view& line)
{
    const auto begin = data_.begin() + static_cast<std::ptrdiff_t>(start_);
    const auto end = data_.begin() + static_cast<std::ptrdiff_t>(fill_);
    const auto lf = std::find(begin, end, '\n');
    if (lf == end)
        return false;
    line = std::string_view(reinterpret_cast<const char*>(&*begin), static_cast<std::size_t>(lf - begin));
    // Steps over the LF as well: "OK\n" at start 0 gives a view of 2 bytes and start_ 3.
    start_ = static_cast<std::size_t>(lf - data_.begin()) + 1;
    return true;
}

std::string EncodeTelegramLine(std::span<const std::uint8_t> telegram, const SecurityManagerBase& security)
{
    std::array<std::uint8_t, kMaxTelegramLength> bytes{};
    if (telegram.size() > bytes.size())
        return {};
    // The cipher works in place, so it gets a copy and the caller's telegram stays readable.
    std::ranges::copy(telegram, bytes.begin());
    const auto used = std::span(bytes).first(telegram.size());
    if (!security.EncryptTelegram(used))
        return {};
    std::array<char, kMaxTelegramLineText + 1> text{};
    const int length = Base64Encode(used, text);
    if (length < 0)
        return {};
    std::string line = "#";
    line.append(text.data(), static_cast<std::size_t>(length));
    line += '\n';
    return line;
}

int DecodeTelegramLine(std::string_view text, const SecurityManagerBase& security, Telegram& out)
{
    if (text.size() > kMaxTelegramLineText)
        return 0;
    // Room for the decoded bytes and the zero the decoder writes behind them.
    std::array<std::uint8_t, kMaxTelegramLength + 2> bytes{};
    const int count = Base64Decode(text, bytes);
    if (count < kMinTelegramLength || count > kMaxTelegramLength)
        return 0;
    const auto used = std::span(bytes).first(static_cast<std::size_t>(count));
    if (!security.DecryptTelegram(used))
        return 0;
    // Until here a refused text has left `out` untouched.
    out = Telegram{};
    std::ranges::copy(used, out.bytes.begin());
    return count;
}
