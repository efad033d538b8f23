// telegramtext.h — one line of readable text for a bus command and its data bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "telegramtexts/decodecontext.h"

// Writes the text of the command at command[0] into out (at most outSize bytes, always
// terminated; a text that does not fit is cut at a whole character). length is the frame
// length (6, 8, 12 or 20). groupTarget selects the group forms of a few codes.
// keepPlaceholder keeps "- ? -" for codes without texts, else they show "%3d:%3d/%3d" of
// code, p1 and p2. Nothing is written when out is null, outSize is 0, command is empty
// or length is 0. Holds no lock and keeps no state.
void DecodeTelegramText(char* out, std::size_t outSize, std::span<const std::uint8_t> command, int length,
                        bool groupTarget, const DecodeContext& context, bool keepPlaceholder);

// A 3-byte command record {code, p1, p2} as key tables and command slots hold it, decoded
// as an 8-byte frame; the bytes a decoder may read behind it are zero.
void DecodeCommandRecordText(char* out, std::size_t outSize, std::span<const std::uint8_t, 3> record,
                             bool groupTarget, const DecodeContext& context, bool keepPlaceholder);
