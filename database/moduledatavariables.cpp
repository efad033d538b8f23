// moduledatavariables.cpp — the variable definitions of current firmware (items 6..12) and of older firmware (items 2, 3).
#include "database/moduledata.h"

#include <algorithm>

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/modulevariables.h"

namespace {

// Moves a module's variable definitions between its items and two record types, one for each
// firmware generation. GetVariables and SetVariables serve firmware from kFirstWithNewVariables
// on, with limit blocks decoded and encoded by the helpers; the older pair picks single bits out
// of the port and I-Port items, guarded by HoldsOldVariables. The setters change the items in
// memory and mark them as edited.
constexpr int kLimitItems[] = {8, 9};
constexpr int kItem10 = 10;
constexpr int kItem11 = 11;
constexpr int kItem12 = 12;

// An unused limit block (first byte 0xFF) reads as the neutral formula: in record byte order
// variables 255 with factors 1, offset 0 and divisor 1.
constexpr VariableLimitBlock kUnusedLimit{0x1FF01FF, 511, 0, 1};

VariableLimitBlock DecodeLimit(const ModuleItem& item)
{
    if (item.data[2] == 0xFF)
        return kUnusedLimit;
    return {ItemU32(item, 2), ItemU16(item, 6), ItemU16(item, 8), item.data[10]};
}

void EncodeLimit(ModuleItem& item, const VariableLimitBlock& block)
{
    PutItemU32(item, 2, block.value);
    PutItemU16(item, 6, block.second);
    PutItemU16(item, 8, block.third);
    // A divisor of 0 is stored as 1, so such a block reads back with 1.
    item.data[10] = block.last == 0 ? 1 : block.last;
}

bool SameLimit(const VariableLimitBlock& a, const VariableLimitBlock& b)
{
    return a.value == b.value && a.second == b.second && a.third == b.third && a.last == b.last;
}

// The record's array sets the length: N bytes are copied, and `from` plus N must stay within the
// item's data. CopyIn below follows the same rule.
template <std::size_t N>
void CopyOut(const ModuleItem& item, int from, std::array<std::uint8_t, N>& out)
{
    std::copy_n(item.data.begin() + from, N, out.begin());
}

template <std::size_t N>
void CopyIn(ModuleItem& item, int to, const std::array<std::uint8_t, N>& in)
{
    std::copy_n(in.begin(), N, item.data.begin() + to);
}

}  // namespace

int ModuleData::GetVariables(VariablesRecord& record)
{
    FillRecord(record, 0xFF);
    if (IsCoupler() || Firmware() < kFirstWithNewVariables || !items[Item::kVariableFirst].IsKnown())
        return 0;
    CopyOut(items[Item::kVariableFirst], 2, record.item6);
    // Counts an unbroken chain: item 6, item 7, items 8 and 9 together, then item 10. A result of
    // 2 means items 6 and 7 were read and the limits are still 0xFF, even if item 10 is known.
    int parts = 1;
    if (items[7].IsKnown()) {
        CopyOut(items[7], 2, record.item7);
        ++parts;
        if (items[kLimitItems[0]].IsKnown() && items[kLimitItems[1]].IsKnown()) {
            for (int i = 0; i < 2; ++i)
                record.limits[i] = DecodeLimit(items[kLimitItems[i]]);
            ++parts;
            if (items[kItem10].IsKnown()) {
                CopyOut(items[kItem10], 2, record.item10);
                record.item10Byte10 = items[kItem10].data[10];
                ++parts;
            }
        }
    }
    // Items 11 and 12 stand outside the chain: each is read if known and does not add to the
    // returned count.
    if (items[kItem11].IsKnown())
        CopyOut(items[kItem11], 2, record.item11);
    if (items[kItem12].IsKnown()) {
        record.item12Byte2 = items[kItem12].data[2];
        // The three values follow the single byte 2 directly, at bytes 3, 5 and 7.
        for (int i = 0; i < 3; ++i)
            record.item12Values[i] = ItemU16(items[kItem12], 3 + 2 * i);
    }
    return parts;
}

