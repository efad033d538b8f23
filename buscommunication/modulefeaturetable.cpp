// modulefeaturetable.cpp — lazily refreshed feature nibbles of the bus modules.
#include "modulefeaturetable.h"

#include "textmodel.h"

namespace {
// Keeps a nibble of feature bits for each module, two modules to a byte. Marking only stores a
// stale pattern; the next Features call that finds it asks the text model and stores the answer.
constexpr std::uint8_t kStaleByte = 0xFF;
constexpr std::uint8_t kMarkerByte = 0xBB;
}  // namespace

void ModuleFeatureTable::Reset()
{
    for (auto& byte : bytes_)
        byte.store(kStaleByte, std::memory_order_relaxed);
    bytes_[0].store(kMarkerByte, std::memory_order_relaxed);
    bytes_[1].store(kMarkerByte, std::memory_order_relaxed);
}

void ModuleFeatureTable::MarkStale(int segment, int id)
{
    // The whole byte goes stale, so the neighbour sharing it is looked up again too.
    if (Covers(segment, id))
        Byte(segment, id).store(kStaleByte, std::memory_order_relaxed);
}

std::uint8_t ModuleFeatureTable::Features(int segment, int id)
{
    if (!Covers(segment, id))
        return kUnknown;
    std::atomic<std::uint8_t>& byte = Byte(segment, id);
    const int shift = Shift(id);
    std::uint8_t current = byte.load(std::memory_order_relaxed);
    const std::uint8_t nibble = current >> shift & 0x0F;
    if ((nibble & kStale) == 0)
        return nibble;
    const std::optional<std::uint8_t> fresh = CurrentTextModel().ModuleFeatures(segment, id);
    // Nothing is stored without an answer, so the next call asks again.
    if (!fresh)
        return nibble;
    const std::uint8_t value = *fresh & (kNewFirmware | kFourOutputs | kCoarseSteps);
    // Only this module's half changes; the neighbour may be refreshed at the same time.
    const auto mask = static_cast<std::uint8_t>(0x0F << shift);
    // With shift 4, 0xFF and a value of 2 become 0x2F. A failed exchange reloads current, so the
    // neighbour's newest half is kept.
    while (!byte.compare_exchange_weak(current, static_cast<std::uint8_t>((current & ~mask) | value << shift),
                                       std::memory_order_relaxed)) {
    }
    return value;
}

ModuleFeatureTable& ModuleFeatures()
{
    static ModuleFeatureTable table;
    return table;
}
