// telegramframe.cpp — header, bit order, checksum, validation and resynchronisation of bus frames.
#include "protocol/telegramframe.h"

namespace {

// Converts bus frames between memory and wire form. Outgoing telegrams get their header first and
// are finalised last; received bytes pass through ValidateTelegram or FindTelegram, which share
// the same content check. On the wire byte 0 is bit-reversed, and the checksum covers it in that
// order, so sending reverses before summing and receiving reverses back after checking.
constexpr std::uint8_t kInvalidByte = 0xFF;

// The checks after the length: addresses and command must be usable and the checksum right.
bool FrameContentIsValid(std::span<const std::uint8_t> frame)
{
    return frame[3] != kInvalidByte && frame[5] != kInvalidByte && frame[0] != 0 && frame[4] != 0
           && ComputeTelegramChecksum(frame) == frame[2];
}

}  // namespace

void FillTelegramHeader(Telegram& telegram, const FrameSender& sender, std::uint8_t segment, std::uint8_t target,
                        std::uint8_t extraBits, bool answerWanted, std::uint8_t lengthBits)
{
    const bool foreignSegment = segment != 0 && segment != sender.ownSegment;
    std::uint8_t header = extraBits | lengthBits;
    if (answerWanted)
        header |= kHeaderAnswerWanted;
    if (foreignSegment)
        header |= kHeaderTargetSegment;
    telegram.bytes[0] = sender.busId;
    telegram.bytes[1] = header;
    telegram.bytes[3] = foreignSegment ? segment : 0;
    telegram.bytes[4] = target;
}

int TelegramLengthOfHeader(std::uint8_t header)
{
    constexpr int kLengths[] = {6, 8, 12, 20};
    // Header 0x48, for example: 0x48 & 0x0C is 8, shifted right by 2 gives 2, and entry 2 is 12.
    return kLengths[(header & kHeaderLengthMask) >> 2];
}

int GetTelegramLength(const Telegram& telegram)
{
    return TelegramLengthOfHeader(telegram.bytes[1]);
}

std::uint8_t ReverseByteBits(std::uint8_t b)
{
    std::uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        reversed = static_cast<std::uint8_t>(reversed << 1 | (b & 1));
        b >>= 1;
    }
    return reversed;
}

std::uint8_t ComputeTelegramChecksum(std::span<const std::uint8_t> frame)
{
    // A 9-bit rotate-and-add: the running value keeps its ninth bit between bytes.
    unsigned s = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (i == 2)
            continue;
        const unsigned x = s + frame[i];
        // Rotates the nine-bit sum left by two. From s = 0, byte 0x7F gives 0x1FC, which the next
        // step folds to 0xFC + 1 = 0xFD. After folding s is at most 256, so adding a byte never
        // exceeds nine bits.
        s = (x & 0x7F) << 2 | (x >> 7 & 3);
        if (s > 255)
            s = (s & 0xFF) + 1;
    }
    return static_cast<std::uint8_t>(s);
}

std::uint8_t FinaliseTelegram(Telegram& telegram)
{
    telegram.bytes[0] = ReverseByteBits(telegram.bytes[0]);
    const auto frame = std::span<const std::uint8_t>(telegram.bytes).first(
        static_cast<std::size_t>(GetTelegramLength(telegram)));
    telegram.bytes[2] = ComputeTelegramChecksum(frame);
    return telegram.bytes[2];
}

bool ValidateTelegram(std::span<std::uint8_t> frame, int& outLength)
{
    if (frame.size() < kMinTelegramLength) {
        outLength = static_cast<int>(frame.size()) + 1;
        return false;
    }
    outLength = TelegramLengthOfHeader(frame[1]);
    // outLength already holds the announced length, so on this failure the caller can tell how
    // many bytes are needed.
    if (static_cast<std::size_t>(outLength) > frame.size())
        return false;
    const auto whole = frame.first(static_cast<std::size_t>(outLength));
    if (!FrameContentIsValid(whole))
        return false;
    whole[0] = ReverseByteBits(whole[0]);
    return true;
}

bool FindTelegram(std::span<std::uint8_t> buffer, FoundTelegram& out)
{
    out = FoundTelegram{};
    std::size_t pos = 0;
    // The unsigned subtraction cannot wrap, since pos advances only while at least six bytes
    // remain.
    while (buffer.size() - pos >= kMinTelegramLength) {
        const auto rest = buffer.subspan(pos);
        const auto length = static_cast<std::size_t>(TelegramLengthOfHeader(rest[1]));
        if (length > rest.size())
            break;
        const auto candidate = rest.first(length);
        if (FrameContentIsValid(candidate)) {
            candidate[0] = ReverseByteBits(candidate[0]);
            // Points into the caller's buffer, so it is usable only as long as those bytes stay in
            // place.
            out.start = candidate.data();
            out.length = static_cast<int>(length);
            out.skipped = pos;
            return true;
        }
        ++pos;
    }
    // Ten bytes without a valid frame, all announcing length 6, give 5 here: starts 0 to 4 were
    // tried, and the last five bytes remain unjudged.
    out.skipped = pos;
    return false;
}
