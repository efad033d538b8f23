// telegramframe.h — building, finalising, checking and finding bus frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/telegram.h"

// Who sends a frame: the program's own bus id (the source byte) and the id of the segment its
// bus interface sits on (0 while unknown), which a frame names as "own" rather than foreign.
struct FrameSender {
    std::uint8_t busId = 0;
    int ownSegment = 0;
};

// Writes the sender's bus id (byte 0), header (byte 1), segment (byte 3) and target (byte 4).
// The header is extraBits | lengthBits | answer flag, plus the target-segment bit when
// segment is neither 0 nor the sender's own segment; byte 3 is then that segment, else 0.
void FillTelegramHeader(Telegram& telegram, const FrameSender& sender, std::uint8_t segment, std::uint8_t target,
                        std::uint8_t extraBits, bool answerWanted, std::uint8_t lengthBits);

// 6, 8, 12 or 20 from the length code in a header byte.
int TelegramLengthOfHeader(std::uint8_t header);
int GetTelegramLength(const Telegram& telegram);

std::uint8_t ReverseByteBits(std::uint8_t b);

// The frame checksum over all bytes of frame except index 2.
std::uint8_t ComputeTelegramChecksum(std::span<const std::uint8_t> frame);

// Puts a filled telegram into its wire form: byte 0 bit-reversed, then the checksum in
// byte 2. Returns the checksum. Call exactly once: a second call reverses byte 0 back.
std::uint8_t FinaliseTelegram(Telegram& telegram);

// Checks one received frame at the start of frame. outLength gets the announced length,
// or frame.size() + 1 when fewer than 6 bytes are given. On success byte 0 is turned back
// into normal bit order in place; on failure the bytes are untouched.
bool ValidateTelegram(std::span<std::uint8_t> frame, int& outLength);

struct FoundTelegram {
    std::uint8_t* start = nullptr;   // null when nothing was found
    int length = 0;
    std::size_t skipped = 0;         // leading bytes passed over before the frame or the stop
};

// Finds the first valid frame in a receive buffer, skipping garbage one byte at a time.
// Stops without skipping when a candidate announces more bytes than remain, so a frame
// that has only partly arrived is kept for the next read.
bool FindTelegram(std::span<std::uint8_t> buffer, FoundTelegram& out);
