// modulefeaturetable.cpp — lazily refreshed feature nibbles of the bus modules.
#include "telegramtexts/modulefeaturetable.h"

#include "telegramtexts/textmodel.h"

namespace {
constexpr std::uint8_t kStaleByte = 0xFF;
constexpr std::uint8_t kMarkerByte = 0xBB;
}  // namespace

// Stale marks count before they store: a refresh whose install lands behind the store then
// always sees the count moved (the install itself cannot tell, the byte may read 0xFF before and after).
void ModuleFeatureTable::Reset()
{
    staleMarks_.fetch_add(1);
    // Each byte stands alone, so no ordering among the stores is needed; ordered, the 16,384
    // stores took a tenth of a millisecond of every filter change.
    for (auto& byte : bytes_)
        byte.store(kStaleByte, std::memory_order_relaxed);
    bytes_[0].store(kMarkerByte);
    bytes_[1].store(kMarkerByte);
}

void ModuleFeatureTable::MarkStale(int segment, int id)
{
    if (!Covers(segment, id))
        return;
    staleMarks_.fetch_add(1);
    Byte(segment, id).store(kStaleByte);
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
    const std::uint64_t marks = staleMarks_.load();
    const std::optional<std::uint8_t> fresh = CurrentTextModel().ModuleFeatures(segment, id);
    if (!fresh)
        return nibble;
    const std::uint8_t value = *fresh & (kNewFirmware | kFourOutputs | kCoarseSteps);
    const std::uint8_t stored = *fresh & 0x0F;
    // Only this module's half changes; the neighbour may be refreshed at the same time.
    const auto mask = static_cast<std::uint8_t>(0x0F << shift);
    while (!byte.compare_exchange_weak(current, static_cast<std::uint8_t>((current & ~mask) | stored << shift))) {
    }
    if (staleMarks_.load() != marks)
        byte.fetch_or(static_cast<std::uint8_t>(kStale << shift));   // refreshed again on the next read
    return value;
}

ModuleFeatureTable& ModuleFeatures()
{
    static ModuleFeatureTable table;
    return table;
}
