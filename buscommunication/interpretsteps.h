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
    // An item answer of a length its item never comes with: it is read as the length its
    // item has, to know the item, and nothing of it is stored.
    bool unusable = false;

    std::uint8_t operator[](int i) const { return t.bytes[static_cast<std::size_t>(i)]; }
    std::span<const std::uint8_t> Data() const { return std::span(t.bytes).subspan(6, static_cast<std::size_t>(length - 6)); }
    // True when any byte first..last is 0xFF (a text that ends in this block).
    bool HasEndMark(int first, int last) const;
};

// Stores the answer's data in item `item` when it lies in first..last; otherwise the answer
// is dropped and counted. An unusable answer ends its request and leaves the item unread.
// True when stored.
bool StoreItemAnswer(const Received& r, int item, int first, int last);
// The length an item answer is read with: its own when it may come so long, else the length
// its item has (the answer is then unusable); 0 for an answer that is no item answer.
int ItemAnswerLength(std::uint8_t command, std::uint8_t code, int length);
void CountDroppedTelegram();
// The blocking post of a follow-up request.
void PostFollowUp(SendRequestKind kind, int segment, int module, int p1, int p2);
// "S5 " when the project has several segments, else empty.
std::string SegmentText(int segment);

void InterpretAnswer12(const Received& r);
void InterpretAnswer20(const Received& r);
