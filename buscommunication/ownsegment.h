// ownsegment.h — the id of the segment the program is attached to, readable from any thread.
#pragma once

#include <cstdint>

// 0 until a segment scan has learnt it. The model sets it; the frame helpers read it
// without taking the model lock, so it is kept atomically.
std::uint8_t OwnSegmentId();
void SetOwnSegmentId(std::uint8_t id);
