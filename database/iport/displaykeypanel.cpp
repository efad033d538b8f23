// displaykeypanel.cpp — display key panels: layout, construction, settings, entries, channels, clock, usage.
#include "database/iport/displaykeypanel.h"

#include <algorithm>
#include <bit>
#include <ctime>

#include <fmt/format.h>

#include "common/byteorder.h"
#include "common/textnumbers.h"
#include "database/iport/imagebits.h"
#include "common/languagetext.h"
#include "database/iport/transferslot.h"

namespace {

// Translates between a display key panel's settings records and the bytes of its flash image. The
// constructor lays out the image blocks and fills them with defaults, largely through the same
// setters that later edits use. Getters return either defaults or values decoded from usable
// blocks; setters encode a record and mark the blocks they touch. The header block is shared: it
// holds the version, time stamp, page lengths and option bits, so its bytes are changed bit by
// bit. Other methods work out how much of a block counts, decide from the time stamp whether a
// read is needed, and describe what a key is used for.
struct BlockPlace {
    std::uint32_t address;
    std::uint16_t length;
};

// An entry's position is its block's index, so the order must stay. The channel block at 304 lies
// directly behind the panel entries (256 + 48) but is listed last, so that panels without channels
// can leave it out and keep the other indexes.
constexpr BlockPlace kLayout[] = {
    {0, 30},     {85, 4},     {256, 48},   {368, 5},     {408, 2},     {512, 104},  {768, 24},
    {1024, 512}, {1536, 512}, {2048, 512}, {2560, 512},  {3340, 120},  {3776, 18},  {20480, 14},
    {20496, 288}, {20992, 768}, {21760, 4}, {21764, 560}, {22324, 4},  {22328, 57}, {304, 48},
};

// These go into record bytes 1 to 8, so the 1 lands in byte 3, the byte by which SetPanelEntry
// tells a used entry.
constexpr std::uint8_t kFirstPanelEntry[8] = {0, 0, 1, 0, 44, 0xFF, 44, 44};
// The header's byte 0 holds the major version plus this.
constexpr std::uint8_t kMajorVersionOffset = 3;
constexpr std::uint8_t kNewPanelMajorVersion = 10;

// Channel kinds: image value and record value.
struct ChannelKind {
    std::uint8_t image;
    std::uint8_t record;
};
// Values must be unique in both columns, since the table is searched in both directions.
constexpr ChannelKind kChannelKinds[] = {{1, 16}, {2, 32}, {3, 112}, {14, 48}, {15, 64}, {16, 80}, {25, 128}, {254, 15}};
static_assert(std::ranges::is_sorted(kChannelKinds, {}, &ChannelKind::image));

std::uint8_t ChannelKindToRecord(std::uint8_t image)
{
    // Image value 14 gives record value 48; an unlisted value gives 0xFF, which the channel record
    // uses for "unused".
    const auto it = std::ranges::find(kChannelKinds, image, &ChannelKind::image);
    return it != std::end(kChannelKinds) ? it->record : 0xFF;
}

std::uint8_t ChannelKindToImage(std::uint8_t record)
{
    const auto it = std::ranges::find(kChannelKinds, record, &ChannelKind::record);
    return it != std::end(kChannelKinds) ? it->image : 0xFF;
}

constexpr std::uint32_t kPanelEntryAddress = 256;
constexpr std::uint32_t kChannelAddress = 304;
constexpr int kKeyPairs = 12;

// The key-table mode a panel of sub-version 1-11 keeps as its first key assignment pair.
int KeyModeFromPair(std::uint8_t table, std::uint8_t key)
{
    // The reverse of the first pair SetExtSettings writes: table 2 with key 4 gives (2 - 1) * 2 +
    // 1 = 3. Other pairs give 15, so modes 6 to 14, written like 15, come back as 15.
    if (table >= 1 && table <= 3 && (key == 0 || key == 4))
        return (table - 1) * 2 + key / 4;
    return 15;
}

}  // namespace

