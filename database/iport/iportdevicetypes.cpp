// iportdevicetypes.cpp — the I-Port device-type table.
#include "database/iport/iportdevicetypes.h"

#include <algorithm>
#include <iterator>

#include "database/iport/iportdevicestate.h"

namespace {

using K = DeviceKind;
// A row that carries this state still counts as known to the table: FindDeviceTypeRow() returns a
// row for type 24 but null for type 28, which no row covers, while DeviceKindOf() answers Plain
// for both.
constexpr std::uint32_t kUnknown = DeviceState::kUnknownType;
// Only the row of type 5 starts with this state; the other rows hold 0 or kUnknown.
constexpr std::uint32_t kNotify = DeviceState::kNotifyAfterTransfer;

// first, last, kind, settingsBits, dataLength, statusLength, keys, outputs, inputs, LED fields,
// optionMask, fragments, state. The display key panels' data length is the sum of their blocks.
constexpr DeviceTypeRow kRows[] = {
    {5, 5, K::Nwx, 0x401801, 291, 0, 0, 0, 0, 0, 0, 0, kNotify},
    {6, 6, K::Flash, 0x8000, 2, 2, 0, 0, 0, 0, 0, 0, 0},
    {16, 19, K::Flash, 0x3, 1, 1, 2, 0, 0, 0, 0, 0, 0},
    {20, 23, K::Flash, 0x3, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    {24, 25, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {26, 27, K::Flash, 0x83, 1, 0, 4, 0, 0, 0, 0, 0, 0},
    {29, 30, K::Flash, 0x80B, 21, 0, 4, 4, 0, 1, 0, 0, 0},
    {31, 31, K::Flash, 0x10080F, 10, 0, 4, 0, 2, 1, 1, 1, 0},
    {32, 32, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x100, 0, 0},
    {33, 34, K::Flash, 0x81B, 11, 0, 2, 2, 0, 1, 0x120, 0, 0},
    {36, 36, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x100, 0, 0},
    {40, 40, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x100, 0, 0},
    {42, 42, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x200, 0, 0},
    {48, 50, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {52, 53, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {54, 54, K::Flash, 0x3, 80, 0, 2, 12, 0, 0, 0, 8, 0},
    {56, 56, K::Flash, 0x10000, 20, 0, 0, 0, 0, 0, 0, 0, 0},
    {57, 57, K::Flash, 0x1000000, 6, 6, 0, 0, 0, 0, 0, 0, 0},
    {64, 64, K::Panel, 0x4002802, 4098, 0, 4, 0, 0, 0, 1, 0, 0},
    {66, 67, K::Flash, 0x90B, 41, 0, 6, 6, 0, 3, 0x20, 5, 0},
    {68, 69, K::Flash, 0x10090E, 50, 0, 6, 6, 2, 3, 0x21, 5, 0},
    {70, 71, K::Flash, 0x3, 1, 1, 4, 0, 0, 0, 0, 0, 0},
    {72, 73, K::Flash, 0x20000, 36, 0, 6, 0, 0, 0, 0, 4, 0},
    {76, 76, K::Panel, 0x4002802, 4146, 0, 10, 6, 0, 0, 1, 0, 0},
    {77, 77, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {78, 78, K::Dkq, 0x2000000, 100, 0, 0, 0, 0, 0, 0, 0, 0},
    {80, 80, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {83, 83, K::Flash, 0x280, 2, 2, 0, 0, 0, 0, 0x8, 1, 0},
    {84, 84, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x8, 0, 0},
    {85, 87, K::Flash, 0x280, 2, 2, 0, 0, 0, 0, 0x8, 1, 0},
    {88, 91, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0},
    {92, 92, K::Flash, 0x800000, 2, 0, 0, 0, 0, 0, 0, 1, 0},
    {97, 97, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0},
    {100, 101, K::Flash, 0x4000, 3, 3, 0, 0, 0, 0, 0, 0, 0},
    {104, 104, K::Flash, 0x40000, 12, 0, 0, 0, 0, 0, 0, 0, 0},
    {112, 114, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x1, 0, 0},
    {115, 115, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {116, 119, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x21, 0, 0},
    {120, 120, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0},
    {122, 122, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0},
    {123, 123, K::Flash, 0x780, 2, 2, 0, 0, 0, 0, 0x3F, 0, 0},
    {124, 124, K::Flash, 0x680, 2, 2, 0, 0, 0, 0, 0x1F, 0, 0},
    {125, 126, K::Flash, 0x680, 2, 2, 0, 0, 0, 0, 0x8, 0, 0},
    {128, 129, K::Flash, 0x200020, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {130, 131, K::Flash, 0x200060, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {132, 133, K::Flash, 0x200001, 1, 1, 4, 0, 0, 0, 0, 0, 0},
    {134, 135, K::Flash, 0x200041, 1, 1, 4, 0, 0, 0, 0, 0, 0},
    {136, 137, K::Flash, 0x200000, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {140, 141, K::Flash, 0x200000, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {144, 144, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x6, 0, 0},
    {146, 146, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0x6, 0, 0},
    {148, 148, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {150, 150, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {154, 154, K::Flash, 0x40000, 12, 0, 0, 0, 0, 0, 0, 0, 0},
    {176, 177, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
    {178, 178, K::Bjf, 0x80000, 13, 0, 0, 0, 0, 0, 0, -1, 0},
    {221, 222, K::Plain, 0, 0, 0, 0, 0, 0, 0, 0, 0, kUnknown},
};
// The binary search in FindDeviceTypeRow() needs ascending `last` values, so a new row has to go
// in at its sorted place. Overlap is not checked here: if {16, 19} were followed by {18, 23}, type
// 18 would take the earlier row.
static_assert(std::ranges::is_sorted(kRows, {}, &DeviceTypeRow::last));
// A row with its bounds swapped would match no type, because a type at or below `last` would then
// lie below `first`.
static_assert(std::ranges::all_of(kRows, [](const DeviceTypeRow& r) { return r.first <= r.last; }));

}  // namespace

// Searches by the upper bound of each range and then checks the lower bound of the one candidate.
// The returned pointer refers to the constant table, so it stays valid for the whole run and the
// caller does not own it.
const DeviceTypeRow* FindDeviceTypeRow(std::uint8_t type)
{
    // Finds the first row whose `last` is not below the type. Type 18 lands on {16, 19}; type 28
    // lands on {29, 30}.
    const auto it = std::ranges::lower_bound(kRows, type, {}, &DeviceTypeRow::last);
    // The end test must come first, since types above 222 leave no row to look at. The lower bound
    // then rejects gaps: 16 <= 18 is a hit, 29 <= 28 is not.
    return it != std::end(kRows) && it->first <= type ? &*it : nullptr;
}

DeviceKind DeviceKindOf(std::uint8_t type)
{
    const DeviceTypeRow* row = FindDeviceTypeRow(type);
    // Plain therefore has two sources, a row that says so and a missing row; a caller that must
    // tell them apart has to use FindDeviceTypeRow().
    return row ? row->kind : DeviceKind::Plain;
}
