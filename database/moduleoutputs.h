// moduleoutputs.h — the outputs area of a module as a plain record: the outputs' curves and modes, or a motor pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers inside the record are in machine order; inside the items they are big-endian. The
// layout is fixed byte by byte because views, exports and templates address the bytes.

struct OutputChannel {
    std::uint8_t curve = 0;
    std::uint8_t mode = 0;       // 0..4; 4 on outputs 0 and 1 of a motor pair
    std::uint8_t disabled = 0;
    std::uint8_t extra = 0;
};

struct OutputRecord {
    std::uint8_t kind = 0;          // 0 none, 1 outputs, 2 motor pair
    std::uint8_t dimmingCurve = 0;
    std::uint8_t flag = 0;
    std::uint8_t rampFlag = 0;
    std::uint8_t motorOption = 0;
    std::uint8_t motorMode = 0;
    std::uint8_t unused = 0;        // neither decoded nor encoded
    std::uint8_t extra = 0;
    std::array<OutputChannel, 4> outputs{};
    std::uint8_t optionFlag = 0;
    std::array<std::uint8_t, 2> optionValues{};
};
static_assert(sizeof(OutputRecord) == 27 && offsetof(OutputRecord, outputs) == 8 && offsetof(OutputRecord, optionFlag) == 24);
