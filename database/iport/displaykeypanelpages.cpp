// displaykeypanelpages.cpp — display key panels: the four display pages and the extended block with its bitmaps.
#include <algorithm>
#include <bit>
#include <cstring>

#include "common/bitruncodec.h"
#include "common/byteorder.h"
#include "database/iport/displaykeypanel.h"
#include "database/iport/imagebits.h"

namespace {

using Panel = IPortFlashBlockDeviceWKxBData;

// Converts display pages and the extended block between the panel's image and records with fixed
// offsets. A page is spread over several places (its 512-byte area, four page bytes, two scales, a
// used bit and a text length in the header), so reading and writing must handle them together. The
// extended block copies its byte areas straight and passes its two bitmaps through a bit-run
// codec. The setters check that their blocks exist, fill the image and then mark what they
// changed.
constexpr std::uint32_t kFirstScaleAddress = 512;
constexpr std::uint32_t kPageBytesAddress = 3340;
constexpr std::uint32_t kSecondScaleAddress = 3356;
// A kind byte, one byte that is left alone, then three 8-byte values: 2 + 24 = 26.
constexpr int kScaleLength = 26;
constexpr int kPageHeader = 14;
constexpr int kLargeBits = 7680;
constexpr int kSmallBits = 768;
constexpr std::size_t kSmallCodeRoom = 56;

std::uint32_t PageAddress(int page)
{
    return static_cast<std::uint32_t>((page + 2) * Panel::kPageSize);
}

double GetDoubleBe(const std::uint8_t* p)
{
    // The first byte ends up in the top eight bits, so the result does not depend on the host's
    // byte order: 3F F0 followed by six zero bytes gives 1.0.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | p[i];
    return std::bit_cast<double>(bits);
}

void PutDoubleBe(std::uint8_t* p, double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
}

// A scale record: a kind byte and three values, at record offset `at` (kind) and at + 8 (values).
void ScaleToRecord(const std::uint8_t* image, IPortPageRecord& out, std::size_t at)
{
    out[at] = image[0];
    for (int v = 0; v < 3; ++v)
        out.Put<double>(at + 8 + 8 * static_cast<std::size_t>(v), GetDoubleBe(image + 2 + 8 * v));
}

void ScaleToImage(const IPortPageRecord& record, std::size_t at, std::uint8_t* image)
{
    image[0] = record[at];
    for (int v = 0; v < 3; ++v)
        PutDoubleBe(image + 2 + 8 * v, record.Get<double>(at + 8 + 8 * static_cast<std::size_t>(v)));
}

void DefaultScales(IPortPageRecord& out)
{
    for (const std::size_t at : {std::size_t{16}, std::size_t{48}}) {
        out[at] = 0;
        out.Put<double>(at + 8, 1.0);
        out.Put<double>(at + 16, 0.0);
        out.Put<double>(at + 24, 0.0);
    }
}

void UnusedValues(IPortPageRecord& out)
{
    for (std::size_t at = 80; at <= 86; at += 2)
        out.Put<std::uint16_t>(at, 0xFFFF);
    out[88] = 0xAA;
}

// The length of the page's 36 texts without their terminators.
int TextBytes(std::span<const std::uint8_t> area)
{
    int total = 0;
    std::size_t at = 0;
    // The texts lie back to back, each ended by a zero. For "AB", "C" and 34 empty texts the sum
    // is 3. A text without a terminator counts up to the end of the area, which also ends the
    // loop.
    for (int text = 0; text < Panel::kPageTexts && at < area.size(); ++text) {
        const auto end = std::find(area.begin() + static_cast<std::ptrdiff_t>(at), area.end(), std::uint8_t{0});
        const std::size_t length = static_cast<std::size_t>(end - area.begin()) - at;
        total += static_cast<int>(length);
        at += length + 1;
    }
    return total;
}

}  // namespace