IPortFlashBlockDeviceWKxBData::IPortFlashBlockDeviceWKxBData(std::uint8_t type) : IPortFlashBlockDeviceData(type)
{
    // Only type 76 has the channel block, the last layout entry.
    const std::size_t count = type == 76 ? 21 : 20;
    for (std::size_t i = 0; i < count; ++i)
        AddBlock(kLayout[i].address, kLayout[i].length);
    SumDataLength();
    // A new panel's image carries the version its defaults show, so that a store, which makes the
    // header usable, shows and writes that version rather than a zero byte read as 253.
    Header(0) = kNewPanelMajorVersion + kMajorVersionOffset;
    // Bits 1 and 2 set are mode 3, the default that GetSettings reports; the option bits below
    // follow its defaults too.
    Header(15) |= 0x6;
    if (keyCount > 0 && (settingsBits & SettingsBit::kKeyOption))
        Header(15) |= 0x1;
    if (settingsBits & SettingsBit::kDimmingSteps)
        Header(14) |= 0x1;
    IPortPanelEntryRecord entry;
    std::copy_n(kFirstPanelEntry, 8, entry.bytes.begin() + 1);
    SetPanelEntry(0, entry);
    // With 0xFF in byte 3 the remaining entries are stored as unused.
    entry.bytes.fill(0xFF);
    for (int i = 1; i < kPanelEntries; ++i)
        SetPanelEntry(i, entry);
    if (type == 76) {
        IPortChannelRecord unused;
        for (int i = 0; i < kChannels; ++i)
            SetChannel(i, unused);
    } else {
        version = 0;
        // Must be set before the extra block and the extended settings are filled, as both depend
        // on the sub-version.
        subVersion = 14;
    }
    for (int page = 0; page < kPages; ++page) {
        IPortPageRecord record;
        GetDisplayPage(true, page, record);
        SetDisplayPage(page, record);
    }
    // Zeros leave the presence bit in byte 5 clear, so GetExtraRecord reports an empty record.
    if (subVersion > 11)
        std::ranges::fill(blocks[kExtra].data, std::uint8_t{0});
    IPortExtSettingsRecord ext;
    GetExtSettings(true, ext);
    SetExtSettings(ext);
    // Comes last because the setters above mark the blocks they fill as changed.
    ClearInitialMarks();
}

bool IPortFlashBlockDeviceWKxBData::AllUsable(std::initializer_list<int> indexes) const
{
    // HasBlock is asked first, so an index the panel lacks is never used on the vector.
    return std::ranges::all_of(indexes, [this](int i) { return HasBlock(i) && blocks[static_cast<std::size_t>(i)].Usable(); });
}

void IPortFlashBlockDeviceWKxBData::MarkBlocks(std::initializer_list<int> indexes)
{
    for (const int i : indexes)
        MarkBlockChanged(i);
}

std::uint64_t IPortFlashBlockDeviceWKxBData::GetTimeStamp() const
{
    if (blocks.empty())
        return 0;
    // The stamp sits in header bytes 2 to 5, low byte first; 0 means there is none.
    return GetU32Le(blocks[kHeader].data, 2);
}

bool IPortFlashBlockDeviceWKxBData::SetTimeStampNow()
{
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    PutU32Le(blocks[kHeader].data, 2, now);
    return true;
}

bool IPortFlashBlockDeviceWKxBData::ClearTimeStamp()
{
    if (blocks.empty())
        return false;
    std::fill_n(blocks[kHeader].data.begin() + 2, 4, std::uint8_t{0});
    return true;
}

bool IPortFlashBlockDeviceWKxBData::GetSettings(bool defaults, IPortSettingsRecord& out)
{
    // The caller's minor version is the one field that survives the reset, and only when defaults
    // are asked for; with a header that is not usable, the record stays reset.
    const std::uint8_t minor = out.minorVersion;
    out = IPortSettingsRecord{};
    if (defaults) {
        out.minorVersion = minor;
        out.majorVersion = kNewPanelMajorVersion;
        out.mode = 3;
        out.flag0 = 1;
        return true;
    }
    if (!AllUsable({kHeader}))
        return false;
    out.minorVersion = HeaderByte(7);
    out.majorVersion = static_cast<std::uint8_t>(HeaderByte(0) - kMajorVersionOffset);
    // The mode is in bits 1 and 2: 0x06 gives 3.
    out.mode = HeaderByte(15) >> 1 & 3;
    if (keyCount > 0 && (settingsBits & SettingsBit::kKeyOption))
        out.flag0 = HeaderByte(15) & 1;
    // The bit is stored inverted: set in the image means 0 in the record.
    if (settingsBits & SettingsBit::kDimmingSteps)
        out.flag800 = !IsBitSet(HeaderByte(14), 0);
    return true;
}

