// transponderlearn.h — the program's one learn buffer: the receive thread leaves a transponder code here for the view that learns.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

struct LearntTransponderCode {
    std::array<std::uint8_t, 4> bytes{};
    int length = 0;   // 3 or 4 bytes
};

// The learning view is named by its module address, never by a pointer, so the receive thread
// cannot reach a view that died meanwhile. Only one view learns at a time. Segment 0 and the own
// segment's id name the same segment. The code is kept in memory only: it never reaches a log.
class TransponderLearnBuffer {
public:
    // The view of (segment, module) waits for a code; a code received before is dropped.
    void Arm(int segment, int module);
    // Nothing learns any more.
    void Clear();
    // Ends the learning only when (segment, module) is the learning view, so a view that closes
    // does not end another view's learning.
    void ClearFor(int segment, int module);
    bool IsArmedFor(int segment, int module) const;
    // Receive thread: a transponder telegram (command 103) of (segment, module). Byte 6 set gives
    // the 4-byte code in bytes 8-11, else bytes 9-11 hold a 3-byte code. True when the learning
    // view takes it; a telegram of any other module, or with nothing armed, leaves the buffer alone.
    bool Offer(int segment, int module, std::span<const std::uint8_t> telegram);
    // User-interface thread: the received code, once; the buffer is idle afterwards. Nothing while
    // the armed view still waits.
    std::optional<LearntTransponderCode> Take();

private:
    mutable std::mutex mutex_;
    bool armed_ = false;
    int segment_ = 0;
    int module_ = 0;
    LearntTransponderCode code_;
};

TransponderLearnBuffer& TransponderLearning();
