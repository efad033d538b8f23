// moduledataregulators.cpp — the two regulators of a module in the current and the older layout.
#include "database/moduledata.h"

#include <algorithm>
#include <bit>

#include "database/itembytes.h"
#include "database/itemtable.h"
#include "database/moduleregulators.h"

namespace {

// A time t is held as a power-of-two code e (0..15) and a divisor q: t = 2^e x 200 / q.
constexpr std::uint32_t kTimeScale = 200;
constexpr int kLargestCode = 15;
// The largest time whose code reads back within the record's 16 bits (2^15 x 200 / 101).
constexpr std::uint32_t kLargestTime = (kTimeScale << kLargestCode) / ((kTimeScale << kLargestCode) / 0xFFFF + 1);
static_assert(kLargestTime == 64887);

// Only the low nibble is the code, since the byte also carries a flag. A divisor of 0 counts as 1,
// and results beyond 16 bits are capped. Code 3 with divisor 16 gives 1600 / 16 = 100.
std::uint16_t DecodeTime(std::uint8_t codeByte, std::uint8_t divisor)
{
    const std::uint32_t time = (kTimeScale << (codeByte & 15)) / std::max<std::uint32_t>(divisor, 1);
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(time, 0xFFFF));
}

struct TimeCode {
    std::uint8_t exponent;
    std::uint8_t divisor;
};

// Times above the largest representable one are written as that one, never as a wrapped code.
TimeCode EncodeTime(std::uint16_t time)
{
    // Time 0 is raised to 1, which avoids a division by zero below and is stored as code 0 with
    // divisor 200.
    const std::uint32_t t = std::min<std::uint32_t>(std::max<std::uint16_t>(time, 1), kLargestTime);
    const std::uint32_t scaled = t * 256 / kTimeScale;
    // The exponent is chosen so that the divisor fits into a byte. For 1000, scaled is 1280, the
    // exponent 10 and the divisor 204800 / 1000 = 204, which reads back as 1003: the integer
    // divisions make the round trip approximate.
    const int exponent = scaled <= 1 ? 0 : std::min(static_cast<int>(std::bit_width(scaled - 1)) - 1, kLargestCode);
    return {static_cast<std::uint8_t>(exponent), static_cast<std::uint8_t>((kTimeScale << exponent) / t)};
}

// Both 0 and 0xFF stand for no address given.
bool IsOwnOrNone(std::uint8_t value, std::uint32_t own)
{
    return value == own || value == 0xFF || value == 0;
}

}  // namespace

// Returns false if no regulator has both of its items known. A regulator with an unknown item is
// skipped and keeps the fill value, so true does not mean that both were read.
bool ModuleData::GetRegulators(RegulatorRecord& record)
{
    FillRecord(record, 0xFF);
    const std::int32_t firmware = Firmware();
    const bool current = firmware >= kFirstWithExtendedRegulators;
    record.layout = current;
    bool filled = false;
    for (int k = 0; k < kRegulatorCount; ++k) {
        const ModuleItem& a = items[Item::kRegulatorFirst + 2 * k];
        const ModuleItem& b = items[Item::kRegulatorFirst + 2 * k + 1];
        if (!a.IsKnown() || !b.IsKnown())
            continue;
        filled = true;
        RegulatorBlock& r = record.regulators[k];
        const auto& A = a.data;
        const auto& B = b.data;
        r.value = ItemU16(a, 2);
        r.flag = Bit(A[4], 7);
        r.time = DecodeTime(A[4], A[5]);
        // The bit is inverted: set means inactive. The step lies in bits 3..6, so 0x2F is an
        // active regulator with step 5.
        r.active = !Bit(A[6], 7);
        r.step = A[6] >> 3 & 15;
        if (current) {
            r.byte8 = A[7];
            r.value2 = ItemU16(a, 8);
            r.value3 = ItemU16(a, 10);
            r.byte18 = B[2];
            r.flag19 = Bit(B[4], 7);
            r.byte20 = B[3];
            r.flag21 = Bit(B[4], 6);
            r.nibble22 = B[4] & 15;
            r.byte23 = B[5];
            r.byte24 = B[6];
            // 0xFF marks an unused option byte. If both bytes are in use, the one in the second
            // item wins.
            if (firmware >= kFirstWithRegulatorOptions)
                r.optionKind = B[7] != 0xFF ? 1 : A[12] != 0xFF ? 2 : 0xFF;
            if (r.optionKind == 1)
                r.optionValues = {static_cast<std::uint8_t>(B[7] >> 4 & 3), static_cast<std::uint8_t>(B[7] & 15)};
            else if (r.optionKind == 2)
                r.optionValues = {static_cast<std::uint8_t>(A[12] & 3), static_cast<std::uint8_t>(A[12] >> 4)};
            else
                r.optionValues = {1, 1};
        } else {
            // Bit 3 marks a regulator that drives its own module. The record then gets this
            // module's address instead of the target bytes, and SetRegulators has to recognise it
            // again.
            const bool local = Bit(A[7], 3);
            r.byte8 = A[7] & 7;
            r.olderBits76 = A[7] >> 6 & 3;
            r.olderBits54 = A[7] >> 4 & 3;
            r.olderLocalByte = local ? A[7] & 7 : 0;
            r.targetModule = local ? static_cast<std::uint8_t>(moduleId) : B[3];
            r.targetSegment = local ? static_cast<std::uint8_t>(segment) : B[2];
            // The target takes bytes 2 and 3 in this layout, so the source fields lie two bytes
            // further on than in the current one.
            r.byte18 = B[4];
            r.flag19 = Bit(B[6], 7);
            r.byte20 = B[5];
            r.flag21 = Bit(B[6], 6);
            r.nibble22 = B[6] & 15;
            r.byte23 = B[7];
        }
    }
    return filled;
}

