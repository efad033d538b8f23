// searchpreset.cpp — a saved search to and from its 248 stored bytes, with the checks a stored one must pass.
#include "common/searchpreset.h"

#include <algorithm>
#include <cstring>

namespace {

template <std::size_t N>
bool EndsInside(const char (&field)[N])
{
    return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

std::array<std::uint8_t, kSearchPresetBytes> SearchPresetBytes(const SearchPreset& preset)
{
    std::array<std::uint8_t, kSearchPresetBytes> bytes{};
    std::memcpy(bytes.data(), &preset, bytes.size());
    return bytes;
}

std::optional<SearchPreset> SearchPresetFromBytes(std::span<const std::uint8_t> bytes)
{
    SearchPreset preset;
    if (!bytes.empty())
        std::memcpy(&preset, bytes.data(), std::min(bytes.size(), kSearchPresetBytes));
    const std::int32_t kind = preset.criteria.kind;
    if (kind < 0 || kind >= kSearchKindCount || !EndsInside(preset.name) || !EndsInside(preset.criteria.text))
        return std::nullopt;
    return preset;
}