bool IPortFlashBlockDeviceWKxBData::SetSettings(const IPortSettingsRecord& record)
{
    std::uint8_t& b15 = Header(15);
    // The other bits of this byte belong to other settings, among them bits 3, 6 and 7 of
    // SetExtSettings, and must survive. Mode 2 turns 0xC7 into 0xC5. The version fields of the
    // record are not written.
    b15 = static_cast<std::uint8_t>((b15 & ~0x6) | (record.mode & 3) << 1);
    if (keyCount > 0 && (settingsBits & SettingsBit::kKeyOption))
        SetBit(b15, 0, record.flag0 != 0);
    if (settingsBits & SettingsBit::kDimmingSteps)
        SetBit(Header(14), 0, record.flag800 == 0);
    MarkBlockChanged(kHeader);
    return true;
}

bool IPortFlashBlockDeviceWKxBData::GetPanelEntry(bool defaults, int index, IPortPanelEntryRecord& out)
{
    out = IPortPanelEntryRecord{};
    if (index < 0 || index >= kPanelEntries)
        return false;
    if (defaults) {
        if (index == 0)
            std::copy_n(kFirstPanelEntry, 8, out.bytes.begin() + 1);
        else
            out.bytes = {0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        return true;
    }
    if (!AllUsable({kUsedBits, kPanelEntryTable}))
        return false;
    const std::uint8_t* entry = ImageBytes(kPanelEntryAddress + 8 * static_cast<std::uint32_t>(index), 8);
    std::copy_n(entry, 8, out.bytes.begin() + 1);
    // The used bit outweighs the stored bytes: an unused entry shows 0xFF in bytes 1 to 3,
    // whatever the table holds.
    if (!IsBitSet(blocks[kUsedBits].data[2], index))
        std::fill_n(out.bytes.begin() + 1, 3, std::uint8_t{0xFF});
    return true;
}

bool IPortFlashBlockDeviceWKxBData::SetPanelEntry(int index, const IPortPanelEntryRecord& record)
{
    if (index < 0 || index >= kPanelEntries)
        return false;
    std::uint8_t* entry = ImageBytes(kPanelEntryAddress + 8 * static_cast<std::uint32_t>(index), 8);
    // Byte 3 alone decides; 0 and 0xFF both mean unused. The bit and the table bytes are written
    // together, so they agree: an unused entry is overwritten with 0xFF.
    const bool used = record[3] != 0 && record[3] != 0xFF;
    SetBit(blocks[kUsedBits].data[2], index, used);
    if (used)
        std::copy_n(record.bytes.begin() + 1, 8, entry);
    else
        std::fill_n(entry, 8, std::uint8_t{0xFF});
    MarkBlocks({kUsedBits, kPanelEntryTable});
    return true;
}

bool IPortFlashBlockDeviceWKxBData::GetChannel(bool defaults, int index, IPortChannelRecord& out)
{
    out = IPortChannelRecord{};
    if (type != 76 || index < 0 || index >= kChannels)
        return false;
    if (defaults) {
        out = IPortChannelRecord{0, 0, 0xFF, 0, 0xFF, 0, 2, 1};
        return true;
    }
    if (!AllUsable({kUsedBits, kChannelTable}))
        return false;
    // Channels are 8 bytes apart, but only 5 of them are used: channel 1 starts at 312.
    const std::uint8_t* e = ImageBytes(kChannelAddress + 8 * static_cast<std::uint32_t>(index), 5);
    out.first = e[0];
    out.second = e[1];
    out.channelMode = ChannelKindToRecord(e[2]);
    out.byte3 = e[3];
    // The last byte packs three two-bit fields, and their order differs from the record's: bits6
    // lowest, then bits5, then bits7.
    out.bits5 = e[4] >> 2 & 3;
    out.bits6 = e[4] & 3;
    out.bits7 = e[4] >> 4 & 3;
    if (!IsBitSet(blocks[kUsedBits].data[3], index)) {
        out.first = out.second = 0xFF;
        out.channelMode = 0xFF;
    }
    return true;
}

bool IPortFlashBlockDeviceWKxBData::SetChannel(int index, const IPortChannelRecord& record)
{
    if (type != 76 || index < 0 || index >= kChannels)
        return false;
    std::uint8_t* e = ImageBytes(kChannelAddress + 8 * static_cast<std::uint32_t>(index), 5);
    // The mode alone marks a channel as used. A mode missing from the kind table is stored as 0xFF
    // and reads back as 0xFF.
    const bool used = record.channelMode != 0xFF;
    SetBit(blocks[kUsedBits].data[3], index, used);
    if (used) {
        e[0] = record.first;
        e[1] = record.second;
        e[2] = ChannelKindToImage(record.channelMode);
        e[3] = record.byte3;
        // With bits5 = 2, bits6 = 1 and bits7 = 3 this gives 8 + 1 + 48 = 0x39. The masks keep a
        // larger value from spilling into its neighbour.
        e[4] = static_cast<std::uint8_t>((record.bits5 & 3) << 2 | (record.bits6 & 3) | (record.bits7 & 3) << 4);
    } else {
        std::fill_n(e, 5, std::uint8_t{0xFF});
    }
    MarkBlocks({kUsedBits, kChannelTable});
    return true;
}

bool IPortFlashBlockDeviceWKxBData::GetExtraRecord(bool defaults, IPortExtraRecord& out)
{
    out = IPortExtraRecord{};
    if (subVersion < 12)
        return false;
    if (defaults) {
        out.Put<std::uint16_t>(2, 1150);
        out.Put<std::uint16_t>(4, 1300);
        out.Put<std::uint16_t>(12, 0xFFFF);
        out.Put<std::uint16_t>(14, 0xFFFF);
        return true;
    }
    if (!AllUsable({kExtra}))
        return false;
    const std::vector<std::uint8_t>& e = blocks[kExtra].data;
    // Bit 6 of byte 5 says whether a record exists. Without it the call still succeeds, with a
    // cleared record whose byte 0 tells the caller so.
    if (!IsBitSet(e[5], 6))
        return true;
    out[0] = 1;
    out.Put<std::uint16_t>(2, GetU16Be(e, 0));
    out.Put<std::uint16_t>(4, GetU16Be(e, 2));
    out[6] = e[5] & 0xF;
    out[7] = IsBitSet(e[5], 4);
    out[8] = IsBitSet(e[5], 5);
    out[9] = e[6] & 0xF;
    out[11] = e[7];
    out.Put<std::uint16_t>(12, GetU16Be(e, 8));
    out[17] = e[12];
    out[18] = e[13];
    out.Put<std::uint32_t>(20, e[14]);
    // Bit 4 announces a second set of values; without it these record fields stay cleared.
    if (IsBitSet(e[5], 4)) {
        out[10] = e[6] >> 4;
        out.Put<std::uint16_t>(14, GetU16Be(e, 10));
        out[25] = e[15];
        out[26] = e[16];
        out.Put<std::uint32_t>(28, e[17]);
    }
    return true;
}

bool IPortFlashBlockDeviceWKxBData::SetExtraRecord(const IPortExtraRecord& record)
{
    std::vector<std::uint8_t>& e = blocks[kExtra].data;
    // Clearing first means that a record switched off, or one without a second set, leaves no old
    // bytes behind.
    std::ranges::fill(e, std::uint8_t{0});
    if (record[0] != 0) {
        const bool second = record[7] != 0;
        PutU16Be(e, 0, record.Get<std::uint16_t>(2));
        PutU16Be(e, 2, record.Get<std::uint16_t>(4));
        // Bit 6 marks the record as present. With record[6] = 5, a second set and record[8] = 0
        // the byte is 0x40 + 0x10 + 5 = 0x55.
        e[5] = static_cast<std::uint8_t>(0x40 | (record[6] & 0xF) | (second ? 0x10 : 0) | (record[8] ? 0x20 : 0));
        e[6] = static_cast<std::uint8_t>((record[9] & 0xF) | (second ? (record[10] & 0xF) << 4 : 0));
        e[7] = record[11];
        PutU16Be(e, 8, record.Get<std::uint16_t>(12));
        e[12] = record[17];
        e[13] = record[18];
        // One byte is kept of the 32-bit field, so only 0 to 255 read back unchanged.
        e[14] = static_cast<std::uint8_t>(record.Get<std::uint32_t>(20));
        if (second) {
            PutU16Be(e, 10, record.Get<std::uint16_t>(14));
            e[15] = record[25];
            e[16] = record[26];
            e[17] = static_cast<std::uint8_t>(record.Get<std::uint32_t>(28));
        }
    }
    MarkBlockChanged(kExtra);
    return true;
}

bool IPortFlashBlockDeviceWKxBData::GetExtSettings(bool defaults, IPortExtSettingsRecord& out)
{
    out = IPortExtSettingsRecord{};
    if (defaults) {
        out[0] = 1;
        out[2] = 15;
        out[4] = 0xFF;
        out[8] = 0xFF;
        out.Put<std::uint32_t>(11, 10);
        return true;
    }
    // The key assignment block is required only where the mode is read from it; elsewhere the mode
    // comes from header byte 28.
    if (!AllUsable({kHeader, kExtBytes, kExtValue}) || (UsesKeyAssignmentTable() && !AllUsable({kKeyAssignment})))
        return false;
    const std::uint8_t b15 = HeaderByte(15);
    // Inverted: a set bit 3 reads as 0. Without the option the record keeps its cleared value.
    if (keyCount > 0 && (settingsBits & SettingsBit::kPanelKeyOption))
        out[0] = !IsBitSet(b15, 3);
    out[1] = IsBitSet(b15, 6);
    if (UsesKeyAssignmentTable()) {
        const std::vector<std::uint8_t>& pairs = blocks[kKeyAssignment].data;
        out[2] = static_cast<std::uint8_t>(KeyModeFromPair(pairs[0], pairs[1]));
    } else {
        out[2] = HeaderByte(28);
    }
    out[3] = HeaderByte(24);
    out[4] = HeaderByte(8);
    std::ranges::copy(blocks[kExtBytes].data, out.bytes.begin() + 6);
    // Two bytes in the image, high byte first, widen to the record's 32-bit field.
    out.Put<std::uint32_t>(11, GetU16Be(blocks[kExtValue].data, 0));
    out[15] = IsBitSet(HeaderByte(14), 1);
    out[16] = IsBitSet(b15, 7);
    if (subVersion == 0 || subVersion > 12)
        out[17] = HeaderByte(29);
    return true;
}

bool IPortFlashBlockDeviceWKxBData::SetExtSettings(const IPortExtSettingsRecord& record)
{
    bool headerChanged = false;
    // Header writes go through this comparison, so the header is marked only if a byte really
    // changes.
    const auto setByte = [&](int offset, std::uint8_t value) {
        if (Header(offset) != value) {
            Header(offset) = value;
            headerChanged = true;
        }
    };
    const auto setBit = [&](int offset, int bit, bool on) {
        // The bit is set in a copy; changed in place, setByte would find old and new equal and
        // miss the change.
        std::uint8_t value = Header(offset);
        SetBit(value, bit, on);
        setByte(offset, value);
    };
    setByte(8, record[4]);
    setBit(14, 1, record[15] != 0);
    setBit(15, 6, record[1] != 0);
    setBit(15, 7, record[16] != 0);
    if (keyCount > 0 && (settingsBits & SettingsBit::kPanelKeyOption))
        setBit(15, 3, record[0] == 0);
    setByte(24, record[3]);
    if (UsesKeyAssignmentTable()) {
        std::vector<std::uint8_t>& pairs = blocks[kKeyAssignment].data;
        const int mode = record[2];
        // The first four pairs hold the panel's own keys and the other eight count keys 0 to 7 of
        // a second table. Mode 3 writes table 2 with keys 4 to 7, then table 0; a mode above 5
        // writes table 9 with keys 4 to 7, then table 8.
        for (int k = 0; k < kKeyPairs; ++k) {
            std::uint8_t table = 0;
            std::uint8_t key = 0;
            if (k < 4) {
                table = static_cast<std::uint8_t>(mode <= 5 ? mode / 2 + 1 : 9);
                key = static_cast<std::uint8_t>(mode <= 5 ? (mode % 2) * 4 + k : 4 + k);
            } else {
                table = mode <= 5 ? 0 : 8;
                key = static_cast<std::uint8_t>(k - 4);
            }
            pairs[static_cast<std::size_t>(2 * k)] = table;
            pairs[static_cast<std::size_t>(2 * k + 1)] = key;
        }
        MarkBlockChanged(kKeyAssignment);
    } else {
        // Here the mode is stored whole, so a value such as 11 reads back unchanged.
        setByte(28, record[2]);
        if (subVersion == 0 || subVersion > 12)
            setByte(29, record[17]);
    }
    if (headerChanged)
        MarkBlockChanged(kHeader);
    std::copy_n(record.bytes.begin() + 6, 5, blocks[kExtBytes].data.begin());
    MarkBlockChanged(kExtBytes);
    const std::uint32_t value = record.Get<std::uint32_t>(11);
    std::vector<std::uint8_t>& v = blocks[kExtValue].data;
    // Only the low 16 bits are stored, high byte first: 10 becomes 0 and 10.
    const std::uint8_t hi = static_cast<std::uint8_t>(value >> 8);
    const std::uint8_t lo = static_cast<std::uint8_t>(value);
    if (v[0] != hi || v[1] != lo) {
        v[0] = hi;
        v[1] = lo;
        MarkBlockChanged(kExtValue);
    }
    return true;
}

int IPortFlashBlockDeviceWKxBData::StoredPageLength(int page) const
{
    // One 16-bit word per page, low byte first: page 0 at byte 16, page 3 at byte 22.
    return GetU16Le(blocks[kHeader].data, 16 + 2 * static_cast<std::size_t>(page));
}

int IPortFlashBlockDeviceWKxBData::GetBlockLength(int index)
{
    if (!HasBlock(index) || index < 0)
        return 0;
    const ImageBlock& block = blocks[static_cast<std::size_t>(index)];
    const std::vector<std::uint8_t>& ext = blocks[kExtHeader].data;
    int length = block.length;
    switch (index) {
    case kKeyAssignment:
        // These limits apply to the raw byte, which is 3 above the major version: 11 stands for
        // major version 8. A panel thus transfers either this block or the extra block, not both.
        length = HeaderByte(0) <= 11 ? block.length : 0;
        break;
    case kExtra:
        length = HeaderByte(0) >= 12 ? block.length : 0;
        break;
    case kFirstPage:
    case kFirstPage + 1:
    case kFirstPage + 2:
    case kFirstPage + 3:
        // The header stores the length less one, so 0 means one byte; larger values are capped at
        // the page size.
        length = std::min(StoredPageLength(index - kFirstPage) + 1, kPageSize);
        break;
    case kPartA: {
        const int mask = ext[7];
        // The highest set bit decides, as the parts below it lie in front of it: mask 0x05 has
        // width 3 and gives 108 bytes, though bit 1 is clear. All eight bits give 288, the whole
        // block.
        length = mask == 0 ? 0 : 36 * (std::bit_width(static_cast<unsigned>(mask)));
        break;
    }
    case kPartB:
        length = std::min<int>(GetU16Le(ext, 11), 768);
        break;
    case kLargeBitmap:
    case kSmallBitmap: {
        // A bitmap's size is in the block just before it, so the layout must keep each pair
        // together. A value of 20 gives 20 / 8 + 1 = 3 bytes.
        const std::vector<std::uint8_t>& header = blocks[static_cast<std::size_t>(index - 1)].data;
        length = std::min(GetU16Be(header, 2) / 8 + 1, static_cast<int>(block.length));
        break;
    }
    default:
        break;
    }
    // Asking for the length also has an effect: a block with nothing to transfer is flagged as
    // empty.
    if (length == 0)
        blocks[static_cast<std::size_t>(index)].flags |= BlockFlag::kEmpty;
    return length;
}

void IPortFlashBlockDeviceWKxBData::TakeFirstBlockAnswer(const TransferRecord& answer)
{
    if (!transferSlot)
        return;
    // A reference, so the assignments below change the slot itself.
    std::uint8_t& slotState = OpenAnswerSlotState();
    switch (slotState) {
    case SlotState::kOpenSent:
    case SlotState::kStartRead: {
        // Reading on is the starting assumption; the stamp check below may replace it with
        // finished.
        slotState = SlotState::kReadFirst;
        const std::uint64_t stamp = GetTimeStamp();
        // 0 and 0xFFFFFFFF count as no stamp, so there is nothing to compare and the read goes on.
        if (stamp != 0 && stamp != 0xFFFFFFFF) {
            const std::uint32_t device = GetU32Le(answer, 6);
            if (stamp == device) {
                // The project's image is current: nothing to read.
                slotState = SlotState::kFinished;
                state |= DeviceState::kReadComplete | DeviceState::kDone;
            } else if (!(state & DeviceState::kRereadAfterError)) {
                slotState = SlotState::kFinished;
                KeepProjectImage();
            }
            if (slotState == SlotState::kFinished)
                ClearTransferMarks();
        }
        // Runs even if the transfer has just finished, so the version is taken in either case.
        TakeAnswerVersion(answer);
        break;
    }
    case SlotState::kOpenSubKind:
        slotState = SlotState::kWaiting;
        break;
    default:
        TakeOtherOpenAnswer(slotState);
        break;
    }
}

int IPortFlashBlockDeviceWKxBData::DescribeUsage(int keyTable, int key, std::string_view, std::vector<std::string>* lines)
{
    IPortExtSettingsRecord ext;
    // Unreadable settings give -1, which the tests below treat much like mode 0: table 0 still
    // matches through a <= 0.
    const int a = GetExtSettings(false, ext) ? ext[2] : -1;
    int count = 0;
    const auto add = [&](std::string text) {
        // Without a list the caller gets only the count.
        if (lines)
            lines->push_back(std::move(text));
        ++count;
    };
    const auto numbered = [&](int n) { add(fmt::format("{} {} {}", PanelName(), LangText(Text::kPanelKey), n)); };
    // This type has four keys: they answer to keys 0 to 3 of a table or, in modes 11 and 15, to
    // keys 4 to 7.
    if (type == 64) {
        if (keyTable == 3 && a != 11 && a != 15 && key <= 3)
            numbered(key + 1);
        else if (((keyTable == 3 && a == 11) || (keyTable == 8 && a == 15)) && key >= 4)
            numbered(key - 3);
        return count;
    }
    // keyTable counts from 0, the stored pairs from 1: mode 15 writes tables 9 and 8, which are 8
    // and 7 here.
    const bool sideTable = (keyTable == 3 && a != 15) || (keyTable == 7 && a == 15);
    if (key <= 3) {
        // Even modes place the first four panel keys on keys 0 to 3, odd modes on keys 4 to 7:
        // table 2 in mode 4 with key 1 is panel key 2, and in mode 5 with key 6 it is panel key 3.
        if ((keyTable == 0 && a <= 0) || (keyTable == 1 && a == 2) || (keyTable == 2 && a == 4))
            numbered(key + 1);
        else if (sideTable)
            numbered(key + 5);
    } else {
        if ((keyTable == 0 && a == 1) || (keyTable == 1 && a == 3) || (keyTable == 2 && a == 5) || (keyTable == 8 && a == 15))
            numbered(key - 3);
        else if (sideTable && key <= 5)
            numbered(key + 5);
        else if (sideTable && key == 6)
            add(fmt::format("WK10B {} 5+10", LangText(Text::kPanelKey)));
        else if (sideTable && key == 7)
            add(fmt::format("WK10B {} 6+9", LangText(Text::kPanelKey)));
    }
    // Checked in addition to the keys above, so one key can yield two lines. Byte 0 of the block
    // holds the table number counted from 1, and byte 1 has one bit per key.
    if (keyTable <= 3) {
        IPortExtendedBlockRecord block;
        if (GetExtendedBlock(false, block) && block[0] == keyTable + 1 && IsBitSet(block[1], key))
            add(fmt::format("WK10B {}", LangText(Text::kKeyTables)));
    }
    return count;
}