bool ModuleData::SetVariables(const VariablesRecord& record)
{
    const std::int32_t firmware = Firmware();
    if (IsCoupler() || firmware < kFirstWithNewVariables)
        return false;
    // No item is tested for being known, so the record has to be complete: 0xFF left over from a
    // partial read would be written too.
    CopyIn(items[Item::kVariableFirst], 2, record.item6);
    CopyIn(items[7], 2, record.item7);
    for (int i = 0; i < 2; ++i) {
        ModuleItem& item = items[kLimitItems[i]];
        // An unused block that comes back unchanged stays unused in the item.
        const VariableLimitBlock block = record.limits[i];
        if (!SameLimit(DecodeLimit(item), block))
            EncodeLimit(item, block);
    }
    CopyIn(items[kItem10], 2, record.item10);
    items[kItem10].data[10] = record.item10Byte10;
    // All five items are marked, including a limit item whose block was left as it was.
    for (int item = Item::kVariableFirst; item <= kItem10; ++item)
        MarkItemEdited(item);
    // Here the firmware decides whether items 11 and 12 exist, whereas the getter goes by whether
    // they are known.
    if (firmware >= kFirstWithVariableItem11) {
        CopyIn(items[kItem11], 2, record.item11);
        MarkItemEdited(kItem11);
    }
    if (firmware >= kFirstWithVariableItem12) {
        items[kItem12].data[2] = record.item12Byte2;
        for (int i = 0; i < 3; ++i)
            PutItemU16(items[kItem12], 3 + 2 * i, record.item12Values[i]);
        MarkItemEdited(kItem12);
    }
    return true;
}

bool ModuleData::HoldsOldVariables()
{
    // The clipboard's firmware lies past the older variables, yet a copy of them must reach it.
    if (IsClipboard())
        return true;
    const std::int32_t firmware = Firmware();
    // The upper bound is where GetVariables takes over, so a module other than the clipboard uses
    // only one of the two record types.
    return !IsCoupler() && firmware >= kFirstWithVariables && firmware < kFirstWithNewVariables;
}

bool ModuleData::GetVariablesOld(VariablesOldRecord& record)
{
    record = VariablesOldRecord{};
    if (!HoldsOldVariables())
        return false;
    const std::int32_t firmware = Firmware();
    const ModuleItem& port = items[Item::kPort];
    const ModuleItem& iport = items[Item::kIPort];
    if (!port.IsKnown() || !iport.IsKnown())
        return false;
    // 0xFF in byte 0 overrides byte 1, whatever that holds.
    record.value = port.data[0] == 0xFF ? 0xFF : port.data[1];
    // The bits stay in place and are not shifted down: bits45 is 0, 0x10, 0x20 or 0x30, and bit6
    // is 0 or 0x40.
    record.bits45 = port.data[2] & 0x30;
    record.bit6 = iport.data[3] & 0x40;
    // The firmware decides which bits count: a byte of 0xC2 gives 0x80 before
    // kFirstWithNewVariableHighBit and 2 from it on.
    record.low = iport.data[3] & (firmware < kFirstWithNewVariableHighBit ? 0x80 : 3);
    return true;
}

bool ModuleData::SetVariablesOld(const VariablesOldRecord& record)
{
    if (!HoldsOldVariables())
        return false;
    // Only bit 6 here and bits 4..5 of the port byte are replaced; the neighbouring bits survive.
    // A port byte of 0x8F with bits45 at 0x20 becomes 0xAF. The record's value and low are not
    // written back.
    std::uint8_t& iport = items[Item::kIPort].data[3];
    iport = static_cast<std::uint8_t>((iport & ~0x40) | (record.bit6 ? 0x40 : 0));
    std::uint8_t& port = items[Item::kPort].data[2];
    port = static_cast<std::uint8_t>((port & ~0x30) | (record.bits45 & 0x30));
    MarkItemEdited(Item::kIPort);
    MarkItemEdited(Item::kPort);
    return true;
}
