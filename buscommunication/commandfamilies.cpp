// commandfamilies.cpp — the command codes whose texts a family decoder writes.
#include <algorithm>
#include <array>

#include "commandtext.h"

namespace {
// Codes not listed show the translator's raw form ("%3d:%3d/%3d") or its placeholder.
// TODO: the output, DALI, key, value and system families add their codes here.
constexpr std::array<CommandFamily, 0> kFamilies{};
static_assert(std::ranges::is_sorted(kFamilies, {}, &CommandFamily::code));
}  // namespace

std::span<const CommandFamily> CommandFamilies()
{
    return kFamilies;
}