bool IPortFlashBlockDeviceWKxBData::GetDisplayPage(bool defaults, int page, IPortPageRecord& out)
{
    out = IPortPageRecord{};
    if (page < 0 || page >= kPages)
        return false;
    if (defaults) {
        UnusedValues(out);
        DefaultScales(out);
        std::string text;
        if (page == 1)
            text = std::string("KIV-") + PanelName();
        else if (page == 2)
            text = "QUELLBRINK AG";
        std::ranges::copy(text, out.bytes.begin() + 92);
        return true;
    }
    if (!AllUsable({kFirstPage + page, kPageBytes, kUsedBits, kHeader, kFirstScales}))
        return false;
    const std::uint8_t* image = ImageBytes(PageAddress(page), kPageSize);
    const int stored = StoredPageLength(page);
    // An unused page reads as default scales without texts, and the call still succeeds. Page 3 is
    // the exception: a stored length above 14 makes it count as used although its bit is clear.
    if (!IsBitSet(blocks[kUsedBits].data[0], page) && !(page == 3 && stored > kPageHeader)) {
        UnusedValues(out);
        DefaultScales(out);
        return true;
    }
    out.Put<std::uint32_t>(0, image[0]);
    std::copy_n(image + 1, 4, out.bytes.begin() + 5);
    std::copy_n(ImageBytes(kPageBytesAddress + 4 * static_cast<std::uint32_t>(page), 4), 4, out.bytes.begin() + 10);
    ScaleToRecord(ImageBytes(kFirstScaleAddress + kScaleLength * static_cast<std::uint32_t>(page), kScaleLength), out, 16);
    ScaleToRecord(ImageBytes(kSecondScaleAddress + kScaleLength * static_cast<std::uint32_t>(page), kScaleLength), out, 48);
    for (std::size_t v = 0; v < 4; ++v)
        out.Put<std::uint16_t>(80 + 2 * v, GetU16Be(std::span(image, kPageSize), 5 + 2 * v));
    out[88] = image[13];
    // The stored length includes the 14 header bytes. A length of 53 gives 39 text bytes, one
    // below 14 gives none, and one over 512 is cut to the 498 bytes the page has.
    const int textBytes = std::clamp(stored - kPageHeader, 0, kPageTextBytes);
    std::copy_n(image + kPageHeader, textBytes, out.bytes.begin() + 92);
    return true;
}

bool IPortFlashBlockDeviceWKxBData::SetDisplayPage(int page, const IPortPageRecord& record)
{
    if (page < 0 || page >= kPages)
        return false;
    std::uint8_t* image = ImageBytes(PageAddress(page), kPageSize);
    std::uint8_t* pageBytes = ImageBytes(kPageBytesAddress + 4 * static_cast<std::uint32_t>(page), 4);
    std::uint8_t* first = ImageBytes(kFirstScaleAddress + kScaleLength * static_cast<std::uint32_t>(page), kScaleLength);
    std::uint8_t* second = ImageBytes(kSecondScaleAddress + kScaleLength * static_cast<std::uint32_t>(page), kScaleLength);
    // All places are checked before the first write, so a refused call leaves the image as it was.
    if (!image || !pageBytes || !first || !second || !HasBlock(kUsedBits))
        return false;
    image[0] = static_cast<std::uint8_t>(record.Get<std::uint32_t>(0));
    std::copy_n(record.bytes.begin() + 5, 4, image + 1);
    for (std::size_t v = 0; v < 4; ++v)
        PutU16Be(std::span(image, kPageSize), 5 + 2 * v, record.Get<std::uint16_t>(80 + 2 * v));
    image[13] = record[88];
    std::copy_n(record.bytes.begin() + 92, kPageTextBytes, image + kPageHeader);
    // The texts are measured in the image, so the copy must come first. The 50 are 14 header bytes
    // and 36 terminators: three characters in all give 53.
    const int stored = TextBytes(std::span(image + kPageHeader, kPageTextBytes)) + 50;
    PutU16Le(blocks[kHeader].data, 16 + 2 * static_cast<std::size_t>(page), static_cast<std::uint16_t>(stored));
    // Record byte 7, which also went to image byte 3, decides whether the page is used: 0xFF
    // clears the bit.
    SetBit(blocks[kUsedBits].data[0], page, record[7] != 0xFF);
    std::copy_n(record.bytes.begin() + 10, 4, pageBytes);
    ScaleToImage(record, 16, first);
    ScaleToImage(record, 48, second);
    MarkBlocks({kFirstPage + page, kHeader, kUsedBits, kPageBytes, kFirstScales});
    return true;
}

