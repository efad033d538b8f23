// modulefeaturetable.h — cached feature bits per bus module, read by the telegram texts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Four bits per (segment, module id): two modules share a byte, the odd id in the low
// nibble, the even id in the high one. Row 0 is the own segment. Rows and bytes cover
// every segment byte up to 127 and every id up to 255, so no address from the bus lands
// outside the table; higher segment numbers are refused.
// Bytes are atomic: the receive thread marks modules stale while the user interface reads.
// A stale mark that arrives while a refresh reads the model wins over that refresh.
class ModuleFeatureTable {
public:
    static constexpr std::uint8_t kNewFirmware = 0x1;
    static constexpr std::uint8_t kFourOutputs = 0x2;
    static constexpr std::uint8_t kCoarseSteps = 0x4;
    static constexpr std::uint8_t kStale = 0x8;
    // What an unknown module reads as: every bit set, as after a reset.
    static constexpr std::uint8_t kUnknown = 0xF;

    static constexpr int kRows = 128;
    static constexpr int kRowBytes = 128;

    ModuleFeatureTable() { Reset(); }

    // Every module stale; the bytes of ids 0..3 of row 0 (no modules) carry the marker 0xBB.
    void Reset();
    // The byte of (segment, id) becomes stale, e.g. after the module's configuration word changed.
    void MarkStale(int segment, int id);

    // The module's nibble; a stale nibble is refreshed from the model first (and stays
    // stale while the model does not know the module, or asks to be asked again).
    std::uint8_t Features(int segment, int id);

private:
    static bool Covers(int segment, int id) { return segment >= 0 && segment < kRows && id >= 0 && id < 2 * kRowBytes; }
    static int Shift(int id) { return id % 2 != 0 ? 0 : 4; }
    std::atomic<std::uint8_t>& Byte(int segment, int id) { return bytes_[segment * kRowBytes + id / 2]; }

    std::array<std::atomic<std::uint8_t>, kRows * kRowBytes> bytes_;
    // Counts stale marks, so a refresh can tell that its model answer may already be outdated.
    std::atomic<std::uint64_t> staleMarks_{0};
};

// The one table of the program.
ModuleFeatureTable& ModuleFeatures();