// Writes both regulators whether or not their items were known, so the record must be complete,
// normally one filled by GetRegulators and then changed. Couplers are refused before a byte
// changes.
bool ModuleData::SetRegulators(const RegulatorRecord& record)
{
    if (IsCoupler())
        return false;
    const std::int32_t firmware = Firmware();
    const bool current = firmware >= kFirstWithExtendedRegulators;
    for (int k = 0; k < kRegulatorCount; ++k) {
        const RegulatorBlock& r = record.regulators[k];
        ModuleItem& a = items[Item::kRegulatorFirst + 2 * k];
        ModuleItem& b = items[Item::kRegulatorFirst + 2 * k + 1];
        auto& A = a.data;
        auto& B = b.data;
        PutItemU16(a, 2, r.value);
        const TimeCode code = EncodeTime(r.time);
        // Bits 4..6 are always set. Time 1000 with the flag gives 0xFA here and 204 in the next
        // byte.
        A[4] = static_cast<std::uint8_t>(0x70 | code.exponent | (r.flag ? 0x80 : 0));
        A[5] = code.divisor;
        A[6] = static_cast<std::uint8_t>(7 | (r.step & 15) << 3 | (r.active == 0 ? 0x80 : 0));
        const std::uint8_t sourceFlags =
            static_cast<std::uint8_t>((r.nibble22 & 15) | (r.flag19 ? 0x80 : 0) | (r.flag21 ? 0x40 : 0));
        if (current) {
            const bool options = firmware >= kFirstWithRegulatorOptions;
            A[7] = r.byte8;
            PutItemU16(a, 8, r.value2);
            PutItemU16(a, 10, r.value3);
            // At most one of the two option bytes is written and the other is 0xFF, which is how
            // GetRegulators tells the kinds apart. The masks keep a real option from becoming
            // 0xFF: the largest value is 0xF3 here and 0x3F in the second item.
            A[12] = options && r.optionKind == 2
                        ? static_cast<std::uint8_t>((r.optionValues[1] << 4) + (r.optionValues[0] & 3))
                        : 0xFF;
            B[2] = r.byte18;
            B[3] = r.byte20;
            B[4] = sourceFlags;
            B[5] = r.byte23;
            B[6] = r.byte24;
            B[7] = options && r.optionKind == 1
                       ? static_cast<std::uint8_t>(((r.optionValues[0] & 3) << 4) + (r.optionValues[1] & 15))
                       : 0xFF;
        } else {
            // A regulator that drives its own module reads back with its own address as the
            // target; saving that unchanged must keep it local and keep its source bits.
            const bool ownTarget = IsOwnOrNone(r.targetSegment, segment) && IsOwnOrNone(r.targetModule, moduleId);
            A[7] = static_cast<std::uint8_t>((r.olderBits76 << 6) + ((r.olderBits54 & 3) << 4));
            // The local bit is also set when only the target module is 0xFF, whatever the segment
            // says.
            if (r.targetModule == 0xFF || ownTarget)
                A[7] |= static_cast<std::uint8_t>(8 | (r.byte8 & 7));
            B[2] = ownTarget ? 0xFF : r.targetSegment;
            B[3] = ownTarget ? 0xFF : r.targetModule;
            B[4] = r.byte18;
            B[5] = r.byte20;
            B[6] = sourceFlags;
            B[7] = r.byte23;
        }
    }
    // The items are marked only after the bytes of both regulators are in place.
    for (int item = Item::kRegulatorFirst; item < Item::kRegulatorFirst + 2 * kRegulatorCount; ++item)
        MarkItemEdited(item);
    return true;
}
