// moduleitem.h — one 16-byte parameter block of a module and the meaning of its status word.
#pragma once

#include <array>
#include <cstdint>

// Status bits of a parameter block.
namespace ItemStatus {
inline constexpr std::uint16_t kReceived = 0x1;      // came from the bus in this session
inline constexpr std::uint16_t kNotNeeded = 0x2;     // exists but another item says it holds nothing
inline constexpr std::uint16_t kOnDemand = 0x4;      // read separately (light scenes)
inline constexpr std::uint16_t kNotPresent = 0x8;    // the hardware or firmware lacks it
inline constexpr std::uint16_t kStale = 0x10;        // must be read again
inline constexpr std::uint16_t kToRequest = 0x20;
inline constexpr std::uint16_t kAwaited = 0x40;
inline constexpr std::uint16_t kFromFile = 0x100;
inline constexpr std::uint16_t kEdited = 0x200;
inline constexpr std::uint16_t kAlwaysValid = 0x400;  // the scratch pseudo module
inline constexpr std::uint16_t kToWrite = 0x800;
inline constexpr std::uint16_t kKnown = kReceived | kFromFile | kEdited | kAlwaysValid;  // every getter requires one of these
inline constexpr std::uint16_t kSettled = kKnown | kNotNeeded;
}  // namespace ItemStatus

// The unit of a module's parameter image and of the project file: the status word and the
// 14 data bytes exactly as the module answered them (multi-byte numbers big-endian).
struct ModuleItem {
    std::uint16_t status = 0;
    std::array<std::uint8_t, 14> data;

    ModuleItem() { data.fill(0xFF); }

    bool IsKnown() const { return (status & ItemStatus::kKnown) != 0; }

    // An edit in the project: no longer received or from file, edited, and to write when asked.
    void MarkEdited(bool toWrite)
    {
        status = static_cast<std::uint16_t>((status & ~(ItemStatus::kReceived | ItemStatus::kFromFile)) |
                                            ItemStatus::kEdited | (toWrite ? ItemStatus::kToWrite : 0));
    }

    friend bool operator==(const ModuleItem&, const ModuleItem&) = default;
};
static_assert(sizeof(ModuleItem) == 16);
