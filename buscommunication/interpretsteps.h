// interpretsteps.h — the parts of the telegram interpretation, shared by its source files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "protocol/sendrequestkind.h"
#include "protocol/telegram.h"

// One telegram under interpretation: s the segment byte, m the sender, d the data from byte 6.
struct Received {
    const Telegram& t;
    int length;
    int s;
    int m;

    std::uint8_t operator[](int i) const { return t.bytes[static_cast<std::size_t>(i)]; }
    std::span<const std::uint8_t> Data() const { return std::span(t.bytes).subspan(6, static_cast<std::size_t>(length - 6)); }
    // True when any byte first..last is 0xFF (a text that ends in this block).
    bool HasEndMark(int first, int last) const;
};

// Stores the answer's data in item `item` when it lies in first..last; otherwise the answer
// is dropped and counted. True when stored.
bool StoreItemAnswer(const Received& r, int item, int first, int last);
void CountDroppedTelegram();
// The blocking post of a follow-up request.
void PostFollowUp(SendRequestKind kind, int segment, int module, int p1, int p2);
// "S5 " when the project has several segments, else empty.
std::string SegmentText(int segment);

void InterpretAnswer12(const Received& r);
void InterpretAnswer20(const Received& r);
