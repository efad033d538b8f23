// commandtext.h — what a command family's text decoder receives, and how families plug into the translator.
#pragma once

#include <cstdint>
#include <span>

#include "telegramtexts/decodecontext.h"
#include "telegramtexts/textbuffer.h"

// The command byte and its data bytes as far as the caller holds them. Bytes behind the
// frame length may still be readable (a monitor record keeps the whole 20-byte area);
// bytes behind the caller's area read as 0, so no decoder reads past it.
struct CommandInput {
    std::span<const std::uint8_t> bytes;   // bytes[0] is the command code
    int length = 8;                         // frame length: 6, 8, 12 or 20
    bool groupTarget = false;
    const DecodeContext* context = nullptr;
    bool keepPlaceholder = false;

    std::uint8_t Code() const { return At(0); }
    // Data byte n, 1-based (p1 is the byte after the code).
    std::uint8_t P(int n) const { return At(n); }
    // Number of data bytes of the frame: 0, 2, 6 or 14.
    int DataCount() const { return length > 6 ? length - 6 : 0; }

private:
    std::uint8_t At(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < bytes.size() ? bytes[index] : 0;
    }
};

// A family writes its text into out, which holds the placeholder "- ? -" on entry; a case
// with nothing to say leaves it (or appends to it).
using CommandTextDecoder = void (*)(const CommandInput& in, TextBuffer& out);

struct CommandFamily {
    std::uint8_t code;
    CommandTextDecoder decode;
};

// Every command code with texts of its own, sorted by code. Each family lives in its own
// file and adds its codes to the list in commandfamilies.cpp.
std::span<const CommandFamily> CommandFamilies();
