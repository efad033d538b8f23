// indicatoraccess.cpp — locked setters of the lamps, sums, timer, transponder codes and status receivers.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/access/moduleaccess.h"
#include "database/access/indicatoraccess.h"

namespace {

// The first id a status message may go to: a server's.
constexpr int kFirstStatusReceiverId = 1;

constexpr int kLampCount = 12;
constexpr int kLampsPerItem = 3;
constexpr std::uint32_t kTimeUnitMs = 100;
constexpr int kCodeEnableItem = 48;
constexpr int kCodeCount = 16;

// A module that is no coupler; couplers carry no parameter areas.
template <typename Op>
void EditRegularModule(AllModuleData& model, int segment, int module, Op op)
{
    // The coupler test runs inside the edit, on the same module that op then changes. For a
    // coupler op is not called, so the setters can index the parameter items without a check of
    // their own.
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (m.IsCoupler())
            return false;
        op(m);
        return true;
    });
}

// Hex digit pairs of a code text into bytes; a pair that is no hex number leaves its byte 0xFF.
void HexPairs(const char* text, std::size_t length, std::uint8_t* out, int pairs)
{
    // With "1A2B3" and three pairs the bytes become 1A, 2B and FF, because the last pair would
    // reach past the length.
    for (int i = 0; i < pairs; ++i) {
        out[i] = 0xFF;
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        if (at + 2 > length)
            continue;
        std::uint8_t value = 0;
        const auto [end, error] = std::from_chars(text + at, text + at + 2, value, 16);
        // Both characters must be consumed: for "1G" the parser succeeds on the 1 but stops early,
        // so the byte stays 0xFF.
        if (error == std::errc() && end == text + at + 2)
            out[i] = value;
    }
}

}  // namespace

void SetLamp(AllModuleData& model, int segment, int module, int lamp, const LampRecord& record)
{
    if (lamp < 0 || lamp >= kLampCount)
        return;
    EditRegularModule(model, segment, module, [&](ModuleData& m) {
        // Three lamps share an item, four bytes each after the first two. Lamp 7 lands in the
        // third lamp item at byte 6.
        const int index = Item::kLampFirst + lamp / kLampsPerItem;
        std::uint8_t* d = m.items[index].data.data() + 2 + 4 * (lamp % kLampsPerItem);
        d[0] = record.mode;
        d[1] = record.command[0];
        d[2] = record.command[1];
        // Packs three states of two bits each, the first one lowest: states 1, 2 and 3 give 0x39.
        // The masks keep an oversized state from spilling into its neighbour.
        d[3] = static_cast<std::uint8_t>((record.states[0] & 3) | ((record.states[1] * 4) & 0x0C) |
                                         ((record.states[2] * 16) & 0x30));
        m.MarkItemEdited(index);
    });
}

void SetSums(AllModuleData& model, int segment, int module, const SumsRecord& record)
{
    EditRegularModule(model, segment, module, [&](ModuleData& m) {
        auto& d = m.items[Item::kSums].data;
        const int count = m.GetIdentity()->GetSumCount();
        // Runs over all slots, not just the used ones, so that nothing old stays behind the
        // module's own sum count.
        for (int i = 0; i < kSumCountMax; ++i) {
            const bool used = i < count;
            // The operation takes the high nibble and the top four of twelve mask bits the low
            // one: operation 2 with mask 0x5A3 is stored as 0x25, 0xA3.
            d[2 + 2 * i] = used ? static_cast<std::uint8_t>(record.operations[i] << 4 | (record.ledMasks[i] >> 8 & 0xF)) : 0xFF;
            d[3 + 2 * i] = used ? static_cast<std::uint8_t>(record.ledMasks[i]) : 0xFF;
        }
        m.MarkItemEdited(Item::kSums);
    });
}

void SetTimer(AllModuleData& model, int segment, int module, const TimerRecord& record)
{
    EditRegularModule(model, segment, module, [&](ModuleData& m) {
        ModuleItem& item = m.items[Item::kTimer];
        // Key table 2 with key 5 gives 0x25. An enabled timer is at most 0x37, so it cannot be
        // mistaken for the 0xFF of a disabled one.
        item.data[2] = record.enabled ? static_cast<std::uint8_t>((record.keyTable & 3) << 4 | (record.key & 7)) : 0xFF;
        // Integer division drops the rest, so 1250 ms is stored as 12. The time is written for a
        // disabled timer too.
        PutItemU16(item, 4, static_cast<std::uint16_t>(record.timeMs / kTimeUnitMs));
        m.MarkItemEdited(Item::kTimer);
    });
}

void SetTransponderCode(AllModuleData& model, int segment, int module, int code, const TransponderCode& record)
{
    if (code < 0 || code >= kCodeCount)
        return;
    EditRegularModule(model, segment, module, [&](ModuleData& m) {
        // Two codes share an item, six bytes each: code 5 lies in the third transponder item from
        // byte 8.
        const int index = Item::kTransponderFirst + code / 2;
        std::uint8_t* c = m.items[index].data.data() + 2 + 6 * (code & 1);
        // The length is bounded by the array, since a text that fills it completely need not end
        // in a null.
        const std::size_t length = strnlen(record.text.data(), record.text.size());
        const bool enabled = record.used != 0;
        if (enabled && length > 0) {
            c[0] = static_cast<std::uint8_t>(((record.number * 16) & 0xFF) | (record.kind & 7));
            // Up to six digits fill the last three bytes behind an 0xFF; longer texts use all four
            // bytes from c + 2.
            if (length < 7) {
                c[2] = 0xFF;
                HexPairs(record.text.data(), length, c + 3, 3);
            } else {
                HexPairs(record.text.data(), length, c + 2, 4);
            }
        } else {
            c[0] = 0xFF;
        }
        // Only the code's own item is marked; the enable word is changed without a mark.
        ModuleItem& enable = m.items[kCodeEnableItem];
        // The bits are inverted: a cleared bit enables the code. Enabling code 5 in 0xFFFF gives
        // 0xFFDF, and the other codes keep their bits.
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << code);
        const std::uint16_t word = ItemU16(enable, 4);
        PutItemU16(enable, 4, enabled ? static_cast<std::uint16_t>(word & ~bit) : static_cast<std::uint16_t>(word | bit));
        m.MarkItemEdited(index);
    });
}

void SetStatusReceivers(AllModuleData& model, int segment, int module, const StatusReceivers& record)
{
    EditModule(model, segment, module, [&](ModuleData& m) {
        if (m.IsCoupler() || m.Firmware() < kFirstWithIndicatorReceivers)
            return true;
        auto& d = m.items[Item::kReceivers].data;
        int room = d[1];
        // The stored count can only be lowered here. With room for 6, a record count of 4 shrinks
        // it to 4, while a count of 8 leaves it at 6.
        if (record.count < room) {
            d[1] = record.count;
            room = record.count;
        }
        // Clears the old list first, so a shorter new one leaves no former receivers behind it.
        std::fill(d.begin() + 2, d.end(), 0xFF);
        const int wanted = std::min({static_cast<int>(record.validCount), room, kStatusReceiverMax});
        for (int i = 0; i < wanted; ++i) {
            const std::uint8_t id = record.ids[i];
            // The servers at ids 1-4 take status messages too: the settings view offers them.
            if (id < kFirstStatusReceiverId || id > kLastModuleId)
                break;
            d[2 + i] = id;
        }
        m.MarkItemEdited(Item::kReceivers);
        return true;
    });
}
