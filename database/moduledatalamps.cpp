// moduledatalamps.cpp — the status lamps (three per item) and the logic sums that share their command.
#include "database/moduledata.h"

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/modulelamps.h"

namespace {

constexpr int kModuleLampsPerItem = 3;
constexpr int kLampBytes = 4;
// Byte 0 of a lamp is its mode; with bit 7 set the lamp has no command and no states.
constexpr std::uint8_t kLampWithoutCommand = 0x80;
// Byte 3 holds the three states, two bits each, the first lowest.
constexpr int kLampStateWidth = 2;
constexpr std::uint8_t kLampStateBits = 0x03;

// Each sum has two bytes: its operation in the high nibble of the first, its LED mask's bits
// 8..11 in that byte's low nibble and bits 0..7 in the second. A sum the module lacks is 0xFF.
constexpr int kSumOperationShift = 4;
constexpr std::uint8_t kSumMaskHighBits = 0x0F;
constexpr std::uint8_t kNoSum = 0xFF;

// The item of a lamp and the data byte its four bytes start at.
int LampItem(int lamp)
{
    return Item::kLampFirst + lamp / kModuleLampsPerItem;
}

int LampAt(int lamp)
{
    return 2 + kLampBytes * (lamp % kModuleLampsPerItem);
}

bool IsModuleLamp(int lamp)
{
    return lamp >= 0 && lamp < kModuleLampCount;
}

}  // namespace

bool ModuleData::GetLamp(int lamp, LampRecord& record)
{
    record = LampRecord{};
    if (!IsModuleLamp(lamp) || IsCoupler())
        return false;
    const ModuleItem& item = items[LampItem(lamp)];
    if (!item.IsKnown())
        return false;
    const int at = LampAt(lamp);
    record.mode = item.data[at];
    if (record.mode & kLampWithoutCommand)
        return true;
    record.command = {item.data[at + 1], item.data[at + 2]};
    for (int i = 0; i < 3; ++i)
        record.states[i] = item.data[at + 3] >> (kLampStateWidth * i) & kLampStateBits;
    return true;
}

bool ModuleData::SetLamp(int lamp, const LampRecord& record)
{
    if (!IsModuleLamp(lamp) || IsCoupler())
        return false;
    std::uint8_t* d = items[LampItem(lamp)].data.data() + LampAt(lamp);
    d[0] = record.mode;
    d[1] = record.command[0];
    d[2] = record.command[1];
    std::uint8_t states = 0;
    for (int i = 0; i < 3; ++i)
        states |= static_cast<std::uint8_t>((record.states[i] & kLampStateBits) << (kLampStateWidth * i));
    d[3] = states;
    MarkItemEdited(LampItem(lamp));
    return true;
}

bool ModuleData::GetSums(SumsRecord& record)
{
    record = SumsRecord{};
    if (IsCoupler() || !items[Item::kSums].IsKnown())
        return false;
    const auto& d = items[Item::kSums].data;
    const int count = GetIdentity()->GetSumCount();
    for (int i = 0; i < count && i < kSumCountMax; ++i) {
        record.operations[i] = d[2 + 2 * i] >> kSumOperationShift;
        record.ledMasks[i] = static_cast<std::uint16_t>((d[2 + 2 * i] & kSumMaskHighBits) << 8 | d[3 + 2 * i]);
    }
    return true;
}

bool ModuleData::SetSums(const SumsRecord& record)
{
    if (IsCoupler())
        return false;
    auto& d = items[Item::kSums].data;
    const int count = GetIdentity()->GetSumCount();
    for (int i = 0; i < kSumCountMax; ++i) {
        const bool used = i < count;
        d[2 + 2 * i] = used ? static_cast<std::uint8_t>(record.operations[i] << kSumOperationShift |
                                                        (record.ledMasks[i] >> 8 & kSumMaskHighBits))
                            : kNoSum;
        d[3 + 2 * i] = used ? static_cast<std::uint8_t>(record.ledMasks[i]) : kNoSum;
    }
    MarkItemEdited(Item::kSums);
    return true;
}