bool IPortFlashBlockDeviceWKxBData::GetExtendedBlock(bool, IPortExtendedBlockRecord& out)
{
    out = IPortExtendedBlockRecord{};
    // The defaults flag plays no part here; without the setting bit, or with an unusable block,
    // the caller gets a fresh record and false.
    if (!(settingsBits & SettingsBit::kExtendedBlock) ||
        !AllUsable({kExtHeader, kPartA, kPartB, kLargeHeader, kLargeBitmap, kSmallHeader, kSmallBitmap}))
        return false;
    const std::vector<std::uint8_t>& header = blocks[kExtHeader].data;
    std::copy_n(header.begin() + 6, 4, out.bytes.begin());
    out[4] = header[10];
    // Of the values in the low two bits, 1 reads as 0, while 0, 2 and 3 read as 1. Bit 2 is stored
    // inverted.
    out[5] = (header[13] & 3) != 1;
    out[6] = !IsBitSet(header[13], 2);
    std::ranges::copy(blocks[kPartA].data, out.bytes.begin() + 7);
    std::ranges::copy(blocks[kPartB].data, out.bytes.begin() + 295);
    bool decoded = true;
    const auto decode = [&](int headerBlock, std::size_t at, std::size_t bytes) {
        const std::vector<std::uint8_t>& h = blocks[static_cast<std::size_t>(headerBlock)].data;
        const std::uint16_t codeBits = GetU16Be(h, 2);
        out.Put<std::uint16_t>(at, GetU16Be(h, 0));
        out.Put<std::uint16_t>(at + 2, codeBits);
        std::size_t written = 0;
        // The codec call stands left of && so that the small bitmap is decoded even after the
        // large one has failed.
        decoded = DecodeBitRuns(blocks[static_cast<std::size_t>(headerBlock + 1)].data, codeBits,
                                std::span(out.bytes).subspan(at + 4, bytes), written) == kBitRunDone && decoded;
    };
    // Each bitmap takes a 4-byte head and its plain bits in the record: 1063 + 4 + 960 = 2027,
    // where the small one begins.
    decode(kLargeHeader, 1063, kLargeBits / 8);
    decode(kSmallHeader, 2027, kSmallBits / 8);
    return decoded;
}

bool IPortFlashBlockDeviceWKxBData::SetExtendedBlock(const IPortExtendedBlockRecord& record)
{
    if (!(settingsBits & SettingsBit::kExtendedBlock) || !HasBlock(kSmallBitmap))
        return false;
    std::vector<std::uint8_t>& header = blocks[kExtHeader].data;
    std::copy_n(record.bytes.begin(), 4, header.begin() + 6);
    header[10] = record[4];
    // Keeps the upper five bits. With 0xA1 stored, record byte 5 set and byte 6 zero, the result
    // is 0xA6.
    header[13] = static_cast<std::uint8_t>((header[13] & 0xF8) | (record[5] ? 2 : 1) | (record[6] == 0 ? 4 : 0));
    std::copy_n(record.bytes.begin() + 7, 288, blocks[kPartA].data.begin());
    std::vector<std::uint8_t>& partB = blocks[kPartB].data;
    std::copy_n(record.bytes.begin() + 295, 768, partB.begin());
    // Part B holds 32 texts: its used length ends with the 32nd terminator.
    int used = static_cast<int>(partB.size());
    int zeros = 0;
    for (std::size_t i = 0; i < partB.size(); ++i) {
        if (partB[i] == 0 && ++zeros == 32) {
            used = static_cast<int>(i) + 1;
            break;
        }
    }
    PutU16Le(header, 11, static_cast<std::uint16_t>(used));
    bool coded = true;
    // The whole bitmap is coded, so the count covers every significant bit.
    const auto encode = [&](int headerBlock, std::size_t at, int bits, std::size_t room) {
        std::vector<std::uint8_t>& h = blocks[static_cast<std::size_t>(headerBlock)].data;
        std::vector<std::uint8_t>& codes = blocks[static_cast<std::size_t>(headerBlock + 1)].data;
        // Clears what a longer earlier code would leave behind the new one.
        std::ranges::fill(codes, std::uint8_t{0});
        std::size_t codeBits = 0;
        const bool ok = EncodeBitRuns(std::span(record.bytes).subspan(at + 4, static_cast<std::size_t>(bits / 8)),
                                      static_cast<std::size_t>(bits), std::span(codes).first(room), codeBits) == kBitRunDone;
        PutU16Be(h, 0, record.Get<std::uint16_t>(at));
        // A failed coding leaves a bit count of 0 and makes the result false, while the other
        // parts are still written and marked.
        PutU16Be(h, 2, static_cast<std::uint16_t>(ok ? codeBits : 0));
        coded = ok && coded;
    };
    encode(kLargeHeader, 1063, kLargeBits, blocks[kLargeBitmap].data.size());
    encode(kSmallHeader, 2027, kSmallBits, kSmallCodeRoom);
    MarkBlocks({kExtHeader, kPartA, kPartB, kLargeHeader, kLargeBitmap, kSmallHeader, kSmallBitmap});
    return coded;
}
